/*
 * Turns game calls into analytics events and hands them to the upload queue. The event functions
 * gather values v1 to v8 and pass them to trackevent, which updates saved counters, builds a
 * compact record with a digest and queues it; outside debug and the simulator the event also goes
 * to the extension services. They share one parameter object, which init loads from its file and
 * fills with device and version facts. init has to run first, because until then nothing is saved
 * and the queue is not loaded. System events and a 10-second timer close and restart the play
 * spans.
 */
#include "tiltmoss/online/mgr_gta.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "engine/clock.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/local_address.h"
#include "engine/profile.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mod_log_event_flurry.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::mgr_gta {

namespace {

// What analytics reads of the levels and the scene names, through the hooks.
int current_levelid() {
  auto hook = hooks().get_current_levelid;
  return hook ? hook() : 0;
}
int total_level_count() {
  auto hook = hooks().get_total_level_count;
  return hook ? hook() : 0;
}
bool level_locked(int id) {
  auto hook = hooks().get_level_locked;
  return hook ? hook(id) : true;
}
const std::string& current_scene_name() {
  static const std::string none;
  auto hook = hooks().get_current_scene_name;
  return hook ? hook() : none;
}
const std::string& previous_scene_name() {
  static const std::string none;
  auto hook = hooks().get_previous_scene_name;
  return hook ? hook() : none;
}

// Every layout button's release is the origin of the events that follow it.
[[maybe_unused]] const bool tui_hooked =
    (mgr_tui::hooks().on_button_release = &trackevent_set_event_from, true);

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_gta";
  // Empty until init: an unlock during migration, before init, starts from an empty map.
  json params = json::object();
  json params_trans = json::object();
  json items_used = json::object();
  bool reserve_items = false;
  std::string event_from, event_from_old;
  std::string debug_file;                  // fixed at init; "" before
  bool loaded = false;                     // the parameter file has been read: writes may replace it
  bool unreadable = false;                 // the file is there but could not be read: left alone
  std::string install_state;               // "install", "update" or "" for this run
  int close_hour = 23, close_minute = 59;  // the day-end target (second 59)
  std::optional<engine::TimerId> day_end_timer;
  std::optional<engine::ListenerId> system_listener;
  ~State() override {
    engine::Runtime* r = engine::Runtime::current_or_null();
    if (!r) return;
    // The timer and the listener go first, so neither can call into a destroyed state. The flush
    // then runs the write that write_params deferred with a raw pointer to this state; left
    // pending, it would read freed memory.
    if (day_end_timer) r->cancel_timer(*day_end_timer);
    if (system_listener) r->remove_system_listener(*system_listener);
    if (auto path = r->files().path_for("gta_params.jsn", engine::Folder::Documents))
      engine::Files::flush_deferred(*path);
  }
};

constexpr const char* kParamsFile = "gta_params.jsn";
// Where get_addr aims its datagram socket: an address of a home network's router.
constexpr const char* kLocalNetworkProbeHost = "192.168.1.1";
constexpr int kLocalNetworkProbePort = 80;

State& st() {
  return tk_require<State>();
}

void write_params(State& s);

engine::Runtime& rt() {
  return engine::Runtime::current();
}

int64_t now_seconds() {
  return rt().clock().epoch_seconds();
}

// Numbers in plain decimal (whole numbers without a fraction), texts as they are.
std::string text_of(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return log::_tostring(v);
  return v.dump();
}

double number_or(const json& v, double fallback) {
  return engine::to_number(v).value_or(fallback);
}

json number_json(double d) {
  // Whole values are stored as integers, so 3.0 is written as 3 in the JSON; 2.5 stays a double.
  if (d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
  return d;
}

json or_default(const json& v, const json& fallback) {
  return engine::is_absent(v) ? fallback : v;
}

std::string last_part(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Names an event's values for the extension services only; the queued record keeps v1 to v8. When
// an event has an entry, just its listed keys are passed on, so v6 of level_begin and v4 of open
// reach the collector alone. An empty entry passes no values, and it has to be json::object(): a
// plain {} would be null, and the event would then be sent with its own keys.
const json kDescTable = {
    {"install",
     {{"v1", "is_update"},
      {"v2", "model"},
      {"v3", "sys_ver"},
      {"v4", "ui_lang"},
      {"v5", "timezone"},
      {"v6", "last_ver"},
      {"v7", "sys_country"}}},
    {"open", {{"v1", "items"}, {"v2", "coins"}, {"v3", "resume"}}},
    {"close",
     {{"v1", "items"},
      {"v2", "coins"},
      {"v3", "curr_play_seconds"},
      {"v4", "today_play_seconds"},
      {"v5", "event_from"},
      {"v6", "sys_ver"},
      {"v7", "ui_lang"},
      {"v8", "timezone"}}},
    {"level_begin",
     {{"v1", "items"},
      {"v2", "coins"},
      {"v3", "level_difficulty"},
      {"v4", "level_num_played"},
      {"v5", "level_answer"}}},
    {"level_end",
     {{"v1", "level_passed"},
      {"v2", "use_items"},
      {"v3", "level_difficulty"},
      {"v4", "success_num"},
      {"v5", "failure_num"},
      {"v7", "level_trynum"},
      {"v8", "level_score"}}},
    {"screen_enter", {{"v1", "curr_scene"}, {"v2", "prev_scene"}}},
    {"start_click", {{"v1", "btn_name"}}},
    {"stage_begin", {{"v1", "stage_id"}, {"v2", "items"}, {"v3", "coins"}}},
    {"stage_end", {{"v1", "stage_id"}, {"v2", "items"}, {"v3", "coins"}}},
    {"item_got", {{"v1", "item_id"}, {"v2", "item_num"}, {"v3", "get_method"}, {"v4", "event_from"}}},
    {"item_use", {{"v1", "item_id"}, {"v2", "item_num"}}},
    {"share", {{"v1", "share_id"}}},
    {"set", {{"v1", "set_id"}}},
    {"ad_view", {{"v1", "ad_type"}, {"v2", "ad_provider"}}},
    {"ad_click", {{"v1", "ad_type"}, {"v2", "ad_provider"}}},
    {"more_show", {{"v1", "event_from"}}},
    {"more_click", {{"v1", "event_from"}}},
    {"rate_view", {{"v1", "event_from"}}},
    {"rate_click", {{"v1", "event_from"}, {"v2", "btn_name"}}},
    {"task_show", {{"v1", "event_from"}}},
    {"task_click", {{"v1", "event_from"}, {"v2", "btn_name"}}},
    {"task_install_click", {{"v1", "event_from"}, {"v2", "app_name"}}},
    {"task_rate_click", {{"v1", "event_from"}}},
    {"task_videoad_click", {{"v1", "event_from"}}},
    {"task_sharefb_click", {{"v1", "event_from"}}},
    {"fb_conn_begin", json::object()},
    {"fb_conn_end", {{"v1", "fb_conn"}, {"v2", "fb_id"}, {"v3", "fb_friends_num"}}},
    {"qu_begin", {{"v1", "event_from"}}},
    {"qu_item", {{"v1", "event_from"}, {"v2", "qu_id"}, {"v3", "item_id"}}},
    {"qu_complete",
     {{"v1", "event_from"}, {"v2", "qu_completed"}, {"v3", "close_button_name"}, {"v4", "answer_num"}}},
    {"redeem", {{"v1", "event_from"}, {"v2", "redeem_code"}, {"v3", "result"}}},
    {"all_done", json::object()},
};

const char* const kValueKeys[] = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"};
// The record's fields in the order they enter the digest.
const char* const kRecordKeys[] = {"v",  "t",  "c",  "m",  "o",  "p",  "e", "v1",
                                   "v2", "v3", "v4", "v5", "v6", "v7", "v8"};

json& level_counts(json& params, const json& level_id) {
  // operator[] creates a missing entry, and one that is not an object is replaced, so the caller
  // gets an object to count in. Level 12 is kept under "levelid_12".
  json& entry = params["levelid_" + text_of(level_id)];
  if (!entry.is_object()) entry = json::object();
  return entry;
}

// Adds n to a count that starts from n when it is unset or 0.
void bump(json& table, const char* key, double n) {
  double v = number_or(engine::field(table, key), 0);
  table[key] = number_json(v == 0 ? n : v + n);
}

// Updates the saved counters that belong to an event, chosen by its name; other names change
// nothing. It runs before the record is built, so an open event already carries the raised open
// count, while values the caller read beforehand still hold the old counts.
void apply_counter_rules(State& s, const json& event) {
  const std::string name = text_of(engine::field(event, "event_name"));
  json& p = s.params;
  if (name == "level_begin") {
    bump(level_counts(p, engine::field(p, "cur_level")), "num_played", 1);
    // Items used before a level starts are normally forgotten here. After reserve_use_items they
    // are kept once: 2 used before the level and 1 during it are reported as 3 by level_end.
    if (s.reserve_items)
      s.reserve_items = false;
    else
      s.items_used = json::object();
    write_params(s);
  } else if (name == "level_end") {
    json& counts = level_counts(p, engine::field(p, "cur_level"));
    // Only 0 and 1 are counted, as a failure and a success. A result that gives no number becomes
    // -1 and changes neither count.
    double result = number_or(engine::field(event, "v1"), -1);
    if (result == 0)
      bump(counts, "num_fail", 1);
    else if (result == 1)
      bump(counts, "num_succ", 1);
  } else if (name == "item_use") {
    std::string item = text_of(engine::field(event, "v1"));
    double n = number_or(engine::field(event, "v2"), 1);
    // A use is counted even when the stock does not list the item, but the stock is lowered only
    // when it does. With 5 in stock and v2 of 2, items_used rises by 2 and the stock becomes 3.
    s.items_used[item] = number_json(number_or(engine::field(s.items_used, item), 0) + n);
    const json& items = engine::field(p, "items");
    if (items.is_object() && items.contains(item))
      set_info({{"items", {{item, number_json(number_or(items[item], 0) - n)}}}});
  } else if (name == "item_got") {
    std::string item = text_of(engine::field(event, "v1"));
    double n = number_or(engine::field(event, "v2"), 1);
    set_info(
        {{"items", {{item, number_json(number_or(engine::field(engine::field(p, "items"), item), 0) + n)}}}});
  } else if (name == "install") {
    // Updates are sent as install events too, so the first install time is kept once set, while
    // install_count rises for both.
    if (engine::is_absent(engine::field(p, "install_seconds"))) p["install_seconds"] = now_seconds();
    p["install_count"] = number_json(number_or(engine::field(p, "install_count"), 0) + 1);
    write_params(s);
  } else if (name == "open") {
    p["open_count"] = number_json(number_or(engine::field(p, "open_count"), 0) + 1);
    write_params(s);
  } else if (name == "close") {
    p["close_count"] = number_json(number_or(engine::field(p, "close_count"), 0) + 1);
    write_params(s);
  }
}

json build_record(const State& s, const json& event) {
  const json& p = s.params;
  json rec = json::object();
  auto put = [&rec](const char* key, const json& v) {
    if (!engine::is_absent(v)) rec[key] = v;
  };
  put("v", engine::field(p, "app_ver"));
  rec["t"] = now_seconds();
  put("c", engine::field(p, "cur_level"));
  put("m", engine::field(p, "max_level"));
  rec["o"] = number_json(number_or(engine::field(p, "open_count"), 0));
  auto installed = engine::to_number(engine::field(p, "install_seconds"));
  rec["p"] = installed ? number_json(static_cast<double>(now_seconds()) - *installed) : json(0);
  rec["e"] = engine::field(event, "event_name");
  for (const char* k : kValueKeys) put(k, engine::field(event, k));
  return rec;
}

std::string record_digest(const json& base, const json& rec) {
  // Joins aid, did and st with the record's values, without separators, and hashes the text: aid
  // "7", did "ab", st 1 and v "1.5" start it as "7ab11.5". Changing the order of the keys changes
  // each digest. The uploader finds the records to remove by this digest.
  std::string text;
  for (const char* k : {"aid", "did", "st"})
    if (!engine::is_absent(engine::field(base, k))) text += text_of(base[k]);
  for (const char* k : kRecordKeys)
    if (rec.contains(k)) text += text_of(rec[k]);
  return engine::digest::md5_hex(text);
}

// The fields the outside plugin and the attribution service get: the parameters' four, then the
// event's values under their readable names (or under their own keys when the event has no entry).
json extension_fields(const State& s, const json& event) {
  const json& p = s.params;
  json out = {{"utc_sec", now_seconds()}};
  for (const char* k : {"app_ver", "cur_level", "max_level"})
    if (!engine::is_absent(engine::field(p, k))) out[k] = p[k];
  const std::string name = text_of(engine::field(event, "event_name"));
  const json& entry = engine::field(s.params_trans, name);
  if (entry.is_object()) {
    for (auto& [key, readable] : entry.items())
      if (!engine::is_absent(engine::field(event, key))) out[text_of(readable)] = event[key];
  } else {
    for (auto& [key, v] : event.items())
      if (key != "event_name") out[key] = v;
  }
  return out;
}

void send_extensions(State& s, const json& event, const json& rec) {
  json fields = extension_fields(s, event);
  const std::string name = text_of(rec["e"]);
  mod_log_event_flurry::log_event(name, fields);
  if (name != "level_end") return;
  json adjust = fields;
  adjust["name"] = "level_end";
  mod_tkext::te_adjust_track_event(adjust);
  // Every clear, not only the first: the social event is named for first completions but is
  // sent from here for each one.
  if (number_or(engine::field(event, "v1"), -1) == 1)
    mod_tkext::fb_event_level_completeFT(engine::field(s.params, "cur_level"));
}

// Absent values are left out, so callers can pass an optional argument straight through and the
// record simply lacks that key.
json event_of(const char* name, std::initializer_list<std::pair<const char*, json>> values) {
  json e = {{"event_name", name}};
  for (auto& [k, v] : values)
    if (!engine::is_absent(v)) e[k] = v;
  return e;
}

std::string scene_part() {
  return last_part(current_scene_name());
}

// The parameters as JSON text, stored once more as a JSON string by the saved-file writer.
// Within a write group (a frame, the start-up) the parameters are written once, when it ends;
// the backup flag is set after each write.
void write_params(State& s) {
  if (!s.loaded || s.unreadable) return;  // the file has not been read: keep what it holds
  engine::Runtime& r = rt();
  auto path = r.files().path_for(kParamsFile, engine::Folder::Documents);
  if (!path) return;
  // The state outlives its deferred write: its teardown runs it.
  engine::Files::write_or_defer(*path, [state_ptr = &s] {
    State& state = *state_ptr;
    // The text is made when the write runs, not when it is asked for, so later changes in the same
    // group are included. dump gives the JSON text, and json(...) around it makes the single
    // string that read_params expects. The replace handler substitutes invalid UTF-8, where the
    // default one would throw.
    bool ok =
        mod_utils::write_file_jsnobj(kParamsFile, engine::Folder::Documents,
                                     json(state.params.dump(-1, ' ', false, json::error_handler_t::replace)));
    engine::Runtime& runtime = rt();
    if (auto p = runtime.files().path_for(kParamsFile, engine::Folder::Documents))
      runtime.files().set_backup(*p, false);
    return ok;
  });
}

json read_params() {
  State& s = st();
  // Undoes two layers: the file holds one JSON string, and its text is parsed again into the
  // table. Anything but a string that holds an object gives null, and init then uses its starting
  // values. An unreadable file also sets the flag that stops writes for this run.
  json stored = mod_utils::read_file_jsnobj(kParamsFile, engine::Folder::Documents, &s.unreadable);
  if (s.unreadable)
    log::error("mgr_gta: " + std::string(kParamsFile) +
               " is there but cannot be read; it is left alone for this run");
  if (!stored.is_string()) return json();
  json table = engine::parse_json(stored.get<std::string>()).value_or(json());
  return table.is_object() ? table : json();
}

std::string first_two(const std::string& text) {
  return text.substr(0, std::min<size_t>(2, text.size()));
}

std::string sys_ver() {
  const engine::DeviceProfile& d = rt().profile();
  return d.platform + " " + d.platform_version;
}

// "YYYY-M-D" of the current UTC day, without leading zeros.
std::string utc_day_text() {
  engine::Date d = engine::utc_date(now_seconds());
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

void set_device_facts(json& p) {
  const engine::DeviceProfile& d = rt().profile();
  const bool apple_model =
      d.model.rfind("iPad", 0) == 0 || d.model.rfind("iPhone", 0) == 0 || d.model.rfind("iPod touch", 0) == 0;
  const std::string client = apple_model || d.is_ios() ? "iOS" : "Android";
  p["sys_ver"] = sys_ver();
  p["client"] = client;
  p["model"] = client == "iOS" ? d.architecture : d.model;
  // 0 remains for an iOS device whose model has none of the three prefixes. Other devices go by
  // size, and an unknown size counts as 0: 5.0 by 2.8 inches gives 1, 7.5 by 4.7 gives 2.
  int device_class = 0;
  if (client == "iOS") {
    if (d.model.rfind("iPhone", 0) == 0) device_class = 1;
    if (d.model.rfind("iPad", 0) == 0) device_class = 2;
    if (d.model.rfind("iPod touch", 0) == 0) device_class = 4;
  } else {
    const bool large = d.inches_width.value_or(0) > 5 || d.inches_height.value_or(0) > 5;
    device_class = large ? 2 : 1;
  }
  p["device_class"] = device_class;
}

void on_system_event(const engine::SystemEvent& e) {
  mod_utils::safe_call("mgr_gta.system", nullptr, [&] {
    if (e.type == "applicationResume") {
      State& s = st();
      // The new span starts at the resume, so time spent in the background is not part of the next
      // close.
      s.params["curr_time_session_start"] = now_seconds();
      write_params(s);
      trackevent_open(1);
    } else if (e.type == "applicationSuspend") {
      trackevent_close();
    }
  });
}

// Every 10 s: a close and a new play span just before the target minute ends (23:59 UTC, or
// the minute after the console's "tclose").
void day_end_check() {
  State& s = st();
  engine::Date now = engine::utc_date(now_seconds());
  const bool moved = engine::truthy(mod_data::get("sys", "tclose"));
  if (moved) {
    // The request is cleared as it is taken, so it moves the target once. The target is the next
    // minute with its carry: at 10:29 it becomes 10:30, at 23:59 it becomes 0:00.
    mod_data::set("sys", "tclose", false);
    s.close_hour = now.hour;
    s.close_minute = now.minute + 1;
    if (s.close_minute == 60) {
      s.close_minute = 0;
      s.close_hour = (s.close_hour + 1) % 24;
    }
  }
  // The window is as wide as the timer's period, so with ticks 10 s apart one falls inside: ticks
  // at seconds 3, 13 and so on hit it at 53, and the next one is past it.
  if (now.hour == s.close_hour && now.minute == s.close_minute && now.second >= 49 && now.second <= 58) {
    // The close comes first because it reads the old start and total. A span of 600 s on a total
    // of 1200 is reported as 600 and 1800; only then do the start move to now and the total to 0.
    trackevent_close();
    s.params["curr_time_session_start"] = now_seconds();
    s.params["curr_time_session_total"] = 0;
    write_params(s);
    // Unless another request has come in, the target returns to 23:59, so a moved day end serves
    // for one close.
    if (!engine::truthy(mod_data::get("sys", "tclose"))) {
      mod_data::set("sys", "tclose", nullptr);
      s.close_hour = 23;
      s.close_minute = 59;
    }
  }
}

json base64_fields() {
  const State& s = st();
  const json& p = s.params;
  json out = get_base_params();
  out["v"] = engine::field(p, "app_ver");
  out["c"] = engine::field(p, "cur_level");
  out["m"] = engine::field(p, "max_level");
  out["o"] = get_open_count();
  auto installed = engine::to_number(engine::field(p, "install_seconds"));
  out["p"] = installed ? number_json(static_cast<double>(now_seconds()) - *installed) : json(0);
  out["in"] = trackevent_get_event_from();
  return out;
}

}  // namespace

void init(const json& init_params) {
  State& s = st();
  // The uploader goes first because its init replaces the list in memory with the file's records;
  // an event queued before that would drop out of the list.
  gta_uploader::init();
  if (s.params_trans.empty()) s.params_trans = kDescTable;
  mod_log_event_flurry::init();

  // What was raised in memory before init (migration unlocks) is kept over what was saved.
  const json raised = engine::field(s.params, "max_level");
  // raised is a copy, so emptying params does not lose it. loaded has to be set before the
  // set_info calls, since write_params does nothing until then; an unreadable file still blocks
  // writes through its own flag.
  s.params = json::object();
  s.loaded = true;
  json saved = read_params();
  if (saved.is_object())
    set_info(saved);
  else
    set_info({{"max_level", 1}, {"cur_level", 1}, {"coins", 0}, {"items", json::object()}});
  // Only a higher level wins: saved 12 and raised 15 give 15, while saved 20 stays 20. init_params
  // come after this and replace saved values of the same name.
  if (!engine::is_absent(raised)) trackevent_set_max_level(raised);
  set_info(init_params);

  json& p = s.params;
  engine::Runtime& r = rt();
  p["country"] = r.profile().locale_country;
  p["cur_level"] = current_levelid();
  p["max_level"] = trackevent_get_max_level();
  p["v"] = mod_appinfo::get_appinfo("ver");
  // The saved app_ver is the version of the last run. None means an install and a different one an
  // update: with 1.4 saved and 1.5 running, app_last_ver becomes 1.4. It has to be copied before
  // app_ver is overwritten. An equal version sends no install event.
  if (engine::is_absent(engine::field(p, "app_ver"))) {
    p["app_last_ver"] = 0;
    p["app_ver"] = p["v"];
    s.install_state = "install";
  } else if (p["app_ver"] != p["v"]) {
    p["app_last_ver"] = p["app_ver"];
    p["app_ver"] = p["v"];
    s.install_state = "update";
  } else {
    s.install_state = "";
  }
  if (auto target = mod_utils::get_target_type()) p["st"] = *target;
  set_device_facts(p);
  std::string did = mod_utils::get_device_id();
  did.erase(std::remove(did.begin(), did.end(), '-'), did.end());
  p["did"] = did;
  p["aid"] = mod_appinfo::get_appinfo("aid");
  write_params(s);
  s.debug_file = r.files().path_for("debug_track_event_gta.log", engine::Folder::Documents).value_or("");
  // Short codes that ad_code looks up for the names of ad events. They are set at each init, so
  // they replace what the file held.
  p["ad"] = {
      {"ad_provider",
       {{"chartboost", "cb"}, {"vungle", "vg"}, {"applovin", "al"}, {"adcolony", "ac"}, {"admob", "am"}}},
      {"ad_type", {{"screen", "s"}, {"banner", "b"}}}};

  p["curr_time_session_start"] = now_seconds();
  write_params(s);
  // The install goes before the open. With no saved counts it sets install_seconds and is recorded
  // with open count 0; the open that follows raises the count to 1.
  if (s.install_state == "install") trackevent_install(0);
  if (s.install_state == "update") trackevent_install(1);
  trackevent_open(0);

  // The stored ids keep a second init from adding another listener or timer, which would send each
  // close twice.
  if (!s.system_listener) s.system_listener = r.add_system_listener(on_system_event);
  if (!s.day_end_timer)
    s.day_end_timer = engine::timer::performWithDelay(
        10000,
        [](const engine::TimerEvent&) {
          mod_utils::safe_call("mgr_gta.day_end", nullptr, [] { day_end_check(); });
        },
        0);
}

void set_info(const json& info) {
  if (!info.is_object()) return;
  State& s = st();
  json& p = s.params;
  for (auto& [k, v] : info.items()) {
    // Items are merged one by one, while other keys are replaced whole. With a 3 and b 1 in stock,
    // passing only a 5 leaves a 5 and b 1, so callers need to pass just the item that changed.
    if (k == "items" && v.is_object()) {
      if (!p["items"].is_object()) p["items"] = json::object();
      for (auto& [ik, iv] : v.items()) p["items"][ik] = iv;
    } else {
      p[k] = v;
    }
  }
  write_params(s);
}

void trackevent_set_max_level(const json& level_id) {
  // An id that is not a number is ignored, and the level is never lowered. Only memory changes
  // here, so this works before init, which carries over a level raised that way.
  auto id = engine::to_number(level_id);
  if (!id) return;
  json& params = st().params;
  auto current = engine::to_number(engine::field(params, "max_level"));
  if (!current || *current < *id) params["max_level"] = level_id;
}

json trackevent_get_max_level() {
  const json& max = engine::field(st().params, "max_level");
  if (!engine::is_absent(max)) return max;
  // Without a stored value the search runs from the last level down to the first open one: of 5
  // levels with 4 and 5 locked, the answer is 3. If none is open, the current level is used.
  for (int id = total_level_count(); id >= 1; --id)
    if (!level_locked(id)) return id;
  return current_levelid();
}

int trackevent_get_cur_level() {
  return current_levelid();
}

void reserve_use_items() {
  st().reserve_items = true;
}

// More than a getter: it returns the seconds of the running span and also adds them to the saved
// total of the day. The start stays in place, so call it once per span: with a total of 100 and a
// start 50 s ago it stores 150, and a second call would add the span again. Without a start it
// returns 0 and changes nothing.
double get_curr_play_seconds() {
  State& s = st();
  auto start = engine::to_number(engine::field(s.params, "curr_time_session_start"));
  if (!start) return 0;
  const double secs = static_cast<double>(now_seconds()) - *start;
  s.params["curr_time_session_total"] = number_json(get_today_play_seconds() + secs);
  write_params(s);
  return secs;
}

double get_today_play_seconds() {
  return number_or(engine::field(st().params, "curr_time_session_total"), 0);
}

std::string get_timezone() {
  const int offset = rt().clock().utc_offset_minutes();
  // The sign is taken off first, since / and % on a negative offset would give negative parts. 330
  // minutes become "+0530 / GMT+5:30", -480 become "-0800 / GMT-8", and 0 becomes "+0000 / UTC".
  const int a = offset < 0 ? -offset : offset;
  char num[16];
  std::snprintf(num, sizeof num, "%c%02d%02d", offset < 0 ? '-' : '+', a / 60, a % 60);
  std::string zone = "UTC";
  if (offset != 0) {
    zone = std::string("GMT") + (offset < 0 ? "-" : "+") + std::to_string(a / 60);
    if (a % 60) zone += ":" + std::to_string(a % 60);
  }
  return std::string(num) + " / " + zone;
}

std::string get_base64_params() {
  return engine::digest::base64_encode(base64_fields().dump());
}

std::string get_base64_params_for_support() {
  json out = base64_fields();
  const engine::DeviceProfile& d = rt().profile();
  out["dv"] = d.device_name;
  out["dm"] = d.architecture;
  out["dc"] = mod_utils::get_device_type();
  out["im"] = get_items();
  out["cn"] = number_json(get_coins());
  return engine::digest::base64_encode(out.dump());
}

double get_open_count() {
  return number_or(engine::field(st().params, "open_count"), 0);
}
double get_close_count() {
  return number_or(engine::field(st().params, "close_count"), 0);
}
double get_install_count() {
  return number_or(engine::field(st().params, "install_count"), 0);
}

void trackevent_coin_use(double count) {
  set_info({{"coins", number_json(get_coins() - count)}});
}

std::string get_addr() {
  // Connecting a datagram socket sends nothing: it only picks the local end of the route.
  return engine::datagram_local_address(kLocalNetworkProbeHost, kLocalNetworkProbePort);
}

void init_track_event_extension() {
  mod_log_event_flurry::init();
}

const std::string& install_state() {
  return st().install_state;
}

// These values go out with the batches, and aid, did and st also enter each record's digest. The
// uploader settles on a set only when none of its values is "" or 0; until then the set of the
// next event replaces it.
json get_base_params() {
  const json& p = st().params;
  auto val = [&p](const char* k, const json& fallback) { return or_default(engine::field(p, k), fallback); };
  return {{"aid", val("aid", "")},
          {"did", val("did", "")},
          {"st", val("st", 0)},
          {"tt", (syscfg::simulator() || syscfg::debug_on()) ? 1 : 0},
          {"it", val("install_seconds", now_seconds())},
          {"ct", val("country", "")},
          {"sc", val("adjust_type", "")},
          {"dml", val("model", "")},
          {"dcl", val("device_class", 0)},
          {"uuid", mod_utils::get_device_id(true)}};
}

std::string get_items() {
  std::string out;
  const json& items = engine::field(st().params, "items");
  if (items.is_object())
    for (auto& [k, v] : items.items()) out += (out.empty() ? "" : ",") + k + "." + text_of(v);
  return out;
}

double get_coins() {
  return number_or(engine::field(st().params, "coins"), 0);
}

std::string get_items_used() {
  std::string out;
  for (auto& [k, v] : st().items_used.items()) out += (out.empty() ? "" : ",") + k + "." + text_of(v);
  return out;
}

// Builds the origin from the last parts of the names: scene "game.main", popup "ui.shop" and
// button "buy" give "main.shop.buy", or "main.buy" with no popup open. The former origin moves to
// event_from_old, and the getter joins both as new@old. A release without a target id changes
// neither.
void trackevent_set_event_from(const mgr_tui::TuiEvent& event) {
  std::string id = event.target_id();
  if (id.empty()) return;
  State& s = st();
  std::string origin = scene_part();
  if (auto popup = mgr_popup::getCurrentPopSceneName()) origin += "." + last_part(*popup);
  origin += "." + id;
  s.event_from_old = std::move(s.event_from);
  s.event_from = std::move(origin);
}

std::string trackevent_get_event_from() {
  const State& s = st();
  return s.event_from_old.empty() ? s.event_from : s.event_from + "@" + s.event_from_old;
}

json trackevent_get_desc_table(const std::string& event_name) {
  State& s = st();
  if (s.params_trans.empty()) s.params_trans = kDescTable;
  return engine::field(s.params_trans, event_name);
}

void trackevent_set_desc_table(const std::string& event_name, const json& entry) {
  State& s = st();
  // The built-in names go in first: a new entry would make the table non-empty, and they would
  // then never be copied. An entry that is already there is kept, so this call can only fill a
  // gap.
  if (s.params_trans.empty()) s.params_trans = kDescTable;
  if (engine::is_absent(engine::field(s.params_trans, event_name))) s.params_trans[event_name] = entry;
}

void trackevent(json event) {
  State& s = st();
  if (s.params_trans.empty()) s.params_trans = kDescTable;
  // The order matters. The counter rules run first, so the record and the base parameters see the
  // new counts and install time. The digest is taken from the finished record before "s" is added,
  // and the uploader needs "s" to tell records apart.
  apply_counter_rules(s, event);
  json rec = build_record(s, event);
  json base = get_base_params();
  rec["s"] = record_digest(base, rec);
  gta_uploader::upload_event(base, rec);
  // Debug and simulator runs still queue the record but keep it from the extension services. Only
  // debug mode logs the event and appends it to the debug file.
  if (!syscfg::debug_on() && !syscfg::simulator()) send_extensions(s, event, rec);
  if (syscfg::debug_on()) {
    log::debug("trackevent", rec, event);
    if (!s.debug_file.empty())
      engine::Files::append(s.debug_file, mod_utils::array_to_urlvaluepair(rec) + "\r\n");
  }
}

// ---------------------------------------------------------------- events

void trackevent_level_begin(const json& difficulty, const json& answer, const json& flag, const json& tour) {
  State& s = st();
  int level = current_levelid();
  // A tour level gets a negative id, so tour level 12 counts under "levelid_-12", apart from the
  // normal level 12. cur_level is set before the event because the counter rules and the record
  // read it from the parameters.
  if (!engine::is_absent(tour)) level = -level;
  s.params["cur_level"] = level;
  set_info({{"max_level", or_default(trackevent_get_max_level(), level)}});  // writes
  // Read before trackevent raises it, so v4 is the number of earlier plays: the first play sends
  // 0, and num_played is 1 afterwards.
  const json& counts = engine::field(s.params, "levelid_" + std::to_string(level));
  trackevent(event_of("level_begin", {{"v1", get_items()},
                                      {"v2", number_json(get_coins())},
                                      {"v3", or_default(difficulty, 0)},
                                      {"v4", number_json(number_or(engine::field(counts, "num_played"), 0))},
                                      {"v5", answer.is_string() ? answer : json("")},
                                      {"v6", engine::is_absent(flag) ? 0 : 1}}));
}

void trackevent_level_end(const json& result, const json& difficulty, const json& tries, const json& score,
                          const json& tour) {
  State& s = st();
  int level = current_levelid();
  // Pass tour as in the matching level_begin: the counts sent here are found by this sign, while
  // the counter rules use the stored cur_level. v4 and v5 leave out the present result, so a first
  // success is sent with v4 0 and then counted.
  if (!engine::is_absent(tour)) level = -level;
  const json& counts = engine::field(s.params, "levelid_" + std::to_string(level));
  trackevent(event_of("level_end", {{"v1", or_default(result, 0)},
                                    {"v2", get_items_used()},
                                    {"v3", or_default(difficulty, 0)},
                                    {"v4", number_json(number_or(engine::field(counts, "num_succ"), 0))},
                                    {"v5", number_json(number_or(engine::field(counts, "num_fail"), 0))},
                                    {"v7", or_default(tries, 0)},
                                    {"v8", or_default(score, 0)}}));
}

void trackevent_install(const json& is_update) {
  const json& p = st().params;
  const engine::DeviceProfile& d = rt().profile();
  const bool update = number_or(is_update, 0) == 1;
  trackevent(event_of("install", {{"v1", update ? 1 : 0},
                                  {"v2", engine::field(p, "model")},
                                  {"v3", sys_ver()},
                                  {"v4", first_two(d.locale_language)},
                                  {"v5", get_timezone()},
                                  {"v6", update ? engine::field(p, "app_last_ver") : json()},
                                  {"v7", d.locale_country}}));
}

void trackevent_open(const json& resume) {
  State& s = st();
  json& p = s.params;
  const std::string today = utc_day_text();
  // Counts opens per UTC day: the third open of a day makes 3, and the first of another day starts
  // again at 1. A resume counts as well, since on_system_event calls this function with 1.
  if (engine::field(p, "last_open_date") == today &&
      !engine::is_absent(engine::field(p, "open_count_today"))) {
    p["open_count_today"] = number_json(number_or(p["open_count_today"], 0) + 1);
  } else {
    p["last_open_date"] = today;
    p["open_count_today"] = 1;
  }
  write_params(s);
  trackevent(event_of("open", {{"v1", get_items()},
                               {"v2", number_json(get_coins())},
                               {"v3", number_or(resume, 0) == 1 ? 1 : 0},
                               {"v4", p["open_count_today"]}}));
}

void trackevent_close() {
  const engine::DeviceProfile& d = rt().profile();
  // This call has to come before get_today_play_seconds, because it adds the span to the total
  // that v4 reports.
  const double span = get_curr_play_seconds();
  trackevent(event_of("close", {{"v1", get_items()},
                                {"v2", number_json(get_coins())},
                                {"v3", number_json(span)},
                                {"v4", number_json(get_today_play_seconds())},
                                {"v5", trackevent_get_event_from()},
                                {"v6", sys_ver()},
                                {"v7", first_two(d.locale_language)},
                                {"v8", get_timezone()}}));
}

void trackevent_screen_enter() {
  trackevent(event_of("screen_enter",
                      {{"v1", last_part(current_scene_name())}, {"v2", last_part(previous_scene_name())}}));
}

void trackevent_start_click(const json& button_name) {
  trackevent(event_of("start_click", {{"v1", button_name}}));
}

void trackevent_stage_begin(const json& stage_id) {
  trackevent(
      event_of("stage_begin", {{"v1", stage_id}, {"v2", get_items()}, {"v3", number_json(get_coins())}}));
}

void trackevent_stage_end(const json& stage_id) {
  json& entry = st().params["stageid_" + text_of(stage_id)];
  if (!entry.is_object()) entry = json::object();
  // The event is sent only for the first pass of a stage; later passes raise num_pass and return.
  if (!engine::is_absent(engine::field(entry, "num_pass"))) {
    entry["num_pass"] = number_json(number_or(entry["num_pass"], 0) + 1);
    return;
  }
  entry["num_pass"] = 1;
  write_params(st());
  trackevent(
      event_of("stage_end", {{"v1", stage_id}, {"v2", get_items()}, {"v3", number_json(get_coins())}}));
}

void trackevent_item_got(const json& item, const json& count, const json& method) {
  // A missing count or method is sent as 1. The counter rules in trackevent add the item to the
  // stock, so a caller that also added it would count it twice.
  trackevent(event_of("item_got", {{"v1", item},
                                   {"v2", or_default(count, 1)},
                                   {"v3", or_default(method, 1)},
                                   {"v4", trackevent_get_event_from()}}));
}

void trackevent_item_use(const json& item, const json& count) {
  // v3 enters the digest, so two equal uses within one second still get different digests when
  // their milliseconds differ; the record's own time has whole seconds only.
  trackevent(
      event_of("item_use", {{"v1", item}, {"v2", or_default(count, 1)}, {"v3", number_json(rt().now_ms())}}));
}

void trackevent_share(const json& service) {
  trackevent(event_of("share", {{"v1", service}, {"v2", trackevent_get_event_from()}}));
}

void trackevent_adjust(const json& name) {
  json& p = st().params;
  // The same name again sends nothing. A new name is stored before the event, so this event's base
  // parameters already carry it as "sc".
  if (engine::field(p, "adjust_type") == name) return;
  p["adjust_type"] = name;
  write_params(st());
  trackevent(event_of("adjust", {{"v1", name}}));
}

void trackevent_set(const json& id) {
  trackevent(event_of("set", {{"v1", id}}));
}
void trackevent_set_enter() {
  trackevent_set("enter");
}
void trackevent_set_exit() {
  trackevent_set("exit");
}
void trackevent_set_music_on() {
  trackevent_set("music_on");
}
void trackevent_set_music_off() {
  trackevent_set("music_off");
}
void trackevent_set_sound_on() {
  trackevent_set("sound_on");
}
// The collector has always received this id spelt so; reports are keyed on it.
void trackevent_set_sound_off() {
  trackevent_set("soundo_off");
}
void trackevent_set_notifications_on() {
  trackevent_set("notifications_on");
}
void trackevent_set_notifications_off() {
  trackevent_set("notifications_off");
}
void trackevent_set_restart() {
  trackevent_set("restart");
}

namespace {

// The code of the first map key that the lower-cased argument contains; "" for none.
std::string ad_code(const char* map, const json& arg) {
  if (!arg.is_string()) return "";
  // The argument and the map keys are both lower-cased, so "AdMob" contains admob and gives "am",
  // and "FullScreen" contains screen and gives "s".
  std::string text = lower(arg.get<std::string>());
  const json& codes = engine::field(engine::field(st().params, "ad"), map);
  if (!codes.is_object()) return "";
  for (auto& [k, v] : codes.items())
    if (text.find(lower(k)) != std::string::npos) return text_of(v);
  return "";
}

void ad_event(const std::string& base, const json& ad_type, const json& provider) {
  std::string type = ad_code("ad_type", ad_type);
  // Without a known type the event keeps its plain name and raw values. Otherwise the codes go
  // into the name and no values are sent: screen with admob gives "ad_view_s_am", and banner with
  // an unknown provider gives "ad_view_b".
  if (type.empty()) {
    trackevent(event_of(base.c_str(), {{"v1", ad_type}, {"v2", provider}}));
    return;
  }
  std::string name = base + "_" + type;
  std::string prov = ad_code("ad_provider", provider);
  if (!prov.empty()) name += "_" + prov;
  trackevent({{"event_name", name}});
}

void origin_event(const char* name) {
  trackevent(event_of(name, {{"v1", trackevent_get_event_from()}}));
}

}  // namespace

void trackevent_ad_view(const json& ad_type, const json& provider) {
  ad_event("ad_view", ad_type, provider);
}
void trackevent_ad_click(const json& ad_type, const json& provider) {
  ad_event("ad_click", ad_type, provider);
}
void trackevent_more_show() {
  origin_event("more_show");
}
void trackevent_more_click() {
  origin_event("more_click");
}
void trackevent_rate_view() {
  origin_event("rate_view");
}

void trackevent_rate_click(const json& button_id) {
  // Without a button id there is no click to report, so no event is sent.
  if (engine::is_absent(button_id)) return;
  trackevent(event_of("rate_click", {{"v1", trackevent_get_event_from()}, {"v2", button_id}}));
}

void trackevent_task_show() {
  origin_event("task_show");
}

void trackevent_task_click(const json& answer) {
  trackevent(event_of("task_click", {{"v1", trackevent_get_event_from()}, {"v2", answer}}));
}

void trackevent_task_install_click(const json& app_name) {
  trackevent(event_of("task_install_click", {{"v1", trackevent_get_event_from()}, {"v2", app_name}}));
}

void trackevent_task_rate_click() {
  origin_event("task_rate_click");
}
void trackevent_task_videoad_click() {
  origin_event("task_videoad_click");
}
void trackevent_task_sharefb_click() {
  origin_event("task_sharefb_click");
}
void trackevent_fb_conn_begin() {
  // The table entry of this event is an empty object, so the origin is in the queued record but
  // not in the extension fields.
  origin_event("fb_conn_begin");
}

void trackevent_fb_conn_end(const json& result, const json& social_id, const json& friends) {
  // A result of 0, or one that gives no number, is sent without the id and the friends; an absent
  // result is sent as 0.
  if (number_or(result, 0) == 0) {
    trackevent(event_of("fb_conn_end", {{"v1", or_default(result, 0)}}));
    return;
  }
  trackevent(event_of("fb_conn_end", {{"v1", result}, {"v2", social_id}, {"v3", friends}}));
}

void trackevent_fb_conn_end_fail() {
  trackevent_fb_conn_end(0);
}
void trackevent_fb_conn_end_succ(const json& social_id, const json& friends) {
  trackevent_fb_conn_end(1, social_id, friends);
}

void trackevent_fb_invite() {
  // The four events from here to fb_disconnect have no entry in kDescTable, so the extension
  // services get their origin under the plain key v1.
  origin_event("fb_invite");
}
void trackevent_fb_ask() {
  origin_event("fb_ask");
}
void trackevent_fb_send() {
  origin_event("fb_send");
}
void trackevent_fb_disconnect() {
  origin_event("fb_disconnect");
}
void trackevent_qu_begin() {
  origin_event("qu_begin");
}

void trackevent_qu_item_cmpl(const json& question, const json& answer) {
  trackevent(event_of("qu_item", {{"v1", trackevent_get_event_from()}, {"v2", question}, {"v3", answer}}));
}

void trackevent_qu_cmpl(const json& completed, const json& button, const json& answers) {
  trackevent(
      event_of("qu_complete",
               {{"v1", trackevent_get_event_from()}, {"v2", completed}, {"v3", button}, {"v4", answers}}));
}

void trackevent_redeem(const json& code, const json& result) {
  trackevent(event_of("redeem", {{"v1", trackevent_get_event_from()}, {"v2", code}, {"v3", result}}));
}

void trackevent_support_show() {
  origin_event("support_view");
}
void trackevent_support_close() {
  origin_event("support_close");
}

Hooks& hooks() {
  // A function-local static is built on first use, so the hooks can be filled even during static
  // initialization, when a global in this file might not exist yet.
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mgr_gta
