// The social network, in the reduced mode of this system (no friend data is fetched).
//
// The outside social service comes with the online services; until then nothing is reported
// and no login starts.
#pragma once

#include <functional>
#include <string>

namespace tiltmoss::mod_facebook {

// Reads the social ids from app info and the stored connection state.
void init();
// Called first on every resume.
void on_application_resume();
// Logs in when not yet connected and calls callback with the result.
void connect(const std::function<void(bool)>& callback);
// The platform's open-address event.
void on_application_open(const std::string& url);
bool is_connected();

}  // namespace tiltmoss::mod_facebook
