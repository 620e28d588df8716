/*
 * Turns a quick burst of touches on one armed object into a text prompt and acts on what is typed
 * there. Arming attaches on_touch, which counts begun touches within a time window and opens the
 * prompt; the prompt's OK callback lower-cases the text and hands it to inputCallback. That tries
 * the command table, confirms a match with an alert and announces the text whether or not it
 * matched. The counters, the window's start and the armed listener share one module state, so they
 * last from one touch to the next.
 */
#include "tiltmoss/mod_backdoor.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "engine/alert.h"
#include "engine/fps_meter.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/ui/mod_input_prompt.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_backdoor {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_backdoor";
  int interval_time = 10;
  int total_should_nums = 30;
  // Begun touches needed since the last release before one counts towards the burst. At 1 each
  // begun touch counts; a higher value would ask for several fingers down together.
  int total_touch_nums = 1;
  int touch_nums = 0;
  int nums = 0;
  int64_t start_time = 0;
  // Weak, so that arming does not keep the object alive; once it is destroyed, lock gives null and
  // there is no listener left to remove.
  std::weak_ptr<engine::DisplayObject> target;
  engine::ListenerToken token = 0;

  ~State() override {
    // on_touch reaches the state through st(), so the listener is detached when the state goes.
    if (auto obj = target.lock()) obj->remove_listener(token);
  }
};

State& st() {
  return tk_require<State>();
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

void sys_set(const std::string& key, const json& value) {
  mod_data::set("sys", key, value);
}

void alert(const std::string& title, const std::string& message) {
  engine::native::showAlert(title, message, {"OK"});
}

bool begins(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 can match only at the front, so the rest of the text is
  // not scanned.
  return text.rfind(prefix, 0) == 0;
}
bool is_digit(char c) {
  // isdigit is undefined for negative values, which a plain char can hold for the bytes of
  // non-ASCII text; hence the cast.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The text from 1-based byte position `from` on ("" when the text is shorter).
std::string from_byte(const std::string& text, size_t from) {
  // from must be at least 1, since 0 would wrap round in the subtraction and make substr throw.
  // from_byte("rvsortab", 7) gives "ab"; "rvsort" alone is one byte too short and gives "".
  return text.size() >= from ? text.substr(from - 1) : "";
}

// "level" and a digit at the front, or one or more digits right before a closing "level".
bool is_level_switch(const std::string& text) {
  // "level12" passes here and "12level" passes the test below; "level" alone and "levels" fail
  // both.
  if (begins(text, "level") && text.size() > 5 && is_digit(text[5])) return true;
  const std::string tail = "level";
  if (text.size() <= tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return is_digit(text[text.size() - tail.size() - 1]);
}

std::string first_digits(const std::string& text) {
  // Takes only the first unbroken run, so "level12" gives "12". Without a digit both iterators
  // stand at the end and the result is empty.
  auto b = std::find_if(text.begin(), text.end(), is_digit);
  auto e = std::find_if_not(b, text.end(), is_digit);
  return std::string(b, e);
}

std::string value_text(const json& v) {
  if (engine::is_absent(v)) return "";
  // dump would put quotes round a string, so strings are taken as they are.
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// The five network ids, one "key:value" line each.
std::string ad_id_lines(const std::function<json(const std::string&)>& get) {
  std::string out;
  for (const char* key :
       {"ad_admob_id", "ad_admob_int_id", "ad_chartboost_id", "ad_colony_id", "ad_vungle_id"}) {
    if (!out.empty()) out += "\n";
    out += std::string(key) + ":" + value_text(get(key));
  }
  return out;
}

// Reads the ids straight from the parameter file of the current target, while "adid" asks
// mod_appinfo for them. A missing file is reported by its path in the same alert.
void show_default_ad_ids() {
  const std::string path = "tiltmoss_app/dat/appparams_" + mod_utils::get_target() + ".jsn";
  std::string message;
  if (mod_utils::file_exists(path)) {
    json file = mod_utils::read_file_jsnobj(path);
    message = ad_id_lines([&](const std::string& k) { return engine::field(file, k); });
  } else {
    message = path + " not exists";
  }
  alert("defaultadid show", message);
}

void show_prompt() {
  mod_log_event::log_event("Backdoor");
  mod_input_prompt::Callbacks callbacks;
  callbacks.onOk = [](const std::string& text) {
    // The table's names are lower case and compared exactly, and inputCallback does not change
    // case itself, so the folding has to happen here.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    inputCallback(lower);
  };
  mod_input_prompt::show(json{{"isModal", true},
                              {"bgalpha", 0},
                              {"params", {{"title", "Backdoor"}, {"msg", "Enter text in the input box"}}}},
                         callbacks);
}

bool on_touch(const engine::TouchEvent& e) {
  State& s = st();
  if (e.phase == "began") {
    ++s.touch_nums;
    if (s.touch_nums >= s.total_touch_nums) {
      ++s.nums;
      const int64_t now = now_seconds();
      // The window is shorter than interval_time: armed at second 0, a 30th touch at second 9
      // opens the prompt, but one at second 10 restarts the count.
      if (now - s.start_time < s.interval_time) {
        if (s.nums == s.total_should_nums) {
          show_prompt();
          // The next prompt needs a whole new burst, counted from this moment.
          s.nums = 0;
          s.touch_nums = 0;
          s.start_time = now;
        }
      } else {
        // The window has run out: this touch starts a fresh one and does not count.
        s.nums = 0;
        s.touch_nums = 0;
        s.start_time = now;
      }
    }
  } else if (e.phase == "cancelled" || e.phase == "ended") {
    s.touch_nums = 0;
  }
  return true;
}

// One console command: which texts it takes and what it does with the text.
struct Command {
  // Asked of the table's entries in turn until one accepts the text.
  std::function<bool(const std::string&)> matches;
  std::function<void(const std::string&)> run;
};

Command is(std::initializer_list<const char*> names, std::function<void()> fn) {
  // The array behind an initializer_list ends with the call, so the names are copied into strings
  // that the lambda owns. The whole text must equal a name: "debuggta 2" matches nothing.
  std::vector<std::string> list(names.begin(), names.end());
  return {[list](const std::string& t) { return std::find(list.begin(), list.end(), t) != list.end(); },
          [fn](const std::string&) { fn(); }};
}

Command sets(const char* name, const char* key, json value) {
  // key is captured as a pointer, not copied, so it has to outlive the table, as string literals
  // do.
  return is({name}, [key, value] { sys_set(key, value); });
}

// A command that begins with one of the prefixes; run gets the text from byte `from` on.
Command starts(std::initializer_list<const char*> prefixes, size_t from,
               std::function<void(const std::string& rest)> fn) {
  // All prefixes of one entry share from, so they need equal lengths, and from is that length plus
  // one: "debuginterval_" has 14 bytes and uses 15, so "debuginterval_x" passes on "x".
  std::vector<std::string> list(prefixes.begin(), prefixes.end());
  return {[list](const std::string& t) {
            return std::any_of(list.begin(), list.end(), [&](const std::string& p) { return begins(t, p); });
          },
          [from, fn](const std::string& t) { fn(from_byte(t, from)); }};
}

// The commands in the order they are tried.
const std::vector<Command>& commands() {
  // Built once, on first use. The first match wins, so an entry hides later ones that take the
  // same text: "rvsort3level" goes to the level switch, not to "rvsort".
  static const std::vector<Command> table = {
      is({"debugon"}, [] { syscfg::set_debugmode(true); }),
      is({"debugoff"}, [] { syscfg::set_debugmode(false); }),
      sets("admobteston", "admobtesting", "on"),
      sets("admobtestoff", "admobtesting", nullptr),
      is({"debuggta", "debuggta 1"}, [] { sys_set("debuggta", "On"); }),
      sets("debuggta 0", "debuggta", "Off"),
      is({"uuid"}, [] { alert("uuid", mod_utils::get_device_id(true)); }),
      is({"fastback"}, [] {}),
      sets("tclose", "tclose", true),
      is({"did"},
         [] {
           // Shows the id without its dashes; "dedid" shows the same id with them.
           std::string id = mod_utils::get_device_id();
           std::erase(id, '-');
           alert("adid show", id);
         }),
      is({"dedid"}, [] { alert("dedid show", mod_utils::get_device_id()); }),
      sets("update", "updateshort", nullptr),
      sets("updateshort", "updateshort", 1),
      sets("rmvideoad", "u_vungle_mins", nullptr),
      sets("videoad", "u_vungle_mins", 1),
      sets("rmtestupdate", "_testupdateCID", nullptr),
      sets("testupdate", "_testupdateCID", 9999),
      sets("sublevel", "sublevel", true),
      sets("showlevel", "showlevel", true),
      sets("hidelevel", "showlevel", false),
      {is_level_switch, [](const std::string& t) { sys_set("levelswitch", first_digits(t)); }},
      is({"mixlevel"},
         [] {
           // Clears both level overrides together but leaves "showlevel" as it was set.
           sys_set("sublevel", nullptr);
           sys_set("levelswitch", nullptr);
         }),
      is({"fpsdebug"}, [] { engine::Runtime::current().service<engine::FpsMeter>().show(); }),
      starts({"debuginterval_", "debuginterval-"}, 15,
             [](const std::string& kind) { sys_set("debug_interval_" + kind, 60); }),
      starts({"rmdebuginterval_", "rmdebuginterval-"}, 17,
             [](const std::string& kind) { sys_set("debug_interval_" + kind, nullptr); }),
      starts({"debugnofirst_", "debugnofirst-"}, 14,
             [](const std::string& kind) { sys_set("debug_no_first_seconds_" + kind, 60); }),
      starts({"rmdebugnofirst_", "rmdebugnofirst-"}, 16,
             [](const std::string& kind) { sys_set("debug_no_first_seconds_" + kind, nullptr); }),
      is({"defaultadid"}, show_default_ad_ids),
      is({"adid"}, [] { alert("adid show", ad_id_lines(mod_appinfo::get_appparams)); }),
      is({"debugshare"}, mod_share::set_share_debug),
      starts({"rvsort"}, 7,
             [](const std::string& order) {
               mod_data::set("appparams", "video_sort", order);
               // The order is stored and also handed to the native extension at once.
               mod_tkext::ad_rewardedvideo_sort(order);
             }),
      starts({"rvinterval"}, 11,
             [](const std::string& v) { mod_data::set("appparams", "at_vungle_interval", v); }),
      starts({"showfbconnect"}, 14,
             [](const std::string& v) { mod_data::set("appparams", "fb_connect_button", v); }),
      is({"testrate"}, [] { mod_ads::set_test_rate(true); }),
  };
  return table;
}

// Runs the framework's command for text; false when there is none.
bool run_command(const std::string& text) {
  for (const Command& c : commands())
    if (c.matches(text)) {
      c.run(text);
      return true;
    }
  return false;
}

}  // namespace

void dbg_set_back_door_button(const engine::DisplayObjectPtr& obj) {
  // Returns before anything is reset, so the object armed earlier stays armed.
  if (!obj) return;
  State& s = st();
  s.touch_nums = 0;
  s.nums = 0;
  s.start_time = now_seconds();
  if (syscfg::is_simulator()) {
    s.total_touch_nums = 1;
    s.total_should_nums = 2;
  }
  // One listener on one object: arming twice must not count every touch twice.
  if (auto old = s.target.lock()) old->remove_listener(s.token);
  s.target = obj;
  s.token = obj->add_touch_listener(on_touch);
}

void inputCallback(const std::string& text) {
  mod_log_event::log_event("BackDoorCmd", json{{"cmd", text}});
  // Lowered before the lookup, so a text that matches no command also shortens later bursts.
  st().total_should_nums = 2;
  const bool matched = run_command(text);
  if (matched) alert(text, "success");
  // is_error means only that the table had no entry for the text; listeners may still know it.
  dispatch_tad(!matched, text);
}

void dispatch_tad(bool is_error, const std::string& text) {
  mod_utils::dispatch_event_to_all_scene_and_popup(
      json{{"name", "tiltmossEvent"}, {"phase", "backdoor"}, {"type", text}, {"is_error", is_error}});
}

int total_should_nums() {
  return st().total_should_nums;
}

}  // namespace tiltmoss::mod_backdoor
