/*
 * Simulates a social service whose logins and dialogs finish with a preset outcome, or wait in a
 * queue while held. Both routes meet in finish_login and finish_dialog, which build a JSON event
 * and schedule it with a zero delay instead of calling the listener directly. The latest login's
 * listener is also kept for logout events. Session state changes as soon as an operation is
 * finished, before any listener hears of it.
 */
#include "engine/social_network.h"

#include <utility>

#include "engine/call_record.h"
#include "engine/digest.h"
#include "engine/runtime.h"

namespace engine {

namespace {

const char* kCancelledText = "Dialog was cancelled by user.";

}  // namespace

SocialNetwork::SocialNetwork(Runtime& rt) : rt_(rt) {}

void SocialNetwork::publishInstall(const std::string& app_id) {
  record_call(calls_, Call{"publishInstall", app_id, nullptr});
}

void SocialNetwork::login(const std::string& app_id, Listener listener,
                          const std::vector<std::string>& permissions) {
  record_call(calls_, Call{"login", app_id, json(permissions)});
  // Copied before the move below, and set even when the login is held, so logout events go to the
  // new listener from this point on.
  session_listener_ = listener;
  PendingLogin pending{app_id, std::move(listener)};
  // The flag is read only here, at the call: ending the hold does not release logins already
  // queued, which still need answer_login.
  if (held_) {
    pending_logins_.push_back(std::move(pending));
    return;
  }
  finish_login(std::move(pending), login_outcome_);
}

void SocialNetwork::logout() {
  record_call(calls_, Call{"logout", "", nullptr});
  // State is cleared before the event is scheduled, so the listener finds no token. The event is
  // sent even if nobody was logged in.
  logged_in_ = false;
  token_.clear();
  session_event("logout");
}

// Same effect as logout, but nothing is recorded because the app made no call.
void SocialNetwork::report_logout() {
  logged_in_ = false;
  token_.clear();
  session_event("logout");
}

void SocialNetwork::showDialog(const std::string& action, const json& params, Listener listener) {
  record_call(calls_, Call{"showDialog", action, params});
  PendingDialog pending{action, std::move(listener)};
  if (held_) {
    pending_dialogs_.push_back(std::move(pending));
    return;
  }
  // The empty response lets finish_dialog fill in its own text where the outcome has one.
  finish_dialog(std::move(pending), dialog_outcome_, "");
}

bool SocialNetwork::answer_login(LoginOutcome outcome) {
  if (pending_logins_.empty()) return false;
  PendingLogin login = std::move(pending_logins_.front());
  pending_logins_.pop_front();
  finish_login(std::move(login), outcome);
  return true;
}

bool SocialNetwork::answer_dialog(DialogOutcome outcome, const std::string& response) {
  if (pending_dialogs_.empty()) return false;
  PendingDialog dialog = std::move(pending_dialogs_.front());
  pending_dialogs_.pop_front();
  finish_dialog(std::move(dialog), outcome, response);
  return true;
}

void SocialNetwork::finish_login(PendingLogin login, LoginOutcome outcome) {
  std::string phase = "login";
  std::string fragment;
  json event = {{"name", "fbconnect"}, {"type", "session"}, {"id", ""}};
  if (outcome == LoginOutcome::kLogin) {
    ++logins_;
    logged_in_ = true;
    // Hashing the device id, app id and login count makes tokens repeatable between runs, yet
    // different for each login. The count is not reset by logout.
    token_ = "EAAS" +
             digest::sha1_hex(rt_.profile().device_id + "/" + login.app_id + "/" + std::to_string(logins_));
    event["token"] = token_;
    // Sixty days in seconds, 60 * 24 * 3600 = 5184000, which must agree with expires_in in the
    // fragment below.
    event["expiration"] = rt_.clock().epoch_seconds() + 60.0 * 24 * 3600;
    fragment = "access_token=" + token_ + "&expires_in=5184000";
  } else if (outcome == LoginOutcome::kFailed) {
    // Neither this outcome nor a cancelled one touches logged_in_ or token_, so an earlier session
    // stays in place.
    phase = "loginFailed";
    fragment = "error=server_error";
  } else {
    phase = "loginCancelled";
    fragment = "error=access_denied&error_reason=user_denied";
  }
  event["phase"] = phase;
  const std::string url = "fb" + login.app_id + "://authorize/#" + fragment;
  // Everything the callback needs is captured by value, since the pending login is gone by then.
  // The system event must come before the listener's, as the app is reopened before it learns the
  // result.
  rt_.perform_with_delay(
      0, [this, url, event = std::move(event), listener = std::move(login.listener)](const TimerEvent&) {
        rt_.dispatch_system_event({"applicationOpen", url});
        if (listener) listener(event);
      });
}

void SocialNetwork::finish_dialog(PendingDialog dialog, DialogOutcome outcome, std::string response) {
  json event = {{"name", "fbconnect"}, {"type", "dialog"}, {"isError", false}, {"didComplete", true}};
  switch (outcome) {
    case DialogOutcome::kCompleted:
      // Only an empty response is generated and counted: the first names request "1001", the next
      // "1002".
      if (response.empty()) {
        ++requests_;
        response =
            json{{"request", std::to_string(1000 + requests_)}, {"to", json::array({"100001"})}}.dump();
      }
      break;
    case DialogOutcome::kCancelled:
      // Replaces whatever response was passed in, while didComplete keeps its initial true.
      response = kCancelledText;
      break;
    case DialogOutcome::kClosed:
      // The response goes through as given, empty included.
      event["didComplete"] = false;
      break;
    case DialogOutcome::kFailed:
      event["isError"] = true;
      event["didComplete"] = false;
      if (response.empty()) response = "The dialog could not be opened.";
      break;
  }
  event["response"] = response;
  rt_.perform_with_delay(
      0, [event = std::move(event), listener = std::move(dialog.listener)](const TimerEvent&) {
        if (listener) listener(event);
      });
}

void SocialNetwork::session_event(const std::string& phase) {
  json event = {{"name", "fbconnect"}, {"type", "session"}, {"id", ""}, {"phase", phase}};
  // The listener is copied now, so a login made before the event is delivered does not redirect
  // it, and the stored one stays for later events.
  rt_.perform_with_delay(0, [listener = session_listener_, event = std::move(event)](const TimerEvent&) {
    if (listener) listener(event);
  });
}

// Returns copies in recorded order, so later calls do not change the result.
std::vector<SocialNetwork::Call> SocialNetwork::calls_of(const std::string& op) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

}  // namespace engine
