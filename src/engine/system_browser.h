// The system browser stand-in: opens an address outside the app (store pages, promotion links).
//
// Every address asked for is recorded (the test side reads opened(); the newest outside tests,
// engine/call_record.h). In the window (real
// time) an "http://" or "https://" address is also handed to the desktop's opener, xdg-open,
// started without a shell with the address as its only argument; other schemes, and addresses
// holding spaces or control characters, are recorded and not opened. Headless runs and tests
// never start anything. An engine service of the runtime (rt.service<SystemBrowser>()).
#pragma once

#include <string>
#include <vector>

namespace engine {

class Runtime;

class SystemBrowser {
 public:
  explicit SystemBrowser(Runtime& rt);
  SystemBrowser(const SystemBrowser&) = delete;
  SystemBrowser& operator=(const SystemBrowser&) = delete;

  // Records url; in the window opens it when it may be opened. False for an empty address.
  bool openURL(const std::string& url);

  // Whether the desktop's opener would be given url: http(s), no spaces or control characters.
  static bool may_open(const std::string& url);

  // ---- the test's side ----
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  Runtime& rt_;
  std::vector<std::string> opened_;
};

}  // namespace engine
