// The platform's share popup (the share sheet of a social service) and mail composer, simulated.
//
// Neither posts or sends anything. The share popup keeps what it was asked to share until the
// user's side answers it with an action ("sent", "cancelled", or any other text the platform
// might report), which its listener receives. The mail composer records every mail it was
// opened with (the newest outside tests, engine/call_record.h) and reports at once whether it could open: it
// cannot without a mail account. Whether a service's popup can be shown is a fact of the device, set by the
// user's side; every service is available and a mail account is set up until told otherwise.
//
// Tests play the user through the "user's side" calls. In the window (real time) each open
// popup is also presented as a native alert ("Share to Facebook", the message and the host of
// each address), whose buttons answer it ("Post" is "sent", "Cancel" is "cancelled"), so that
// a player can finish a share by mouse; the Android back key dismisses it as "cancelled".
// Engine services of the runtime: rt.service<SharePopup>(), rt.service<MailComposer>().
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/files.h"

namespace engine {

class Runtime;

// A file to attach: a name inside a folder.
struct PopupFile {
  std::string filename;
  Folder baseDir = Folder::Resource;
  bool operator==(const PopupFile&) const = default;
};

struct SocialPopupOptions {
  std::string service;           // "facebook", "twitter", ...
  std::string message;           // the text offered with the post
  std::vector<std::string> url;  // addresses to share
  std::vector<PopupFile> image;  // pictures to attach
};

// What the share popup's listener receives when the popup closes.
struct SocialPopupEvent {
  std::string name = "popup";
  std::string type = "social";
  std::string action;  // "sent", "cancelled", ...
  // Set when the service refused the post for a limit of its own: the address it refused.
  std::string limitReached{};
};
using SocialPopupListener = std::function<void(const SocialPopupEvent&)>;

using PopupId = uint64_t;

struct OpenSocialPopup {
  PopupId id = 0;
  SocialPopupOptions options;
};

class SharePopup {
 public:
  explicit SharePopup(Runtime& rt);
  SharePopup(const SharePopup&) = delete;
  SharePopup& operator=(const SharePopup&) = delete;

  // Whether the popup of service can be shown on this device.
  bool canShow(const std::string& service) const;
  // Opens the popup; 0 (and nothing opens) when the service is not available.
  PopupId show(SocialPopupOptions options, SocialPopupListener listener);

  // ---- the user's side (tests, the window) ----
  void set_available(const std::string& service, bool available);
  // Every popup ever opened, oldest first, and those still open.
  const std::vector<SocialPopupOptions>& shown() const { return shown_; }
  const std::vector<OpenSocialPopup>& open() const { return open_; }
  // Closes the popup id (0: the newest open one) with action; its listener then runs. False
  // when there is no such popup.
  bool answer(const std::string& action, PopupId id = 0, const std::string& limit_reached = "");
  // Whether open popups are also shown as native alerts; on by default in the window only.
  void set_present_as_alerts(bool on) { present_as_alerts_ = on; }

 private:
  Runtime& rt_;
  std::set<std::string> unavailable_;
  std::vector<SocialPopupOptions> shown_;
  std::vector<OpenSocialPopup> open_;
  std::vector<std::pair<PopupId, SocialPopupListener>> listeners_;
  std::vector<std::pair<PopupId, AlertId>> alerts_;
  PopupId next_id_ = 1;
  bool present_as_alerts_;
};

struct MailOptions {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::vector<PopupFile> attachment;
};

class MailComposer {
 public:
  explicit MailComposer(Runtime& rt);
  MailComposer(const MailComposer&) = delete;
  MailComposer& operator=(const MailComposer&) = delete;

  // Whether the composer can open (a mail account is set up).
  bool canShow() const { return has_account_; }
  // Opens the composer with options; false, and nothing opens, when it cannot.
  bool show(MailOptions options);

  // ---- the user's side ----
  void set_account(bool has_account) { has_account_ = has_account; }
  // Every mail the composer opened with, oldest first.
  const std::vector<MailOptions>& composed() const { return composed_; }
  // Whether open composers are also shown as native alerts; on by default in the window only.
  void set_present_as_alerts(bool on) { present_as_alerts_ = on; }

 private:
  Runtime& rt_;
  bool has_account_ = true;
  std::vector<MailOptions> composed_;
  bool present_as_alerts_;
};

}  // namespace engine
