#include "engine/alert.h"

#include <algorithm>

#include "engine/files.h"
#include "engine/runtime.h"

namespace engine {

Alerts::Alerts(Runtime&) {}

AlertId Alerts::showAlert(const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttons, AlertListener listener) {
  if (replacement_) {
    // The replacement may replace itself while it runs.
    ShowFn fn = replacement_;
    return fn(title, message, buttons, std::move(listener));
  }
  return show_native(title, message, buttons, std::move(listener));
}

Alerts::ShowFn Alerts::replace_show(ShowFn fn) {
  ShowFn previous = std::move(replacement_);
  replacement_ = std::move(fn);
  return previous;
}

AlertId Alerts::show_native(const std::string& title, const std::string& message,
                            const std::vector<std::string>& buttons, AlertListener listener) {
  // The native alert holds the app while the player reads it; the system may end it there.
  Files::sync();
  AlertId id = next_id_++;
  // The platform's alert always offers a way out: asked with no button at all, it shows one
  // "OK", which answers "clicked" with index 1 like any first button.
  open_.push_back({id, title, message, buttons.empty() ? std::vector<std::string>{"OK"} : buttons});
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

bool Alerts::cancelAlert(AlertId id) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenAlert& a) { return a.id == id; });
  if (it == open_.end()) return false;
  AlertEvent e;
  e.action = "cancelled";
  close(id, e);
  return true;
}

bool Alerts::press(int index, AlertId id) {
  if (open_.empty()) return false;
  if (id == 0) id = open_.back().id;
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenAlert& a) { return a.id == id; });
  if (it == open_.end() || index < 1 || index > static_cast<int>(it->buttons.size())) return false;
  AlertEvent e;
  e.index = index;
  close(id, e);
  return true;
}

void Alerts::close(AlertId id, const AlertEvent& e) {
  open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const OpenAlert& a) { return a.id == id; }),
              open_.end());
  AlertListener fn;
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& p) { return p.first == id; });
  if (it != listeners_.end()) {
    fn = std::move(it->second);
    listeners_.erase(it);
  }
  // The alert is gone before its listener runs, so the listener may open the next one.
  if (fn) fn(e);
}

namespace native {
AlertId showAlert(const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons, AlertListener listener) {
  return Runtime::current().service<Alerts>().showAlert(title, message, buttons, std::move(listener));
}
bool cancelAlert(AlertId id) {
  return Runtime::current().service<Alerts>().cancelAlert(id);
}
}  // namespace native

}  // namespace engine
