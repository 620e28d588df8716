#include "engine/system_browser.h"

#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime.h"

namespace engine {

namespace {

bool is_web_address(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Starts the desktop's opener on the address, detached: the intermediate child exits at once,
// so no child of ours is left to reap.
void start_opener(const std::string& url) {
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

bool SystemBrowser::openURL(const std::string& url) {
  opened_.push_back(url);
  if (!is_web_address(url)) return false;
  if (!rt_.virtual_clock()) start_opener(url);
  return true;
}

}  // namespace engine
