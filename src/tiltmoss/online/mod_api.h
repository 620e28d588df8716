// The client of the makers' service: the session request at the start of every play session,
// and the social value requests.
//
// Every request is a signed form POST to the service base address (app information
// "service_url") plus a path. The signing word is a setting read from
// "tiltmoss/dat/service_sign.jsn"; it is never written to a log. Answers arrive from the
// frame loop through the engine's HTTP service.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json.h"

namespace tiltmoss::mod_api {

using ResponseHandler = std::function<void(const engine::json& response)>;
// ok, and the decoded answer when ok.
using FbCallback = std::function<void(bool ok, const engine::json& response)>;

// Clears the sending flag, sets the request counter to 1 and keeps handler, which receives
// every successfully decoded session answer.
void init(ResponseHandler handler);
// Schedules one session request after delay_ms unless the last good answer is younger than
// the app parameter "send_request_interval_min" minutes.
void request_delay_send(double delay_ms = 2000);
// Sends the session request now unless one is in flight.
void request_send();
// The session request's parameters, absent values left out.
engine::json get_base_param();
// Adds 1 to "sys" "play_sessions".
void inc_play_sessions();
// The two ends of a session request.
void do_request_success(const engine::json& response);
void do_request_failed();

// Social values: read for users (ids and names may be lists), store per user. Never retried.
void get_fb_data(const engine::json& user_ids, const engine::json& names, FbCallback callback);
void set_fb_data(const engine::json& user_id, const engine::json& values);
void setl_fb_data(const engine::json& user_id, const engine::json& values);

// The headers and body of a signed POST of params to url (the redeem request signs alike).
struct SignedRequest {
  std::string url;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};
SignedRequest make_signed_request(const std::string& url, const engine::json& params);
// The same signing over a body sent exactly as given (no form escaping).
SignedRequest sign_body(const std::string& url, std::string body);

}  // namespace tiltmoss::mod_api
