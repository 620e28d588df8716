/*
 * Exchanges a redeem code for rewards with one signed POST. send_redeem_request() checks the code,
 * builds and signs the body, and passes the response to on_answer(), which separates transport
 * failure, unreadable answer, refusal and success. On success each action goes through
 * deal_redeem_action(), and those it does not handle are broadcast as a "redeem" event instead.
 * Nothing is kept between requests: the code and the callback travel in the response handler's
 * captures.
 */
#include "tiltmoss/online/mod_redeem.h"

#include <algorithm>
#include <cctype>

#include "engine/http.h"
#include "engine/runtime.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_const.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_api.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_redeem {

namespace {

using engine::json;

// Three minutes, in milliseconds.
constexpr double kTimeoutMs = 180000;

std::string lang(const char* key) {
  return mgr_lang::getString(key);
}

// Carries both granted items and actions this module does not handle; the action field tells
// listeners which one they got. Fields missing from an unhandled action arrive as absent values.
void send_event(const json& action, const json& count, const json& name) {
  mod_utils::dispatch_event_to_all_scene_and_popup({{"name", "tiltmossEvent"},
                                                    {"phase", "redeem"},
                                                    {"action", action},
                                                    {"reward_count", count},
                                                    {"reward_name", name}});
}

// The actions of an answer: a JSON text holding a list (a list given as it is is taken too).
json actions_of(const json& data) {
  const json& actions = engine::field(data, "actions");
  if (actions.is_array()) return actions;
  if (!actions.is_string()) return json::array();
  // Stays null when the text cannot be parsed, which the last line turns into an empty list, so
  // the caller can loop without checking.
  json out;
  mod_utils::scall([&] { out = engine::parse_json(actions.get<std::string>()).value_or(json()); });
  return out.is_array() ? out : json::array();
}

// The callback's timing depends on the outcome: on failure it runs at once, before any alert is
// shown; on success it runs only when the alert reports back, by which time the rewards have been
// handed out.
void on_answer(const std::string& code, const Callback& callback, const engine::HttpResponse& r) {
  if (r.is_error || r.status < 200 || r.status > 299) {
    log::error("Request failed. Response code: " + std::to_string(r.status) +
               " is not valid (>=200 and <300)");
    mod_utils::scall(callback, false);
    fix_alert::showAlert(lang("redeem_networkerror_title"), lang("redeem_networkerror_content"),
                         {lang("redeem_networkerror_button")}, nullptr);
    return;
  }
  json answer;
  mod_utils::scall([&] { answer = engine::parse_json(r.body).value_or(json()); });
  // An answer that is not JSON ends with callback(false) alone, without an alert or a tracking
  // event. Tracking starts below, with 0 for a refusal or missing data and 1 for success.
  if (engine::is_absent(answer)) {
    mod_utils::scall(callback, false);
    return;
  }
  // Accepted only by the number 1: the text "1" is a refusal like anything else.
  const json& result = engine::field(answer, "result");
  const bool accepted = result.is_number() && result.get<double>() == 1.0;
  if (!accepted) {
    mod_utils::scall(callback, false);
    mgr_gta::trackevent_redeem(code, 0);
    const json& msg = engine::field(answer, "error_msg");
    fix_alert::showAlert("Error!", msg.is_string() ? msg.get<std::string>() : std::string(), {"OK"}, nullptr);
    return;
  }
  const json& data = engine::field(answer, "redeem_data");
  if (!data.is_object() || engine::is_absent(engine::field(data, "actions"))) {
    mod_utils::scall(callback, false);
    mgr_gta::trackevent_redeem(code, 0);
    return;
  }
  // deal_redeem_action() sends its own event when it succeeds, so only a false result is announced
  // here; otherwise listeners would see the reward twice.
  for (const json& action : actions_of(data))
    if (!deal_redeem_action(action))
      send_event(engine::field(action, "action"), engine::field(action, "value"),
                 engine::field(action, "item_name"));
  mgr_gta::trackevent_redeem(code, 1);
  const json& msg = engine::field(data, "complete_msg");
  // A missing, empty or non-text message falls back to the localised success text.
  const std::string text = msg.is_string() && !msg.get<std::string>().empty()
                               ? msg.get<std::string>()
                               : lang("redeem_success_content");
  fix_alert::showAlert(lang("redeem_success_title"), text, {lang("redeem_success_button")},
                       [callback](const engine::AlertEvent&) { mod_utils::scall(callback, true); });
}

}  // namespace

// The code ends up in a form body that is not percent-encoded, and this character set keeps "&",
// "=" and quotes out of it. The unsigned char parameter matters because std::isalnum is undefined
// for negative values. "AB-12" passes; "AB 12" and an empty code do not.
bool is_valid_code(const std::string& code) {
  return !code.empty() &&
         std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::string request_body(const std::string& code) {
  // An unknown target type counts as 1; the same number is sent as both target and device_type.
  const int target = mod_utils::get_target_type().value_or(1);
  std::string did = mod_utils::get_device_id();
  // Drops the hyphens from the device id: "AB-12" is sent as "AB12".
  did.erase(std::remove(did.begin(), did.end(), '-'), did.end());
  // The service reads the fields in this order.
  const nlohmann::ordered_json request = {
      {"target", target},
      // The platform's hardware architecture information: on iOS the model identifier.
      {"device_model", engine::Runtime::current().profile().architecture},
      {"device_type", target},
      {"did", did},
      {"aid", mod_appinfo::get_appinfo("aid")},
      {"ver", mod_appinfo::get_appinfo("ver")},
      {"redeem_id", code},
  };
  return "fetchredeem=" + request.dump();
}

void send_redeem_request(const std::string& code, Callback callback) {
  if (!is_valid_code(code)) {
    log::error("redeem: a code of letters, digits and \"-\" only; nothing sent");
    mod_utils::scall(callback, false);
    return;
  }
  // The signature is made over the finished body, so any change to the body has to happen before
  // this call. URL, body and headers are all taken from the signed result.
  mod_api::SignedRequest sr = mod_api::sign_body(mod_const::redeem_url(), request_body(code));
  engine::HttpRequest req;
  req.method = "POST";
  req.url = sr.url;
  req.body = std::move(sr.body);
  req.headers = std::move(sr.headers);
  req.timeout_ms = kTimeoutMs;
  // Code and callback are captured by value because the response arrives after this function may
  // have returned.
  engine::Runtime::current().service<engine::Http>().request(
      std::move(req), [code, callback](const engine::HttpResponse& r) { on_answer(code, callback, r); });
}

// Returns true only when the item was added to the bag and announced. For example, {"action":
// "get_item", "item_name": "coin", "value": 50} adds 50 to "coin" and sends an event with
// reward_count 50; any other action returns false with nothing changed.
bool deal_redeem_action(const json& action) {
  if (!action.is_object() || !engine::field(action, "action").is_string()) return false;
  // Indexing a const object requires the key to exist, which the check above guarantees.
  if (action["action"] != "get_item") return false;
  const json& name = engine::field(action, "item_name");
  const json& value = engine::field(action, "value");
  // A value that is no number cannot be added to a counter: passed on like any other action.
  if (!name.is_string() || engine::is_absent(value) || !engine::to_number(value)) return false;
  mod_bag::bag_inc_var(name.get<std::string>(), value);
  send_event("get_item", value, name);
  return true;
}

}  // namespace tiltmoss::mod_redeem
