/*
 * Handles the Facebook login, the dialogs that need it, the connect button and user pictures. init
 * restores the saved connection and must run before the rest, since it also reads the app id that
 * login uses. connect, the invite dialog and the link dialog go through check_connect, which logs
 * in first when needed. SDK events for login reach fb_listener, which picks the listener stored in
 * State; results go to the caller's callback and, as "facebook" events, to the scenes and popups.
 * Pictures bypass the SDK: they are fetched over HTTP and kept as files in the temporary folder.
 */
#include "tiltmoss/online/mod_facebook.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <utility>

#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/image.h"
#include "engine/runtime.h"
#include "engine/social_network.h"
#include "engine/widget_button.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_facebook {

namespace {

using engine::json;
using Listener = std::function<void(const json& event)>;

// Compared with the whole response text: a cancelled dialog can report that it completed, and this
// text is what tells it apart.
const char* kCancelledText = "Dialog was cancelled by user.";
const std::vector<std::string> kPermissions = {"public_profile", "user_friends", "email"};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_facebook";
  // The reduced mode: nothing switches it off.
  const bool lite = true;
  // Mirrors "fb_is_connected" in the saved data. After init it can be true from an earlier run,
  // before the SDK has confirmed a session in this one.
  bool is_connected = false;
  json me;
  json friends;
  double update_date = 0;
  std::string facebook_id;
  json default_object_id;
  bool already_opened = false;
  bool simulator = false;
  // Listener routing of SDK events.
  int tickets = 0;
  std::map<std::string, Listener> ticket_listeners;
  Listener login_listener;
  Listener latest_listener;
};

State& st() {
  return tk_require<State>();
}

// SDK answers arrive from the frame loop; the run may have ended meanwhile.
bool alive() {
  Run* run = Run::current_or_null();
  return run && run->get(State::kName);
}

constexpr double kPictureTimeoutMs = 180000;

// The social network's picture address: app info "fb_graph_url" when set.
std::string graph_address() {
  const json set = mod_appinfo::get_appinfo("fb_graph_url");
  if (set.is_string() && !set.get<std::string>().empty()) return set.get<std::string>();
  return "https://graph.facebook.com";
}

// A user id or a size type goes into a file name: letters, digits, "_" and "-" only.
bool plain_name(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  // Read as unsigned char because std::isalnum is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// Checks that the file both reports a size and loads. It is used on the scratch file, so a body
// that is no image never gets the cached name.
bool is_picture(const std::string& path) {
  const bool ok = engine::image::read_size(path).has_value() && engine::image::load(path) != nullptr;
  engine::image::forget(path);
  return ok;
}

// The picture of the file into group, centred; a "full_" + n size scales its shorter side to n.
bool show_picture(const engine::GroupPtr& group, const std::string& path, const std::string& size) {
  // A new download may have replaced the file at this path, so what was loaded from it before is
  // dropped first.
  engine::image::forget(path);
  const auto pixels = engine::image::read_size(path);
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return false;
  auto picture = engine::Image::create(path);
  if (!picture) return false;
  if (mod_utils::begin_with(size, "full_")) {
    if (auto n = engine::to_number(size.substr(5)); n && *n > 0) {
      // For "full_100" and a picture of 200 by 400, the shorter side is 200 and the scale 0.5,
      // which gives 100 by 200. A size without a positive number after "full_" keeps the picture's
      // own scale.
      const double scale = *n / std::min(pixels->width, pixels->height);
      picture->set_xScale(scale);
      picture->set_yScale(scale);
    }
  }
  group->insert(picture);
  return true;
}

engine::SocialNetwork& sdk() {
  return engine::Runtime::current().service<engine::SocialNetwork>();
}

std::string text_of(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  return engine::is_absent(v) ? std::string() : v.dump();
}

void announce(const std::string& type, bool success) {
  mod_utils::dispatch_event_to_all_scene_and_popup(
      json{{"name", "tiltmossEvent"}, {"phase", "facebook"}, {"type", type}, {"success", success}});
}

void call_back(const Callback& callback, bool ok) {
  if (callback) mod_utils::scall(callback, ok);
}

// Every SDK event of the login and of graph requests comes here and goes on by its ticket.
void fb_listener(const json& event) {
  if (!alive()) return;
  State& s = st();
  const json& id = engine::field(event, "id");
  // Taken out of the state before it is called, because the listener may start a login or dialog
  // that replaces the stored listeners.
  Listener target;
  // An event without an id goes to the listener set last, by a login or a dialog. One with a
  // ticket goes to that ticket's listener, which is removed and so hears one event. An id with
  // empty text belongs to the login.
  if (engine::is_absent(id)) {
    target = s.latest_listener;
  } else if (const std::string ticket = text_of(id); !ticket.empty()) {
    auto it = s.ticket_listeners.find(ticket);
    if (it != s.ticket_listeners.end()) {
      target = std::move(it->second);
      s.ticket_listeners.erase(it);
    }
  } else {
    target = s.login_listener;
  }
  if (target) mod_utils::scall(target, event);
}

void store_connected(bool connected) {
  mod_data::set("sys", "fb_is_connected", connected);
}

// Installs the session listener, then asks the SDK to log in. The listener stays in place after
// the first answer and keeps announcing later logins, logouts and failures.
void login(const Callback& callback) {
  State& s = st();
  // The callback hears the first result only: later session events are announced, never
  // answered again (a caller's reward must not be granted twice).
  auto pending = std::make_shared<Callback>(callback);
  auto once = [pending](bool ok) {
    // Emptied before the call, so a second result, even one that arrives while the callback runs,
    // finds nothing to call. The pointer is shared because copies of the listener must see the
    // same emptied slot.
    Callback fn = std::move(*pending);
    *pending = nullptr;
    call_back(fn, ok);
  };
  s.login_listener = [once](const json& event) {
    if (engine::field(event, "type") != "session") return;
    const json& phase = engine::field(event, "phase");
    if (phase == "login") {
      // Stored before the callback runs, so a callback that opens a dialog already counts as
      // connected.
      st().is_connected = true;
      store_connected(true);
      once(true);
      announce("login", true);
    } else if (phase == "logout") {
      // A logout does not use up the callback; it still waits for a login or a failure.
      announce("logout", true);
    } else {
      once(false);
      announce("login", false);
    }
  };
  // Session events that carry no id are routed to the latest listener, so the login has to be that
  // one too.
  s.latest_listener = s.login_listener;
  if (s.simulator) {
    store_connected(true);
    once(true);
    return;
  }
  sdk().login(s.facebook_id, fb_listener, kPermissions);
}

// Answers during the call when already connected and otherwise after the login's first result.
// Callers must cope with both orders.
void check_connect(const Callback& callback) {
  if (st().is_connected) {
    call_back(callback, true);
    return;
  }
  login([callback](bool ok) { call_back(callback, ok); });
}

// Success needs three things: no error, a completed dialog and a text other than the cancel text.
// A response that is not JSON still counts as success, with a null value in place of the answer.
void show_dialog(const std::string& action, const json& params, const DialogCallback& callback) {
  State& s = st();
  Listener listener = [callback](const json& event) {
    if (engine::field(event, "type") != "dialog") return;
    bool ok = false;
    json response;
    if (!engine::truthy(engine::field(event, "isError")) &&
        engine::truthy(engine::field(event, "didComplete"))) {
      const std::string text = text_of(engine::field(event, "response"));
      ok = text != kCancelledText;
      if (ok) response = engine::parse_json(text).value_or(json());
    }
    if (callback) mod_utils::scall(callback, ok, response);
  };
  s.latest_listener = listener;
  sdk().showDialog(action, params, [listener](const json& event) {
    if (alive()) mod_utils::scall(listener, event);
  });
}

void report_install() {
  State& s = st();
  if (!s.simulator) sdk().publishInstall(s.facebook_id);
}

}  // namespace

// Reads the settings and the saved account, clears old pictures, reports the install and then
// renews a saved connection. The order matters: report_install needs the simulator flag and the
// app id set at the top.
void init() {
  State& s = st();
  s.simulator = mod_utils::is_simulator();
  s.facebook_id = text_of(mod_appinfo::get_appinfo("facebook_id"));
  s.default_object_id = mod_appinfo::get_appinfo("fb_object_id");
  s.tickets = 0;
  s.ticket_listeners.clear();

  s.is_connected = engine::truthy(mod_data::get("sys", "fb_is_connected"));
  s.me = mod_data::get("sys", "fb_me");
  s.friends = mod_data::get("sys", "fb_friends");
  s.update_date = engine::to_number(mod_data::get("sys", "fb_update_date")).value_or(0);

  // Downloaded pictures last for one run. The prefix also matches the "fbicon_tmp_" scratch files
  // that a broken download may have left.
  const std::string& tmp = engine::Runtime::current().files().root(engine::Folder::Temporary);
  for (const std::string& name : engine::Files::list(tmp))
    if (mod_utils::begin_with(name, "fbicon_")) engine::Files::remove(tmp + "/" + name);

  report_install();
  if (!s.is_connected) return;
  if (s.simulator) {
    // Stands in for the login event that the SDK would send: five seconds after the start the
    // scenes hear that the login succeeded.
    engine::Runtime::current().perform_with_delay(5000, [](const engine::TimerEvent&) {
      if (alive()) mod_utils::scall([] { announce("login", true); });
    });
  } else {
    // No caller waits for this result; the scenes learn of it through the announcement.
    login(nullptr);
  }
}

void on_application_resume() {
  report_install();
  if (st().is_connected) announce("resume", true);
}

void connect(const Callback& callback) {
  // From here on, on_application_open ignores the addresses the app is opened with.
  st().already_opened = true;
  mgr_gta::trackevent_fb_conn_begin();
  check_connect([callback](bool ok) {
    if (ok) {
      mgr_gta::trackevent_fb_conn_end(1, "use lite", 0);
    } else {
      mgr_gta::trackevent_fb_conn_end_fail();
    }
    call_back(callback, ok);
  });
}

// Clears the account in memory and in the saved data. Both are needed, because init reads the
// saved values back at the next start.
void disconnect() {
  State& s = st();
  if (!s.simulator) sdk().logout();
  s.is_connected = false;
  s.me = nullptr;
  s.friends = nullptr;
  s.update_date = 0;
  mgr_gta::trackevent_fb_disconnect();
  mod_data::set("sys", "fb_is_connected", false, true);
  mod_data::set("sys", "fb_me", nullptr, true);
  mod_data::set("sys", "fb_friends", nullptr, true);
  mod_data::set("sys", "fb_update_date", nullptr, true);
  mod_data::save("sys");
}

bool is_connected() {
  return st().is_connected;
}

void on_application_open(const std::string& url) {
  State& s = st();
  if (s.already_opened || url.empty()) return;
  // Tested first, so an address that holds both marks is treated as a login. When already
  // connected, it does nothing.
  if (url.find("e2e=") != std::string::npos) {
    if (!s.is_connected) login(nullptr);
    return;
  }
  if (!s.is_connected) return;
  if (url.find("//authorize/") != std::string::npos) announce("open", true);
}

void show_invite_dialog(const engine::json& options, const Callback& callback) {
  mgr_gta::trackevent_fb_invite();
  json params = options.is_object() ? options : json::object();
  const std::pair<const char*, const char*> defaults[] = {
      {"message", "Please play this game with me"}, {"filter", "APP_NON_USERS"}, {"title", "Invite"}};
  // Fills in the defaults where the caller gave no value: options with just a title keep it and
  // get the default message and filter.
  for (const auto& [key, value] : defaults)
    if (engine::is_absent(engine::field(params, key))) params[key] = value;
  check_connect([params, callback](bool ok) {
    if (!ok) {
      call_back(callback, false);
      return;
    }
    show_dialog("requests", params, [callback](bool sent, const json&) { call_back(callback, sent); });
  });
}

// The callback is answered once the dialog ends, or with false and a null value when the login
// fails.
void share_link(const std::string& url, const DialogCallback& callback) {
  check_connect([url, callback](bool ok) {
    if (!ok) {
      if (callback) mod_utils::scall(callback, false, json());
      return;
    }
    show_dialog("link", json{{"href", url}}, callback);
  });
}

// Picks one of three looks from the app parameter "fb_connect_button" and wires up the tap.
// Without the parameter the code is 0 and the button is hidden. Any code other than 0, 1 or 2
// leaves the look as it is, and a tap then plays the sound and hides the button.
void set_facebook_connect_button(const engine::DisplayObjectPtr& button) {
  if (!button) return;
  const double code = engine::to_number(mod_appinfo::get_appparams("fb_connect_button")).value_or(0);
  std::string mode;
  if (code == 0) {
    mode = "hide";
  } else if (code == 1) {
    mode = "normal";
  } else if (code == 2) {
    // This key is separate from the "fb_is_connected" that login writes. A stored 1 gives the
    // plain button; anything else offers the reward.
    mode = engine::to_number(mod_data::get("sys", "facebook_connected")) == 1.0 ? "normal" : "reward";
  }
  // Overrides the parameter: a connected player has no use for the button.
  if (st().is_connected) mode = "hide";
  const json tasks = mod_ads_utils::get_nofilter_data("task", "tfc");
  const json record = tasks.is_array() && !tasks.empty() ? tasks[0] : json();

  if (mode == "hide") {
    button->set_isVisible(false);
  } else if (mode == "normal") {
    mgr_tui::set_child_visible(button, "spr_coin", false);
    if (auto label = mgr_tui::tui_all(button, "lbl_connect")) {
      const engine::Bounds b = button->localBounds();
      // Centres the label once the coin is hidden: with bounds from -100 to 100 and a label 60
      // wide, x becomes -30.
      label->set_x((b.xMin + b.xMax) / 2 - label->width() / 2);
    }
  } else if (mode == "reward") {
    const json& count = engine::field(record, "reward_count");
    if (!engine::is_absent(count)) mgr_tui::set_child_text(button, "lbl_fb_reward", text_of(count));
  }

  // The tap handler belongs to the button, so a strong pointer in it would keep the button alive
  // through itself.
  std::weak_ptr<engine::DisplayObject> weak = button;
  auto release = [weak, mode, record] {
    mgr_audio::playSound("tiltmoss_click");
    engine::Runtime::current().perform_with_delay(200, [weak, mode, record](const engine::TimerEvent&) {
      // The run may have ended during the 200 ms, and connect and the hook both need it.
      if (!alive()) return;
      if (auto b = weak.lock()) b->set_isVisible(false);
      if (mode == "normal") {
        mod_utils::scall([] { connect(nullptr); });
      } else if (mode == "reward") {
        mod_utils::scall([record] {
          // The hook is copied before the call and may be unset, in which case the reward tap does
          // nothing more.
          if (auto hook = hooks().process_task) hook(record);
        });
      }
    });
  };
  // A widget button reports through its own event and other display objects through touches. Both
  // paths end in the same release function and act on the "ended" phase.
  if (auto widget = std::dynamic_pointer_cast<engine::widget::Button>(button)) {
    auto guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
        300, [release](const engine::widget::ButtonEvent& e) {
          if (e.phase == "ended") release();
        });
    widget->setOnEvent([guarded](const engine::widget::ButtonEvent& e) {
      guarded(e);
      return true;
    });
    return;
  }
  auto guarded =
      mod_utils::protect_press_func<engine::TouchEvent>(300, [release](const engine::TouchEvent& e) {
        if (e.phase == "ended") release();
      });
  button->add_touch_listener([guarded](const engine::TouchEvent& e) {
    guarded(e);
    return true;
  });
}

// ---- full mode only ----

namespace {

// The calls below use these two while lite is set. They answer at once, so a caller that waits for
// the callback hears false instead of waiting for good.
void refuse(const Callback& callback) {
  call_back(callback, false);
}

void refuse(const DialogCallback& callback) {
  if (callback) mod_utils::scall(callback, false, json());
}

}  // namespace

void check_update() {}

void show_askfor_object_dialog(const engine::json&, const engine::json&, const Callback& callback) {
  if (st().lite) refuse(callback);
}

void show_send_object_dialog(const engine::json&, const engine::json&, const engine::json&,
                             const Callback& callback) {
  if (st().lite) refuse(callback);
}

void get_apprequests(const DialogCallback& callback) {
  if (st().lite) refuse(callback);
}

void delete_apprequest(const engine::json&, const Callback& callback) {
  if (st().lite) refuse(callback);
}

void delete_apprequests(const engine::json&, const Callback& callback) {
  if (st().lite) refuse(callback);
}

void set_score(const std::string&, const engine::json&, bool) {}

void get_score(const std::string&, const DialogCallback& callback) {
  if (st().lite) refuse(callback);
}

void get_top_scores(const std::string&, const engine::json&, const DialogCallback& callback) {
  if (st().lite) refuse(callback);
}

engine::json id_to_name(const engine::json&) {
  return nullptr;
}

// Returns null when there is neither an account nor a friend in the list. Otherwise both keys are
// present, and either may hold null, so callers must check each one.
engine::json get_me_and_friend_info() {
  State& s = st();
  const json& list = engine::field(s.friends, "data");
  const bool has_friends = list.is_array() && !list.empty();
  if (engine::is_absent(s.me) && !has_friends) return nullptr;
  return json{{"me", s.me}, {"friends", s.friends}};
}

// An empty id stands for the player's own account; if that is unknown too, the result is empty. Id
// "12" with an empty type ends in "/12/picture?type=square". Both parts are escaped, as they come
// from the caller.
std::string get_user_image_url(const std::string& id, const std::string& type) {
  std::string user = id;
  if (user.empty()) user = text_of(engine::field(st().me, "id"));
  if (user.empty()) return "";
  return graph_address() + "/" + mod_utils::url_escape(user) +
         "/picture?type=" + mod_utils::url_escape(type.empty() ? "square" : type);
}

Hooks& hooks() {
  // Lives as long as the process and not in State, so hooks set once remain in place when a run
  // ends and another begins.
  static Hooks slots;
  return slots;
}

// Returns the group at once and fills it when the picture is there, from the cached file or after
// a download. The caller can place the empty group right away; the callback tells whether a
// picture went in.
engine::GroupPtr get_user_image_obj(const std::string& id, const std::string& type,
                                    const Callback& callback) {
  auto group = engine::Group::create();
  const std::string size = type.empty() ? "square" : type;
  std::string user = id;
  if (user.empty()) user = text_of(engine::field(st().me, "id"));
  // Postpones the answer to a later frame, so the callback does not run before the caller has
  // received the group.
  auto report = [callback](bool ok) {
    if (!callback) return;
    engine::Runtime::current().perform_with_delay(0, [callback, ok](const engine::TimerEvent&) {
      if (alive()) mod_utils::scall(callback, ok);
    });
  };
  // Both texts become part of a file name below, so anything but a plain name stops here, before a
  // path is built.
  if (user.empty() || !plain_name(user) || !plain_name(size)) {
    if (!user.empty()) log::error("mod_facebook: no picture for a user id or size that is no plain name");
    report(false);
    return group;
  }
  const engine::Files& files = engine::Runtime::current().files();
  const std::string suffix = user + "_" + size + ".png";
  const auto cached = files.path_for("fbicon_" + suffix, engine::Folder::Temporary);
  const auto scratch = files.path_for("fbicon_tmp_" + suffix, engine::Folder::Temporary);
  if (!cached || !scratch) {
    report(false);
    return group;
  }
  // A cached file that cannot be shown falls through to a new download, which replaces it.
  if (engine::Files::exists(*cached) && show_picture(group, *cached, size)) {
    report(true);
    return group;
  }
  const bool full = mod_utils::begin_with(size, "full");
  engine::HttpRequest req;
  // Sizes starting with "full" are fetched as "large" and scaled on this side. The file still
  // carries the requested size, so "full_100" and "full_200" of one user are cached apart.
  req.url = get_user_image_url(user, full ? "large" : size);
  req.timeout_ms = kPictureTimeoutMs;
  // The download does not keep the group alive: if its holder drops it meanwhile, the picture is
  // not inserted.
  std::weak_ptr<engine::Group> weak = group;
  engine::Runtime::current().service<engine::Http>().request(
      std::move(req),
      [weak, size, cached = *cached, scratch = *scratch, callback](const engine::HttpResponse& r) {
        if (!alive()) return;
        // The body goes to the scratch file and is checked there, so a broken or cut-off answer
        // never replaces a good cached picture.
        const bool arrived = !r.is_error && r.status >= 200 && r.status <= 299 &&
                             engine::Files::write_atomic(scratch, r.body) && is_picture(scratch);
        if (!arrived) {
          engine::Files::remove(scratch);
          log::error("Network error - download failed");
          mod_utils::scall(callback, false);
          return;
        }
        auto g = weak.lock();
        if (!g) return;  // its holder has gone: the picture waits for the next request
        // Renamed before it is shown, so the picture is loaded from the path that later requests
        // look up.
        const bool ok = engine::Files::rename(scratch, cached) && show_picture(g, cached, size);
        if (!ok) engine::Files::remove(scratch);
        mod_utils::scall(callback, ok);
      });
  return group;
}

}  // namespace tiltmoss::mod_facebook
