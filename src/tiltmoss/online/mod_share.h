// Sharing: the game shared through the platform's share popup of a social service ("facebook",
// "twitter" ...) or through the mail composer ("email").
//
// Every share ends in one framework event {name "tiltmossEvent", phase "tshare", service_name,
// action}, 100 ms after its outcome is known, given to the share's callback first (when there
// is one) and then to every listener, popup and the current scene. action is what the share
// popup reported ("sent", "cancelled" ...), "Error" when the service is not available or the
// mail composer cannot open, or "Success" as soon as the mail composer opened (service_name is
// then "mail"). In the desktop simulator no popup opens: an alert asks whether the share
// succeeded and its answer is the outcome ("sent" or "cancelled").
//
// The landing page of a share is on the share host (app info "share_service_url"):
//   <host>/nfs/a<aid>_v<ver>_t<store>_m<mode>_l<level>.html?rt=<analytics parameters>
// with "da" in place of "a" once share debugging is on, the store 1 Apple, 2 Google, 3 Amazon,
// and every part URL-escaped (anything but letters, digits and "_" as "%" and two lower-case
// hexadecimal digits).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mod_share {

// What a caller shares.
struct ShareRecord {
  std::string service_name;  // "facebook", "twitter", another popup's service, or "email"
  std::string message;
  std::string title;
  std::string url;       // "" shares get_share_url(service_name)
  std::string img_file;  // "" for no picture
  engine::Folder img_dir = engine::Folder::Resource;
  std::vector<std::string> to;  // mail recipients (mail composer only)
};

// Receives the share's "tshare" event.
using Callback = std::function<void(const engine::json& event)>;

// Shares record from scene: analytics event "share", then the popup (or the mail composer).
void share_msg(const engine::ScenePtr& scene, const ShareRecord& record, Callback callback = nullptr);
// Captures obj into "share.png" in the temporary folder and shares record with that picture.
// Without an object nothing happens and callback is not called.
void share_msg_with_imageobj(const engine::ScenePtr& scene, ShareRecord record,
                             const engine::DisplayObjectPtr& obj, Callback callback = nullptr);
// Shares the app through service: the title "share_title", the message "share_message", the
// picture "share.jpg" of the resource folder and the app's landing page.
void share_app(const engine::ScenePtr& scene, const std::string& service, Callback callback = nullptr);
// Shares the landing page of mode and level through service's popup; for "twitter" outside
// mode "level" with the message "share_app_message". No analytics event, no callback.
void share_url(const std::string& service, const std::string& mode = "app", int level = 0);
void share_url_level(const std::string& service, int level);

// The landing page address of mode ("app" or "level") and level.
std::string get_share_mode_url(const std::string& mode = "app", int level = 0);
// The address shared for service when a record names none: the app's landing page.
std::string get_share_url(const std::string& service);

// Whether service can be shared to: always on Android; elsewhere the platform's answer, false
// when asking fails. "email" asks about the mail composer.
bool is_available(const std::string& service);

// From now on, for the rest of the run, the share landing pages use their debug page name
// (prefix "da" in place of "a"); nothing is saved.
void set_share_debug();
bool share_debug();

}  // namespace tiltmoss::mod_share
