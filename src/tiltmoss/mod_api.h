// The client of the makers' service: the session request at the start of every play session.
//
// This build has no transport to the service yet: a request that falls due counts its attempt
// and ends there. Decoded answers reach the handler through do_request_success.
#pragma once

#include <functional>

#include "engine/json.h"

namespace tiltmoss::mod_api {

using ResponseHandler = std::function<void(const engine::json& response)>;

// Clears the sending flag, sets the request counter to 1 and keeps handler, which receives
// every successfully decoded session answer.
void init(ResponseHandler handler);
// Schedules one session request after delay_ms unless the last good answer is younger than
// the app parameter "send_request_interval_min" minutes.
void request_delay_send(double delay_ms = 2000);
// Sends the session request now unless one is in flight.
void request_send();
// Adds 1 to "sys" "play_sessions".
void inc_play_sessions();
// The two ends of a session request.
void do_request_success(const engine::json& response);
void do_request_failed();

}  // namespace tiltmoss::mod_api
