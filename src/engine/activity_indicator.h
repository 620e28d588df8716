// The platform's activity indicator stand-in: a spinner the program switches on while it waits.
// It only keeps its state: the window shows nothing of it beyond what the program draws itself,
// and tests read shown().
#pragma once

namespace engine {

class Runtime;

// One per runtime: rt.service<ActivityIndicator>().
class ActivityIndicator {
 public:
  explicit ActivityIndicator(Runtime& rt);
  void set(bool on) { shown_ = on; }
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

// The familiar call, on the current runtime.
namespace native {
void setActivityIndicator(bool on);
}  // namespace native

}  // namespace engine
