// The device's social-network service, simulated: the app-install report, a login with its
// permissions, the logout and the service's dialogs ("requests", "apprequests", "link"), as
// a device's social SDK offers them.
//
// Every call is recorded (the newest outside tests, engine/call_record.h). Answers come through the frame
// loop, never from inside the call: by default on the next frame, a login succeeding and a dialog completing.
// The test's side chooses the next outcomes, or holds the operations and answers each one itself.
//
// Events, as JSON records:
// - session (to the login's listener): {name "fbconnect", type "session", id "", phase
//   "login" | "loginFailed" | "loginCancelled" | "logout", token and expiration on "login"};
// - dialog (to the dialog's listener): {name "fbconnect", type "dialog", isError, didComplete,
//   response}; a dialog the user cancelled completes with the response text
//   "Dialog was cancelled by user.".
// A login is a trip out of the app: its answer first brings the app back with the system event
// "applicationOpen" and the address "fb" + app id + "://authorize/#" + the outcome, then the
// session event follows. The access token is a secret: it travels only in these two and is
// never written anywhere by the service. An engine service of the runtime
// (rt.service<SocialNetwork>()).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace engine {

class Runtime;

class SocialNetwork {
 public:
  using Listener = std::function<void(const json& event)>;

  enum class LoginOutcome { kLogin, kFailed, kCancelled };
  enum class DialogOutcome {
    kCompleted,  // the user sent the dialog
    kCancelled,  // completed, with the cancellation text as its response
    kClosed,     // did not complete
    kFailed,     // an error
  };

  explicit SocialNetwork(Runtime& rt);
  SocialNetwork(const SocialNetwork&) = delete;
  SocialNetwork& operator=(const SocialNetwork&) = delete;

  // Tells the service that the app with this id was installed or opened.
  void publishInstall(const std::string& app_id);
  // Logs into the app app_id with the permissions; listener receives this login's session event
  // and every later one (logout), until the next login replaces it.
  void login(const std::string& app_id, Listener listener, const std::vector<std::string>& permissions);
  // Ends the session; the login's listener gets phase "logout" on the next frame.
  void logout();
  // Opens one of the service's dialogs; listener gets its dialog event.
  void showDialog(const std::string& action, const json& params, Listener listener);

  // ---- the test's side ----
  struct Call {
    std::string op;    // "publishInstall", "login", "logout" or "showDialog"
    std::string name;  // the app id, or the dialog's action
    json params;       // login: the permissions; dialog: its parameters
  };
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls_of(const std::string& op) const;

  // The outcome of the next automatic answers (a login succeeds and a dialog completes by
  // default). The response of a completed dialog is a JSON text naming the request.
  void set_login_outcome(LoginOutcome outcome) { login_outcome_ = outcome; }
  void set_dialog_outcome(DialogOutcome outcome) { dialog_outcome_ = outcome; }
  // While held, logins and dialogs wait for answer_login / answer_dialog (oldest first).
  void hold(bool held) { held_ = held; }
  size_t pending_logins() const { return pending_logins_.size(); }
  size_t pending_dialogs() const { return pending_dialogs_.size(); }
  // Answer the oldest waiting operation on the next frame; false when none waits.
  bool answer_login(LoginOutcome outcome);
  bool answer_dialog(DialogOutcome outcome, const std::string& response = "");
  // The user logged out elsewhere (the device's settings): the session listener hears it.
  void report_logout();

  bool logged_in() const { return logged_in_; }
  // The token of the current session ("" when none): what a leak check looks for.
  const std::string& access_token() const { return token_; }

 private:
  struct PendingLogin {
    std::string app_id;
    Listener listener;
  };
  struct PendingDialog {
    std::string action;
    Listener listener;
  };
  void finish_login(PendingLogin login, LoginOutcome outcome);
  void finish_dialog(PendingDialog dialog, DialogOutcome outcome, std::string response);
  void session_event(const std::string& phase);

  Runtime& rt_;
  std::vector<Call> calls_;
  LoginOutcome login_outcome_ = LoginOutcome::kLogin;
  DialogOutcome dialog_outcome_ = DialogOutcome::kCompleted;
  bool held_ = false;
  std::deque<PendingLogin> pending_logins_;
  std::deque<PendingDialog> pending_dialogs_;
  Listener session_listener_;
  bool logged_in_ = false;
  std::string token_;
  int logins_ = 0;
  int requests_ = 0;
};

}  // namespace engine
