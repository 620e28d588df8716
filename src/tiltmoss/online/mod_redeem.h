// Redeem codes: a code typed on the local redeem page is posted to the makers' service ("/r/"),
// the reward actions of an accepted code are applied and announced, and the player is told the
// result in an alert.
//
// The request's body is "fetchredeem=" followed by the JSON text of the request, as the service
// reads it, signed as every service request is. Codes are made of letters, digits and "-" only:
// any other character would change what that body means, so such a code is refused here and
// nothing is sent.
#pragma once

#include <functional>
#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_redeem {

// Letters, digits and "-", at least one.
bool is_valid_code(const std::string& code);

// The request body for code.
std::string request_body(const std::string& code);

// Posts code; callback(ok) runs once. Failures (network, status, refusal, an answer without
// actions, an answer that is not JSON) report false before their alert is queued; an accepted
// code reports true when the player dismisses the success alert. An invalid code reports false
// and sends nothing.
using Callback = std::function<void(bool ok)>;
void send_redeem_request(const std::string& code, Callback callback);

// Applies "get_item" {item_name, value (a number or numeric text)}: the named counter grows by
// value and the "redeem" framework event goes out. False for any other action, which the
// caller passes on.
bool deal_redeem_action(const engine::json& action);

}  // namespace tiltmoss::mod_redeem
