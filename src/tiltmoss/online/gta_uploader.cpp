#include "tiltmoss/online/gta_uploader.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "engine/files.h"
#include "engine/http.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"

namespace tiltmoss::gta_uploader {

namespace {

using engine::json;

constexpr const char* kQueueFile = "gta_log_list";
constexpr size_t kRequestPerCount = 100;
constexpr double kDefaultIntervalMs = 30000;
constexpr size_t kDefaultMaxQueue = 5000;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.gta_uploader";
  json log_list = json::array();
  // Each queued record's part of the file's text, kept beside log_list (same order): its JSON
  // text as it stands inside the JSON string that the file holds. A write joins them and the
  // file's text is never encoded whole again.
  std::vector<std::string> pieces;
  // The file was there at start but could not be read: it is left alone for the run.
  bool unreadable = false;
  std::multiset<std::string> request_busy_list;
  json base_params;
  bool base_params_verify = false;
  int request_fail_count = 0;
  std::optional<int64_t> last_request_time;
  std::string request_url;
  bool debug = false;
  bool dropping = false;  // inside a burst of drops at the bound
  std::optional<engine::TimerId> timer;
  std::set<engine::HttpRequestId> requests;
  ~State() override {
    engine::Runtime* rt = engine::Runtime::current_or_null();
    if (!rt) return;
    if (auto path = rt->files().path_for(kQueueFile, engine::Folder::Documents))
      engine::Files::flush_deferred(*path);
    if (timer) rt->cancel_timer(*timer);
    if (auto* http = rt->find_service<engine::Http>())
      for (auto id : requests) http->cancel(id);
  }
};

State& st() {
  return tk_require<State>();
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

std::string digest_of(const json& rec) {
  const json& s = engine::field(rec, "s");
  return s.is_string() ? s.get<std::string>() : std::string();
}

bool is_busy(const State& s, const std::string& digest) {
  return s.request_busy_list.count(digest) > 0;
}

void unmark(State& s, const std::string& digest) {
  auto it = s.request_busy_list.find(digest);
  if (it != s.request_busy_list.end()) s.request_busy_list.erase(it);
}

// A record's JSON text escaped as the inside of a JSON string. Escaping goes character by
// character, so the pieces of the records joined by "," are the escaped text of the list.
std::string piece_of(const json& rec) {
  std::string quoted = json(rec.dump(-1, ' ', false, json::error_handler_t::replace))
                           .dump(-1, ' ', false, json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

void push_record(State& s, json rec) {
  s.pieces.push_back(piece_of(rec));
  s.log_list.push_back(std::move(rec));
}

void erase_records(State& s, size_t first, size_t count) {
  s.log_list.erase(s.log_list.begin() + static_cast<std::ptrdiff_t>(first),
                   s.log_list.begin() + static_cast<std::ptrdiff_t>(first + count));
  s.pieces.erase(s.pieces.begin() + static_cast<std::ptrdiff_t>(first),
                 s.pieces.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// Removes the first queued record with this digest; false when there is none.
bool remove_first(State& s, const std::string& digest) {
  for (size_t i = 0; i < s.log_list.size(); ++i) {
    if (digest_of(s.log_list[i]) == digest) {
      erase_records(s, i, 1);
      return true;
    }
  }
  return false;
}

// The file's JSON text: the queue's JSON text as one JSON string.
std::string queue_file_text(const State& s) {
  size_t size = 4;
  for (const auto& p : s.pieces) size += p.size() + 1;
  std::string text;
  text.reserve(size);
  text += "\"[";
  for (size_t i = 0; i < s.pieces.size(); ++i) {
    if (i) text += ',';
    text += s.pieces[i];
  }
  text += "]\"";
  return text;
}

bool write_now(State& s) {
  if (s.unreadable) return false;
  bool ok = mod_utils::write_file_jsntext(kQueueFile, engine::Folder::Documents, queue_file_text(s));
  engine::Runtime& rt = engine::Runtime::current();
  if (auto path = rt.files().path_for(kQueueFile, engine::Folder::Documents))
    rt.files().set_backup(*path, false);
  if (!ok) log::error("gta_uploader: the queue file could not be written");
  return ok;
}

// Within a write group (a frame) the queue's changes are written once, when it ends.
bool write_gta_log_list(State& s) {
  if (s.unreadable) return false;
  auto path = engine::Runtime::current().files().path_for(kQueueFile, engine::Folder::Documents);
  if (!path) return write_now(s);
  // The state outlives its deferred write: its teardown runs it.
  return engine::Files::write_or_defer(
      *path, [state = &s] { return write_now(*state); },
      [] { log::error("gta_uploader: the queue file could not be written"); });
}

void read_gta_log_list(State& s) {
  s.log_list = json::array();
  s.pieces.clear();
  json stored = mod_utils::read_file_jsnobj(kQueueFile, engine::Folder::Documents, &s.unreadable);
  if (s.unreadable) {
    log::error("gta_uploader: the queue file is there but cannot be read; it is left alone for this run");
    return;
  }
  if (!stored.is_string()) return;
  json list = engine::parse_json(stored.get<std::string>()).value_or(json());
  if (!list.is_array()) {
    log::error("gta_uploader: the queue file does not hold a list; starting an empty queue");
    return;
  }
  s.pieces.reserve(list.size());
  for (auto& rec : list)
    if (rec.is_object() && !digest_of(rec).empty()) push_record(s, std::move(rec));
}

size_t max_queue() {
  auto n = engine::to_int<int64_t>(mod_appinfo::get_appparams("gta_max_queue"));
  return n && *n > 0 ? static_cast<size_t>(*n) : kDefaultMaxQueue;
}

// Drops the oldest records beyond the bound, busy or not: a dropped record that is in a
// request simply finds nothing to remove when its batch is accepted.
void enforce_bound(State& s) {
  const size_t bound = max_queue();
  if (s.log_list.size() <= bound) {
    s.dropping = false;
    return;
  }
  erase_records(s, 0, s.log_list.size() - bound);
  if (!s.dropping)
    log::error("gta_uploader: the queue is full; dropping the oldest records (bound", bound, ")");
  s.dropping = true;
}

// A base parameter set passes when none of its values is "" or 0.
bool check_base_params(const json& params) {
  if (!params.is_object()) return false;
  for (auto& [k, v] : params.items()) {
    if (v.is_string() && v.get<std::string>().empty()) return false;
    if (v.is_number() && v.get<double>() == 0) return false;
  }
  return true;
}

void set_base_params(State& s, const json& params) {
  if (!engine::is_absent(s.base_params) && s.base_params_verify) return;
  s.base_params = params;
  s.base_params_verify = check_base_params(params);
}

bool disabled() {
  const json& v = mod_appinfo::get_appparams("gta_disabled");
  if (engine::is_absent(v)) return false;
  if (v.is_string()) return v.get<std::string>() != "0";
  if (v.is_number()) return v.get<double>() != 0;
  return true;
}

std::string batch_body(const State& s, const json& events) {
  json data = s.base_params.is_object() ? s.base_params : json::object();
  data["events"] = events;
  data["cd"] = now_seconds();
  return mod_utils::array_to_urlvaluepair(json{{"data", data.dump()}});
}

// Whether the collector accepted, and what it answered.
using Listener = std::function<void(bool accepted, const std::string& answer)>;

// Sends one batch; the listener hears whether the collector accepted it.
void network_upload_event(State& s, const json& events, Listener listener) {
  engine::HttpRequest req;
  req.method = "POST";
  req.url = s.request_url;
  req.body = batch_body(s, events);
  if (s.debug) log::debug("gta_uploader: batch", req.body);
  auto id = std::make_shared<engine::HttpRequestId>(0);
  *id = engine::Runtime::current().service<engine::Http>().request(
      std::move(req), [id, listener = std::move(listener)](const engine::HttpResponse& r) {
        State& state = st();
        state.requests.erase(*id);
        const bool ok = !r.is_error && r.status == 200;
        if (state.debug) {
          log::debug("RESPONSE: ", r.body);
          if (ok)
            log::debug("RESPONSE OK : ", r.status);
          else
            log::debug("RESPONSE ERR: ", r.status, r.error);
        }
        const std::string answer = r.is_error ? r.error : "status " + std::to_string(r.status);
        mod_utils::scall([&] { listener(ok, answer); });
      });
  s.requests.insert(*id);
}

// A record that frames a play span goes out alone at once; refused, it waits for a batch.
void network_upload_system_event(State& s, const json& record) {
  const std::string digest = digest_of(record);
  s.request_busy_list.insert(digest);
  network_upload_event(s, json::array({record}), [digest](bool accepted, const std::string&) {
    State& state = st();
    if (accepted) {
      if (state.debug) log::debug("md5", digest);
      if (remove_first(state, digest)) write_gta_log_list(state);
      engine::Files::sync();
    }
    unmark(state, digest);
  });
}

bool is_span_event(const json& record) {
  const json& e = engine::field(record, "e");
  return e == "install" || e == "open" || e == "close";
}

}  // namespace

void init() {
  State& s = st();
  engine::json base = mod_appinfo::get_appinfo("gta_service_url");
  s.request_url =
      (base.is_string() ? base.get<std::string>() : std::string()) + (syscfg::simulator() ? "/t2/" : "/t/");
  read_gta_log_list(s);
  s.debug = mod_data::get("sys", "debuggta") == "On";
  if (s.timer) engine::Runtime::current().cancel_timer(*s.timer);
  s.timer = engine::timer::performWithDelay(
      get_request_interval(), [](const engine::TimerEvent&) { mod_utils::scall([] { upload_log_list(); }); },
      0);
}

bool upload_event(const json& base_params, const json& record) {
  State& s = st();
  set_base_params(s, base_params);
  if (disabled()) return false;
  push_record(s, record);
  enforce_bound(s);
  write_gta_log_list(s);
  if (is_span_event(record) && !s.request_url.empty()) network_upload_system_event(s, record);
  return true;
}

void upload_log_list() {
  State& s = st();
  if (s.log_list.empty() || s.request_url.empty()) return;
  const double interval = get_request_interval_sec();
  const int64_t now = now_seconds();
  if (s.last_request_time &&
      static_cast<double>(now - *s.last_request_time) < interval + 2 * interval * s.request_fail_count)
    return;
  s.last_request_time = now;

  json events = json::array();
  std::vector<std::string> digests;
  for (const json& rec : s.log_list) {
    if (events.size() >= kRequestPerCount) break;
    std::string digest = digest_of(rec);
    if (is_busy(s, digest)) continue;
    s.request_busy_list.insert(digest);
    digests.push_back(digest);
    events.push_back(rec);
  }
  if (events.empty()) return;
  network_upload_event(s, events, [digests](bool accepted, const std::string& answer) {
    State& state = st();
    bool removed = false;
    for (const auto& d : digests) {
      if (accepted) {
        if (state.debug) log::debug("md5", d);
        removed = remove_first(state, d) || removed;
      }
      unmark(state, d);
    }
    if (accepted) {
      state.request_fail_count = 0;
      if (removed) write_gta_log_list(state);
      // The collector has these records: the queue without them must survive a power loss.
      engine::Files::sync();
    } else {
      if (state.request_fail_count == 0)
        log::error("gta_uploader: the collector refused a batch (" + answer + "); the records stay queued");
      ++state.request_fail_count;
    }
  });
}

double get_request_interval() {
  auto ms = engine::to_number(mod_appinfo::get_appparams("gta_interval"));
  return ms && std::isfinite(*ms) && *ms > 0 ? *ms : kDefaultIntervalMs;
}

double get_request_interval_sec() {
  return get_request_interval() / 1000;
}

const json& log_list() {
  return st().log_list;
}

const json& base_params() {
  return st().base_params;
}

const std::string& request_url() {
  return st().request_url;
}

int request_fail_count() {
  return st().request_fail_count;
}

size_t busy_count() {
  return st().request_busy_list.size();
}

}  // namespace tiltmoss::gta_uploader
