/*
 * Sends a share out through a social popup, the mail composer or, in the simulator, a yes/no
 * alert, and announces how it went. The public calls fill a Share and give it to show_popup, which
 * picks the route; the outcome then goes through share_done, which logs it and queues the "tshare"
 * event. Closures that wait for an answer hold their own copy of the Share, so the caller's record
 * may be gone by then. The one piece of module state is the debug flag, read whenever a landing
 * page address is built.
 */
#include "tiltmoss/online/mod_share.h"

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/share_popup.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_share {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_share";
  // Set by set_share_debug; nothing here clears it again.
  bool debug = false;
};

State& st() {
  return tk_require<State>();
}

// One share from its popup step to its "tshare" event.
struct Share {
  std::string service_name;
  std::string scene_name;
  std::string message;
  std::string title;
  std::string url;
  std::string img_file;
  engine::Folder img_dir = engine::Folder::Resource;
  std::vector<std::string> to;
  // May be empty, as it is for share_url; the outcome then reaches only the dispatched event's
  // listeners.
  Callback callback;
};

engine::Runtime& rt() {
  return engine::Runtime::current();
}

std::string lang(const std::string& key) {
  return mgr_lang::getString(key);
}

// An app info value as text, without the trailing "/" of an address.
std::string appinfo_text(const char* key) {
  const json v = mod_appinfo::get_appinfo(key);
  // An absent value becomes "", so an address is still built, with that part left empty.
  if (engine::is_absent(v)) return "";
  return engine::text_of(v);
}

// The "_tk_scene_name" field wins when it holds a string, otherwise the scene's own name is used.
// A null scene gives "", so a share without a scene can still be logged.
std::string scene_name_of(const engine::ScenePtr& scene) {
  if (!scene) return "";
  const json& name = engine::field(scene->fields, "_tk_scene_name");
  if (name.is_string()) return name.get<std::string>();
  return scene->name();
}

// service_name is passed apart from the share because the two can differ: a share to "email"
// reports itself as "mail".
void share_done(const Share& share, const std::string& service_name, const std::string& action) {
  mod_log_event::log_event("ShareComplete", {{"service_name", service_name}});
  Callback callback = share.callback;
  // The closure takes just the callback and two strings, because the Share may no longer exist
  // when it runs.
  mod_utils::delay_scall([callback, service_name, action] {
    const json event = {
        {"name", "tiltmossEvent"}, {"phase", "tshare"}, {"service_name", service_name}, {"action", action}};
    if (callback) mod_utils::scall(callback, event);
    mod_utils::dispatch_event_to_all_scene_and_popup(event);
  });
}

// The texts are found by key: for "twitter" they are "share_twitter_unavailable_title",
// "share_twitter_unavailable_content" and "share_twitter_unavailable_button". A new service
// therefore needs its three texts.
void show_unavailable(const std::string& service_name) {
  const std::string key = "share_" + service_name + "_unavailable";
  fix_alert::showAlert(lang(key + "_title"), lang(key + "_content"), {lang(key + "_button")}, nullptr);
}

// The file the mail composer attaches for the share's picture.
std::optional<engine::PopupFile> mail_attachment(const Share& share) {
  if (share.img_file.empty()) return std::nullopt;
  // Outside Android the picture is attached from where it lies, with its path unchanged.
  if (!mod_utils::is_android()) return engine::PopupFile{share.img_file, share.img_dir};
  // Android attaches from the documents folder, under the picture's own file name; a companion
  // "<picture>.txt" beside the picture is first copied there under that name.
  const std::string& img = share.img_file;
  // Keeps what follows the last "/": "pics/share.png" gives "share.png", and a name without "/"
  // stays whole. A path ending in "/" leaves "", and the mail goes without a picture.
  const std::string name =
      img.substr(img.find_last_of('/') == std::string::npos ? 0 : img.find_last_of('/') + 1);
  if (name.empty()) return std::nullopt;
  const auto& files = rt().files();
  const auto companion = files.path_for(img + ".txt", share.img_dir);
  const auto target = files.path_for(name, engine::Folder::Documents);
  if (!target) return std::nullopt;
  if (companion && engine::Files::exists(*companion) && !engine::Files::copy(*companion, *target))
    log::error("share: cannot copy the mail attachment", name);
  return engine::PopupFile{name, engine::Folder::Documents};
}

void share_email(const Share& share) {
  engine::MailOptions options;
  options.body = share.message + " " + share.url;
  options.subject = share.title;
  options.to = share.to;
  if (auto file = mail_attachment(share)) options.attachment.push_back(*file);
  // Starts false and is set only by a completed call, so a call that fails inside counts as a
  // composer that did not open.
  bool opened = false;
  mod_utils::scall([&] { opened = rt().service<engine::MailComposer>().show(std::move(options)); });
  if (!opened) {
    fix_alert::showAlert(lang("email_noaccount_title"), lang("email_noaccount_message"),
                         {lang("email_noaccount_button")}, nullptr);
    share_done(share, "mail", "Error");
    return;
  }
  share_done(share, "mail", "Success");
}

// The simulator is tested first, so a share there logs "ShareComplete" but no "ShareStart".
void show_popup(Share share) {
  if (mod_utils::is_simulator()) {
    fix_alert::showAlert(share.service_name + " share simulator", "share  succeed or not?", {"YES", "NO"},
                         [share](const engine::AlertEvent& e) {
                           // Alert buttons count from 1: "YES" is 1 and gives "sent"; any other
                           // answer gives "cancelled".
                           share_done(share, share.service_name, e.index == 1 ? "sent" : "cancelled");
                         });
    return;
  }
  mod_log_event::log_event("ShareStart",
                           {{"service_name", share.service_name}, {"scene_name", share.scene_name}});
  // Mail leaves before the availability test because share_email learns from the composer itself
  // whether it can open, and has its own "no account" alert.
  if (share.service_name == "email") {
    share_email(share);
    return;
  }
  // On Android this test always passes; there an unavailable service shows up only below, as a
  // zero id or a reached limit.
  if (!is_available(share.service_name)) {
    show_unavailable(share.service_name);
    share_done(share, share.service_name, "Error");
    return;
  }
  engine::SocialPopupOptions options;
  options.service = share.service_name;
  options.message = share.message;
  options.url = {share.url};
  if (!share.img_file.empty()) options.image.push_back({share.img_file, share.img_dir});
  // Zero means that no popup opened. Starting from it also covers a call that fails before it
  // assigns an id.
  engine::PopupId id = 0;
  mod_utils::scall([&] {
    id = rt().service<engine::SharePopup>().show(
        std::move(options), [share](const engine::SocialPopupEvent& e) {
          // The service refused this very address for a limit of its own: it is not available now.
          if (!e.limitReached.empty() && e.limitReached == share.url) {
            show_unavailable(share.service_name);
            share_done(share, share.service_name, "Error");
            return;
          }
          share_done(share, share.service_name, e.action);
        });
  });
  if (id == 0) {
    show_unavailable(share.service_name);
    share_done(share, share.service_name, "Error");
  }
}

}  // namespace

void share_msg(const engine::ScenePtr& scene, const ShareRecord& record, Callback callback) {
  mgr_gta::trackevent_share(record.service_name);
  Share share;
  share.scene_name = scene_name_of(scene);
  share.img_file = record.img_file;
  share.img_dir = record.img_dir;
  share.message = record.message;
  share.title = record.title;
  // An address given in the record wins; the app's landing page is only the fallback.
  share.url = record.url.empty() ? get_share_url(record.service_name) : record.url;
  share.to = record.to;
  share.callback = std::move(callback);
  share.service_name = record.service_name;
  show_popup(std::move(share));
}

// record is taken by value because its picture fields are overwritten here; the caller's record
// stays as it was.
void share_msg_with_imageobj(const engine::ScenePtr& scene, ShareRecord record,
                             const engine::DisplayObjectPtr& obj, Callback callback) {
  if (!obj) return;
  if (engine::display::save(obj, "share.png", engine::Folder::Temporary)) {
    record.img_file = "share.png";
    record.img_dir = engine::Folder::Temporary;
  } else {
    log::error("share: cannot capture the picture; sharing without it");
    // Without this, a picture the record already named would go out in place of the failed
    // capture.
    record.img_file.clear();
  }
  share_msg(scene, record, std::move(callback));
}

void share_app(const engine::ScenePtr& scene, const std::string& service, Callback callback) {
  mgr_gta::trackevent_share(service);
  ShareRecord record;
  record.img_file = "share.jpg";
  record.img_dir = engine::Folder::Resource;
  record.title = lang("share_title");
  record.message = lang("share_message");
  record.url = get_share_url(service);
  record.service_name = service;
  share_msg(scene, record, std::move(callback));
}

// Goes straight to show_popup, past share_msg, so trackevent_share is not called and "ShareStart"
// carries an empty scene name.
void share_url(const std::string& service, const std::string& mode, int level) {
  Share share;
  share.service_name = service;
  share.url = get_share_mode_url(mode, level);
  if (service == "twitter" && mode != "level") share.message = lang("share_app_message");
  show_popup(std::move(share));
}

void share_url_level(const std::string& service, int level) {
  share_url(service, "level", level);
}

// With aid "12", ver "1.0", store 2, mode "level" and level 3 the path is
// "/nfs/a12_v1%2e0_t2_mlevel_l3.html", followed by the analytics parameters. Trailing slashes of
// the host are dropped first, since the path brings its own. An unknown store counts as 1.
std::string get_share_mode_url(const std::string& mode, int level) {
  std::string host = appinfo_text("share_service_url");
  while (!host.empty() && host.back() == '/') host.pop_back();
  const auto esc = [](const std::string& s) { return mod_utils::url_escape(s); };
  const int store = mod_utils::get_target_type().value_or(1);
  return host + (st().debug ? "/nfs/da" : "/nfs/a") + esc(appinfo_text("aid")) + "_v" +
         esc(appinfo_text("ver")) + "_t" + std::to_string(store) + "_m" + esc(mode) + "_l" +
         std::to_string(level) + ".html?rt=" + esc(mgr_gta::get_base64_params());
}

// The service is ignored: whichever one is named, the address is that of mode "app", level 0.
std::string get_share_url(const std::string&) {
  return get_share_mode_url("app", 0);
}

bool is_available(const std::string& service) {
  if (mod_utils::is_android()) return true;
  bool available = false;
  mod_utils::scall([&] {
    available = service == "email" ? rt().service<engine::MailComposer>().canShow()
                                   : rt().service<engine::SharePopup>().canShow(service);
  });
  return available;
}

void set_share_debug() {
  // Addresses built before this call keep their name; the flag is read anew for each address.
  st().debug = true;
}
bool share_debug() {
  return st().debug;
}

}  // namespace tiltmoss::mod_share
