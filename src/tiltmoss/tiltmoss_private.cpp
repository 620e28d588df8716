#include "tiltmoss/tiltmoss_private.h"

#include <cmath>
#include <cstdio>

#include "engine/files.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "tiltmoss/ads/mod_ad_scene_helper.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/online/mod_api.h"
#include "tiltmoss/online/mod_facebook.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/online/mod_notification.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/progress/mgr_lives.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::tiltmoss_private {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.tiltmoss_private";
  int64_t time_session_start = 0;
  std::optional<int64_t> time_suspend;  // absent until the first suspend of this run
  bool init_done = false;
  std::vector<std::string> steps;
  engine::ListenerId system_listener = 0;
  engine::ListenerId key_listener = 0;
  engine::TimerId reward_timer = 0;

  ~State() override {
    auto* rt = engine::Runtime::current_or_null();
    if (!rt) return;
    if (system_listener) rt->remove_system_listener(system_listener);
    if (key_listener) rt->remove_key_listener(key_listener);
    if (reward_timer) rt->cancel_timer(reward_timer);
  }
};

State& st() {
  return tk_require<State>();
}

engine::Runtime& rt() {
  return engine::Runtime::current();
}
int64_t now_seconds() {
  return rt().clock().epoch_seconds();
}

engine::ScenePtr current_scene() {
  auto* scenes = rt().find_service<engine::SceneManager>();
  return scenes ? scenes->currentScene() : nullptr;
}

std::string utc_date_text(int64_t epoch_seconds) {
  engine::Date d = engine::utc_date(epoch_seconds);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

engine::json sys_get(const std::string& key) {
  return mod_data::get("sys", key);
}
void sys_set(const std::string& key, const engine::json& value) {
  mod_data::set("sys", key, value);
}

// ---- the one-time move ----

struct OldFile {
  std::string name;
  engine::Folder folder;
};

std::vector<OldFile> old_files() {
  std::string target = mod_utils::get_target();
  std::string device = mod_utils::get_device();
  return {{"sys.jsn", engine::Folder::Caches},
          {"appcfg_" + target + ".jsn", engine::Folder::Caches},
          {"appparams_" + target + ".jsn", engine::Folder::Caches},
          {"ads_" + target + "_" + device + ".jsn", engine::Folder::Caches},
          {"gta_params.jsn", engine::Folder::Temporary},
          {"gta_log_list", engine::Folder::Temporary}};
}

// True when the level section holds saved values: the framework has run on this install before
// and its files carry the player's progress.
bool has_current_progress() {
  const c_settings* section = mod_data::section("levels");
  return section && section->_settings().is_object() && !section->_settings().empty();
}

// ---- the sections, in the order start-up creates them ----

void create_sections() {
  std::string target = mod_utils::get_target();
  std::string device = mod_utils::get_device();
  const auto docs = engine::Folder::Documents;
  std::string ads_file = "ads_" + target + "_" + device + ".jsn";
  std::string appcfg_file = "appcfg_" + target + ".jsn";
  std::string appparams_file = "appparams_" + target + ".jsn";
  mod_data::add_setting("ads", ads_file, docs, "tiltmoss_app/ads/" + ads_file, false);
  mod_data::add_setting("achievement", "", docs, "tiltmoss_app/dat/achievement.jsn", std::nullopt);
  mod_data::add_setting("sys", "sys.jsn", docs, "", false);
  mod_data::add_setting("app", "app.jsn", docs, "", true);
  mod_data::add_setting("levels", "levels.jsn", docs, "", true);
  mod_data::add_setting("appcfg", appcfg_file, docs, "tiltmoss_app/dat/" + appcfg_file, false);
  mod_data::add_setting("appparams", appparams_file, docs, "tiltmoss_app/dat/" + appparams_file, false);
}

// ---- the start-up steps ----

struct Step {
  const char* name;
  void (*run)(const MigrationCallback&);
};

void first_start(const MigrationCallback&) {
  if (!engine::is_absent(sys_get("open_times"))) return;
  sys_set("open_times", 1);
  sys_set("last_open_date", utc_date_text(now_seconds()));
}

void debug_dump(const MigrationCallback&) {
  if (!syscfg::debug_on()) return;
  log::debug("ads", mod_data::get_all("ads"));
  log::debug("appcfg", mod_data::get_all("appcfg"));
  log::debug("appparams", mod_data::get_all("appparams"));
  log::debug("current level", mgr_level::get_current_levelid());
}

const Step kSteps[] = {
    {"transfer_file", [](const MigrationCallback&) { transfer_file(); }},
    {"randomseed",
     [](const MigrationCallback&) {
       rt().service<engine::Random>().set_seed(static_cast<uint64_t>(now_seconds()));
     }},
    {"mod_tkext", [](const MigrationCallback&) { mod_tkext::init(); }},
    {"syscfg", [](const MigrationCallback&) { syscfg::init(); }},
    {"fix_alert", [](const MigrationCallback&) { fix_alert::init(); }},
    {"mod_data",
     [](const MigrationCallback&) {
       mod_data::init();
       create_sections();
     }},
    {"mod_appinfo", [](const MigrationCallback&) { mod_appinfo::init(); }},
    {"mgr_level", [](const MigrationCallback&) { mgr_level::init(); }},
    {"transfer_init", [](const MigrationCallback& cb) { transfer_init(cb); }},
    {"mod_action", [](const MigrationCallback&) { mod_action::init(); }},
    {"mod_log_event", [](const MigrationCallback&) { mod_log_event::init(); }},
    {"mod_ads", [](const MigrationCallback&) { mod_ads::init(); }},
    {"mod_api", [](const MigrationCallback&) { mod_api::init(do_response); }},
    {"mod_ad_scene_helper", [](const MigrationCallback&) { mod_ad_scene_helper::init(); }},
    {"mod_notification", [](const MigrationCallback&) { mod_notification::init(); }},
    {"mod_facebook", [](const MigrationCallback&) { mod_facebook::init(); }},
    {"mgr_lang", [](const MigrationCallback&) { mgr_lang::init(); }},
    {"mgr_lives", [](const MigrationCallback&) { mgr_lives::init(); }},
    {"mgr_audio",
     [](const MigrationCallback&) {
       if (!tk_old_mod("tiltmoss.mgr_audio")) mgr_audio::init();
     }},
    {"mgr_gamenetworks",
     [](const MigrationCallback&) {
       if (!tk_old_mod("tiltmoss.mgr_gamenetworks")) mgr_gamenetworks::init();
     }},
    {"first_start", first_start},
    {"system_listener",
     [](const MigrationCallback&) { st().system_listener = rt().add_system_listener(onSystemCall); }},
    {"key_listener",
     [](const MigrationCallback&) {
       if (mod_utils::is_android()) st().key_listener = rt().add_key_listener(onKey);
     }},
    {"debug_dump", debug_dump},
};

// Moves "timestamp" to "timestamp_" + app version. Without a version no key can be formed:
// the field is dropped so that a stale stamp is never sent back.
void stamp_with_version(engine::json& record) {
  auto it = record.find("timestamp");
  if (it == record.end()) return;
  engine::json stamp = *it;
  record.erase(it);
  engine::json ver = mod_appinfo::get_appinfo("ver");
  if (engine::is_absent(ver)) return;
  std::string ver_text = ver.is_string() ? ver.get<std::string>() : ver.dump();
  record["timestamp_" + ver_text] = stamp;
}

}  // namespace

void init(const MigrationCallback& callback) {
  State& s = st();
  if (s.init_done) {
    log::error("tiltmoss init: start-up has run already in this run");
    return;
  }
  s.init_done = true;
  // The start-up changes several saved values of each file: each file is written once, at its end.
  engine::WriteGroup writes;
  // A save killed mid-write leaves its temporary file beside the target; nothing else removes it.
  engine::Files& files = rt().files();
  for (engine::Folder f : {engine::Folder::Documents, engine::Folder::Caches, engine::Folder::Temporary}) {
    const std::string& root = files.root(f);
    if (root.empty()) continue;
    if (int n = engine::Files::remove_stale_temporaries(root))
      log::debug("start-up: removed unfinished saves:", n);
  }
  s.steps.clear();
  for (const Step& step : kSteps) {
    s.steps.push_back(step.name);
    step.run(callback);
  }
}

const std::vector<std::string>& init_steps() {
  return st().steps;
}

void transfer_file() {
  engine::Files& files = rt().files();
  auto marker = files.path_for("files_transfered", engine::Folder::Documents);
  if (!marker) return;
  if (engine::Files::exists(*marker)) return;
  for (const OldFile& f : old_files()) {
    auto to = files.path_for(f.name, engine::Folder::Documents);
    auto from = files.path_for(f.name, f.folder);
    if (!to || !from || engine::Files::exists(*to) || !engine::Files::exists(*from)) continue;
    // The copy goes through a temporary file and a rename: a failed copy leaves nothing
    // behind that a section would take for its file, and the old file stays where it was.
    if (!engine::Files::copy(*from, *to)) {
      log::error("transfer_file: could not move", f.name);
      continue;
    }
    files.set_backup(*to, false);
    engine::Files::remove(*from);
  }
  if (!engine::Files::write_atomic(*marker, "")) {
    // The move is then tried again at the next start; it only copies what is still absent.
    log::error("transfer_file: could not create files_transfered");
    return;
  }
  files.set_backup(*marker, false);
}

void transfer_init(const MigrationCallback& callback) {
  c_settings* sys = mod_data::section("sys");
  if (sys && sys->unreadable()) {
    // "sys.jsn" holds the version seen last and the mark that the old settings were handed
    // over: without it this start cannot tell an update or a first start from a later one,
    // and a migration run again would put old values over the current ones. The host hears
    // of no earlier version and no old settings.
    if (callback) mod_utils::scall([&] { callback(engine::json(), engine::json()); });
    return;
  }
  engine::json ver = mod_appinfo::get_appinfo("ver");
  engine::json cur = sys_get("ver_cur");
  engine::json last_version;
  engine::json old_settings;
  if (engine::is_absent(cur)) {
    // The pre-framework file is older than any progress in the framework's own files: with a
    // damaged "sys.jsn" (which holds the mark that it was handed over) it would otherwise be
    // handed over again and overwrite that progress. It stays in place either way.
    bool handed_over = !engine::is_absent(sys_get("old_setting_transfered")) || has_current_progress();
    if (mod_utils::file_exists("settings.jsn", engine::Folder::Documents) && !handed_over) {
      sys_set("old_setting_transfered", true);
      old_settings = mod_utils::read_file_jsnobj("settings.jsn", engine::Folder::Documents);
    } else if (mod_utils::file_exists("app.jsn", engine::Folder::Documents)) {
      last_version = ver;
      old_settings = mod_utils::read_file_jsnobj("app.jsn", engine::Folder::Documents);
    }
  } else if (cur != ver) {
    last_version = cur;
    old_settings = mod_utils::read_file_jsnobj("app.jsn", engine::Folder::Documents);
  }
  if (callback) mod_utils::scall([&] { callback(last_version, old_settings); });
  sys_set("ver_cur", ver);
}

// ---- sessions ----

void onSystemCall(const engine::SystemEvent& event) {
  State& s = st();
  if (event.type == "applicationStart") {
    s.time_session_start = now_seconds();
    sys_set("time_session_start", s.time_session_start);
    if (engine::is_absent(sys_get("appstarttime"))) sys_set("appstarttime", s.time_session_start);
    _do_session_start();
    process_reward_action();
  } else if (event.type == "applicationResume") {
    mod_facebook::on_application_resume();
    int64_t now = now_seconds();
    s.time_session_start = now;
    sys_set("time_session_start", now);
    process_reward_action();
    // Without a suspend in this run there is no absence to measure: the session goes on.
    std::optional<int64_t> away;
    if (s.time_suspend) away = now - *s.time_suspend;
    if (away && *away > 120) _do_session_start();
    if (!engine::truthy(mod_ads::is_playing_video())) mod_action::delay_run_next_action();
    if (mod_ads::interstitial_clicked()) mod_ads::screen_timer_begin();
    auto resume_interval = engine::to_number(mod_appinfo::get_appparams("resume_interval"));
    if (away && resume_interval && !mod_ads::is_task_list_showed() &&
        static_cast<double>(*away) > *resume_interval)
      mod_ads::show_rate_mssage_screen_ad(current_scene(), "appresume");
  } else if (event.type == "applicationSuspend") {
    int64_t now = now_seconds();
    s.time_suspend = now;
    sys_set("playseconds", static_cast<int64_t>(std::llround(mod_utils::get_play_seconds())));
    sys_set("time_suspend", now);
  }
}

void _do_session_start() {
  State& s = st();
  s.time_session_start = now_seconds();
  mod_data::inc("sys", "open_times", 1);
  std::string today = utc_date_text(s.time_session_start);
  engine::json last = sys_get("last_open_date");
  if (!engine::is_absent(last) && last != today) sys_set("last_open_date", today);
  mod_api::request_delay_send();
}

void process_reward_action() {
  engine::json record = sys_get("rewardaction_data");
  if (engine::is_absent(record)) return;
  State& s = st();
  if (s.reward_timer) rt().cancel_timer(s.reward_timer);
  s.reward_timer = engine::timer::performWithDelay(300, [](const engine::TimerEvent&) {
    st().reward_timer = 0;
    // Read again: the reward may have been granted meanwhile. Removed only when its box grants
    // it, so a run that ends first keeps it for the next start; a resume while its box waits
    // queues no second one.
    engine::json saved = sys_get("rewardaction_data");
    if (engine::is_absent(saved)) return;
    mod_action::run_reward_action(engine::field(saved, "reward_count"), engine::field(saved, "reward_name"),
                                  engine::field(saved, "reward_var"), false, nullptr, true);
  });
}

// ---- the response router ----

void do_response(const engine::json& response) {
  if (engine::is_absent(response) || !response.is_object()) return;
  const engine::json& aids = engine::field(response, "aids");
  if (!engine::is_absent(aids)) sys_set("aids", aids);

  const engine::json& ads = engine::field(response, "ads");
  if (ads.is_object() && !ads.contains("nc")) {
    engine::json record = ads;
    stamp_with_version(record);
    mod_ads::set_ads_data(record);
  }

  const engine::json& params = engine::field(response, "params");
  if (params.is_object() && !params.contains("nc")) {
    engine::json record = params;
    stamp_with_version(record);
    engine::json video_sort = engine::field(record, "video_sort");
    mod_data::set_all("appparams", record);
    if (!engine::is_absent(video_sort)) mod_tkext::ad_rewardedvideo_sort(video_sort);
  }

  const engine::json& actions = engine::field(response, "actions");
  if (!engine::is_absent(actions)) {
    mod_action::run_actions(actions, false);
    return;
  }

  const engine::json& update = engine::field(response, "update");
  if (engine::is_absent(update)) return;
  // A present interval that is not a number counts as 0: the update is not held back.
  engine::json debug_interval = sys_get("debug_interval_update");
  double interval = engine::is_absent(debug_interval)
                        ? engine::to_number(mod_appinfo::get_appparams("au_interval")).value_or(0)
                        : engine::to_number(debug_interval).value_or(0);
  auto last = engine::to_number(sys_get("last_update_time"));
  int64_t now = now_seconds();
  if (!last || static_cast<double>(now) - *last >= interval) {
    sys_set("last_update_time", now);
    mod_action::run_action(update, false);
  }
}

bool onKey(const engine::KeyEvent& event) {
  if (event.keyName != "back" || event.phase != "up") return false;
  if (mod_tkext::go_back()) return true;
  if (mod_ads::is_sas_show()) {
    mod_ads::screen_sas_hide();
    return true;
  }
  // The more-apps list covers the screen: the key closes it rather than acting on the screen.
  if (mod_ads::ad_is_moreapps_show()) {
    mod_ads::ad_more_hide(nullptr, "");
    return true;
  }
  if (auto top = mgr_popup::getTopScene()) {
    if (top->goBack) mod_utils::scall(top->goBack);
    return true;
  }
  if (auto* sm = rt().find_service<engine::SceneManager>())
    if (auto scene = sm->currentScene()) {
      auto it = scene->handlers.find("goBack");
      if (it != scene->handlers.end() && it->second)
        mod_utils::scall(it->second, engine::json{{"name", "goBack"}});
    }
  return true;
}

void dispatchEventtoSceneandPopup(const engine::json& event) {
  const engine::json& name = engine::field(event, "name");
  if (!name.is_string()) return;
  if (auto* sm = engine::Runtime::current().find_service<engine::SceneManager>())
    if (auto scene = sm->currentScene()) scene->deliver(name.get<std::string>(), event);
  mgr_popup::dispatchEventtoAllPopup(event);
}

}  // namespace tiltmoss::tiltmoss_private
