// The system browser: addresses the program asks the platform to open outside the app (store
// pages, promotion links, the rating link).
//
// Every address is recorded for whoever looks (tests). Only http and https addresses are handed
// on; in the window they go to the desktop's opener (xdg-open) as one argument, never through a
// shell; headless runs only record them.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Runtime;

class SystemBrowser {
 public:
  explicit SystemBrowser(Runtime& rt) : rt_(rt) {}

  // True when the address was handed on (or, headless, would have been): http(s) only.
  bool openURL(const std::string& url);

  // ---- the test's side ----
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  Runtime& rt_;
  std::vector<std::string> opened_;
};

}  // namespace engine
