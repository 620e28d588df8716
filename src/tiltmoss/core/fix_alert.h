// The alert queue in front of the platform's native alert: once installed, every native alert
// of the program goes through it, so alerts open one at a time, in the order they were asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/alert.h"

namespace tiltmoss::fix_alert {

struct AlertRequest {
  std::string title;
  std::string content;
  std::vector<std::string> buttons;
  engine::AlertListener listener;
};

// Installs the queue in the place of the native alert once; a second call does nothing.
void init();
// Queues an alert request; the first opens 100 ms later, each next one 100 ms after the
// previous one was answered.
void showAlert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
               engine::AlertListener listener);
// Opens the oldest queued alert when none is open.
void showNextAlert();

}  // namespace tiltmoss::fix_alert
