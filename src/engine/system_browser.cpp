#include "engine/system_browser.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/call_record.h"
#include "engine/files.h"
#include "engine/runtime.h"

namespace engine {

namespace {

bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Starts xdg-open with url in a grandchild of a short-lived child, so that nothing is left to
// reap; the program does not wait for the browser.
void start_opener(const std::string& url) {
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
      execvp("xdg-open", argv);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

SystemBrowser::SystemBrowser(Runtime& rt) : rt_(rt) {}

bool SystemBrowser::may_open(const std::string& url) {
  if (!starts_with(url, "http://") && !starts_with(url, "https://")) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool SystemBrowser::openURL(const std::string& url) {
  if (url.empty()) return false;
  // The browser takes the player out of the app, which the system may then end.
  Files::sync();
  record_call(opened_, url);
  // Only the window runs on real time; a headless run never starts a program.
  if (rt_.virtual_clock() == nullptr && may_open(url)) start_opener(url);
  return true;
}

}  // namespace engine
