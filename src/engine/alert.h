// The native alert stand-in: a title, a message and buttons; the listener learns which
// button was pressed. Tests answer alerts through press(); the window draws the open alert
// and presses the button under the mouse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

using AlertId = uint64_t;

// What the listener receives when an alert closes.
struct AlertEvent {
  std::string name = "completion";
  std::string action = "clicked";  // "clicked", or "cancelled" when the program closed it
  int index = 0;                   // the pressed button, counted from 1; 0 when cancelled
};

using AlertListener = std::function<void(const AlertEvent&)>;

struct OpenAlert {
  AlertId id = 0;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

// One per runtime: rt.service<Alerts>().
class Alerts {
 public:
  explicit Alerts(Runtime& rt);

  // The operation the program calls. It opens a native alert, unless a replacement has been
  // installed (an alert queue): then the replacement gets the call and its result is returned.
  using ShowFn = std::function<AlertId(const std::string& title, const std::string& message,
                                       const std::vector<std::string>& buttons, AlertListener listener)>;
  AlertId showAlert(const std::string& title, const std::string& message,
                    const std::vector<std::string>& buttons, AlertListener listener);
  // Installs a replacement for showAlert (empty restores the native one); returns the previous one.
  ShowFn replace_show(ShowFn fn);

  // The platform's own alert, whatever is installed. Alerts opened together stack; the newest
  // is on top. An empty button list opens the alert with one "OK" button.
  AlertId show_native(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons, AlertListener listener);
  // Closes an open alert; its listener gets action "cancelled". False when it is not open.
  bool cancelAlert(AlertId id);

  // ---- the user's side (tests, the window) ----
  const std::vector<OpenAlert>& open() const { return open_; }
  const OpenAlert* top() const { return open_.empty() ? nullptr : &open_.back(); }
  // Presses button number index (from 1) of the alert id (0: the top one). The alert closes,
  // then its listener runs. False when there is no such alert or button.
  bool press(int index, AlertId id = 0);

 private:
  void close(AlertId id, const AlertEvent& e);

  AlertId next_id_ = 1;
  ShowFn replacement_;
  std::vector<OpenAlert> open_;
  std::vector<std::pair<AlertId, AlertListener>> listeners_;
};

// The familiar calls, on the current runtime.
namespace native {
AlertId showAlert(const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons, AlertListener listener = {});
bool cancelAlert(AlertId id);
}  // namespace native

}  // namespace engine
