/*
 * Sends signed form POSTs to the service and keeps the session request going. request_delay_send
 * starts a timer, the timer calls request_send, and on_session_answer passes the result to
 * do_request_success or do_request_failed; a failure goes back to request_delay_send. sending_flag
 * is set from the send until one of those two ends clears it, which keeps a second session request
 * from starting. The social value requests share post and the signing, but neither use that flag
 * nor retry. init has to come first, as it stores the handler that receives session answers.
 */
#include "tiltmoss/online/mod_api.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_const.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_api {

namespace {

constexpr const char* kSignSetting = "tiltmoss/dat/service_sign.jsn";
// Three minutes for each request; a failed session request is tried again 20 seconds later.
constexpr double kTimeoutMs = 180000;
constexpr double kRetryMs = 20000;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_api";
  ResponseHandler do_respone_callback;
  // Set by request_send and cleared by both ends of the request. A path that cleared it in neither
  // would block all later session requests.
  bool sending_flag = false;
  int request_counter = 1;
  // Holds the timers that have not fired yet: each removes its own id when it fires, and the
  // destructor cancels the rest.
  std::vector<engine::TimerId> timers;
  std::optional<engine::HttpRequestId> active;  // the session request on the wire
  std::optional<std::string> sign_word;         // read once per run
  // Timers and the session request call back into this state, so both are stopped before it goes.
  // The runtime or its HTTP service may already be gone, which is why each is looked up first.
  ~State() override {
    engine::Runtime* rt = engine::Runtime::current_or_null();
    if (!rt) return;
    for (auto id : timers) rt->cancel_timer(id);
    if (active)
      if (auto* http = rt->find_service<engine::Http>()) http->cancel(*active);
  }
};

State& st() {
  return tk_require<State>();
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

// Read directly, never through a logging reader: the word must not reach a log line.
const std::string& sign_word() {
  State& s = st();
  if (!s.sign_word) {
    // Filled before the file is read, so a failed read is remembered as well: the file is tried
    // once and the error is logged once.
    s.sign_word = "";
    auto path = engine::Runtime::current().files().path_for(kSignSetting, engine::Folder::Resource);
    auto text = path ? engine::Files::read(*path) : std::nullopt;
    engine::json rec = text ? engine::parse_json(*text).value_or(engine::json()) : engine::json();
    const engine::json& word = engine::field(rec, "word");
    if (word.is_string() && !word.get<std::string>().empty())
      s.sign_word = word.get<std::string>();
    else
      log::error("mod_api: the signing setting", kSignSetting, "is missing or unusable");
  }
  return *s.sign_word;
}

// Numbers go out as plain decimal text: a whole number held as a double loses its ".0".
engine::json plain_number(double v) {
  // 3.0 becomes 3, while 2.5 stays as it is. Below 9e15 a double still holds whole numbers exactly
  // and the cast fits in 64 bits; larger values stay doubles.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<int64_t>(v);
  return v;
}

// Leaves the key out when the value is absent, so callers can pass stored values without checking
// them first.
void put(engine::json& params, const char* key, const engine::json& value) {
  if (engine::is_absent(value)) return;
  params[key] = value.is_number() ? plain_number(value.get<double>()) : value;
}

std::string status_failure_text(long status) {
  return "Request failed. Response code: " + std::to_string(status) + " is not valid (>=200 and <300)";
}

bool status_ok(const engine::HttpResponse& r) {
  return !r.is_error && r.status >= 200 && r.status < 300;
}

// Decodes a body in a protected call; absent when it does not decode or decodes to null.
engine::json decode(const std::string& body) {
  engine::json out;
  mod_utils::scall([&] { out = engine::parse_json(body).value_or(engine::json()); });
  return out;
}

// Signs first and then moves the parts into the request. The body must not change after that,
// because the signature and Content-Length were both computed from it.
engine::HttpRequestId post(const std::string& url, const engine::json& params, engine::HttpHandler on_done) {
  SignedRequest sr = make_signed_request(url, params);
  engine::HttpRequest req;
  req.method = "POST";
  req.url = sr.url;
  req.body = std::move(sr.body);
  req.headers = std::move(sr.headers);
  req.timeout_ms = kTimeoutMs;
  return engine::Runtime::current().service<engine::Http>().request(std::move(req), std::move(on_done));
}

// Gives one text for a single value or a list; an absent result becomes an empty string.
std::string joined(const engine::json& v) {
  engine::json t = mod_utils::table2connectstr(v, ",");
  if (t.is_string()) return t.get<std::string>();
  if (t.is_number()) return engine::number_text(t);
  return engine::is_absent(t) ? "" : t.dump();
}

// A store request: the answer is only checked, never used.
void post_and_drop(const std::string& url, const engine::json& params) {
  post(url, params, [](const engine::HttpResponse& r) {
    if (!status_ok(r)) {
      log::error(status_failure_text(r.status));
      return;
    }
    decode(r.body);
  });
}

// Each path through here ends in exactly one of do_request_success and do_request_failed, and
// these clear the sending flag. The request id is dropped first, so the destructor does not cancel
// a request that is already finished.
void on_session_answer(const engine::HttpResponse& r) {
  st().active.reset();
  if (!status_ok(r)) {
    log::error(status_failure_text(r.status));
    if (r.is_error) log::debug("mod_api: transport error", r.error);
    do_request_failed();
    return;
  }
  log::debug("mod_api: response", r.body);
  engine::json decoded = decode(r.body);
  // The handler reads the answer's members: anything but an object carries nothing for it.
  if (!decoded.is_object()) {
    do_request_failed();
    log::error("Request failed. is not a valid json object");
    return;
  }
  do_request_success(decoded);
}

}  // namespace

SignedRequest make_signed_request(const std::string& url, const engine::json& params) {
  return sign_body(url, mod_utils::array_to_urlvaluepair(params));
}

// The signature is the SHA-1 hex digest of the signing word, the url and the body, joined by line
// feeds. Hash and length both read sr.body, since the parameter has been moved from by then.
SignedRequest sign_body(const std::string& url, std::string body) {
  SignedRequest sr;
  sr.url = url;
  sr.body = std::move(body);
  std::string signature = engine::digest::sha1_hex(sign_word() + "\n" + url + "\n" + sr.body);
  sr.headers = {
      {"Accept", "application/json; charset=UTF-8"},
      {"X-api-ver", std::to_string(mod_const::ver)},
      {"X-signature", signature},
      {"Content-Type", "application/x-www-form-urlencoded;charset=UTF-8"},
      {"Content-Length", std::to_string(sr.body.size())},
  };
  return sr;
}

void init(ResponseHandler handler) {
  State& s = st();
  s.request_counter = 1;
  s.sending_flag = false;
  s.do_respone_callback = std::move(handler);
}

void request_delay_send(double delay_ms) {
  double interval_min =
      engine::to_number(mod_appinfo::get_appparams("send_request_interval_min")).value_or(0);
  auto last = engine::to_number(mod_data::get("sys", "last_response_time"));
  // With an interval of 10 minutes and an answer 300 seconds ago, 300 < 600 and nothing is
  // scheduled. Without a stored time the request goes ahead. Retries pass through this check as
  // well.
  if (last && static_cast<double>(now_seconds()) - *last < interval_min * 60) return;
  State& s = st();
  // Timers already started are never cancelled: one that fires while a request is in flight
  // finds the sending flag set and does nothing.
  s.timers.push_back(engine::timer::performWithDelay(delay_ms, [](const engine::TimerEvent& e) {
    auto& ids = st().timers;
    // The id is removed before the send, so the list holds pending timers and nothing else.
    std::erase(ids, e.id);
    request_send();
  }));
}

void request_send() {
  State& s = st();
  if (s.sending_flag) return;
  s.sending_flag = true;
  // Comes before the parameters are collected, so the "ss" value already includes this session.
  inc_play_sessions();
  ++s.request_counter;
  engine::json params = get_base_param();
  std::string url = mod_const::active_url();
  log::debug("mod_api: session request", url, params);
  s.active = post(url, params, on_session_answer);
}

engine::json get_base_param() {
  const auto& profile = engine::Runtime::current().profile();
  engine::json ver = mod_appinfo::get_appinfo("ver");
  // Names the entry for this app version: version "1.2" gives "timestamp_1.2". The same key is
  // used for the stored "as" value and the app parameter "ai"; without a version both are left
  // out.
  std::string stamp_key;
  if (!engine::is_absent(ver))
    stamp_key = "timestamp_" + (ver.is_string() ? ver.get<std::string>() : ver.dump());
  engine::json p = engine::json::object();
  put(p, "a", mod_appinfo::get_appinfo("aid"));
  put(p, "v", ver);
  put(p, "av", mod_const::ver);
  put(p, "d", mod_utils::get_device_id());
  if (auto t = mod_utils::get_target_type()) put(p, "t", *t);
  put(p, "dv", mod_utils::get_device_type());
  put(p, "ot", mod_utils::get_orientation_type());
  if (!profile.model.empty()) put(p, "m", profile.model);
  if (!profile.ui_language.empty()) put(p, "ln", profile.ui_language);
  put(p, "ps", mod_utils::get_play_seconds());
  put(p, "ml", mod_utils::get_max_level());
  put(p, "lc", mod_data::get("sys", "level_completes"));
  put(p, "lb", mod_data::get("sys", "level_begins"));
  put(p, "ss", mod_data::get("sys", "play_sessions"));
  if (!stamp_key.empty()) {
    put(p, "as", mod_data::get("ads", stamp_key));
    put(p, "ai", mod_appinfo::get_appparams(stamp_key));
  }
  return p;
}

void inc_play_sessions() {
  mod_data::inc("sys", "play_sessions", 1);
}

void do_request_success(const engine::json& response) {
  State& s = st();
  // Cleared before the handler runs, so the handler can start a new session request itself.
  s.sending_flag = false;
  // The answer arrives in a network completion: a failing handler must not cross the frame loop.
  auto handler = s.do_respone_callback;
  mod_utils::scall(handler, response);
  // Runs even when the handler failed, because scall has absorbed the failure: the answer still
  // counts for the minimum interval.
  mod_data::set("sys", "last_response_time", now_seconds());
}

void do_request_failed() {
  // Cleared before the retry is scheduled; with the flag still set, the retry's request_send would
  // return without sending.
  st().sending_flag = false;
  request_delay_send(kRetryMs);
}

// The callback gets false and a null value for a bad status as well as for a body that does not
// decode, and true with the decoded answer otherwise.
void get_fb_data(const engine::json& user_ids, const engine::json& names, FbCallback callback) {
  engine::json p = engine::json::object();
  if (!engine::is_absent(names)) p["n"] = joined(names);
  if (!engine::is_absent(user_ids)) p["fbu"] = joined(user_ids);
  put(p, "aid", mod_appinfo::get_appinfo("aid"));
  p["a"] = "get";
  post(mod_const::fb_url(), p, [callback](const engine::HttpResponse& r) {
    if (!status_ok(r)) {
      log::error(status_failure_text(r.status));
      mod_utils::scall(callback, false, engine::json());
      return;
    }
    engine::json decoded = decode(r.body);
    if (engine::is_absent(decoded))
      mod_utils::scall(callback, false, engine::json());
    else
      mod_utils::scall(callback, true, decoded);
  });
}

// Flattens the values into numbered form fields; the first pair has no number. {"coins": 5,
// "stats": {"a": 1}, "type2": 3} becomes n=coins, v=5, then n1=stats, v1={"a":1}, j1=1, and t2=3.
void set_fb_data(const engine::json& user_id, const engine::json& values) {
  engine::json p = engine::json::object();
  put(p, "fbu", user_id);
  put(p, "aid", mod_appinfo::get_appinfo("aid"));
  p["a"] = "set";
  if (values.is_object()) {
    int k = 0;
    for (auto it = values.begin(); it != values.end(); ++it) {
      const std::string& key = it.key();
      if (mod_utils::begin_with(key, "type")) {
        put(p, ("t" + key.substr(4)).c_str(), it.value());
        // Skips the increment of k, so a "type" key leaves no gap in the numbering of the pairs.
        continue;
      }
      std::string suffix = k == 0 ? "" : std::to_string(k);
      p["n" + suffix] = key;
      if (it.value().is_object() || it.value().is_array()) {
        p["v" + suffix] = it.value().dump();
        // Marks the value with the same number as JSON text, to tell it from a plain string.
        p["j" + suffix] = 1;
      } else {
        put(p, ("v" + suffix).c_str(), it.value());
      }
      ++k;
    }
  }
  post_and_drop(mod_const::fb2_url(), p);
}

// Numbers its pairs as set_fb_data does, but gives "type" keys and nested values no special
// treatment, and posts to fb_url instead of fb2_url.
void setl_fb_data(const engine::json& user_id, const engine::json& values) {
  engine::json p = engine::json::object();
  put(p, "fbu", user_id);
  put(p, "aid", mod_appinfo::get_appinfo("aid"));
  p["a"] = "setl";
  if (values.is_object()) {
    int k = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++k) {
      std::string suffix = k == 0 ? "" : std::to_string(k);
      p["n" + suffix] = it.key();
      put(p, ("v" + suffix).c_str(), it.value());
    }
  }
  post_and_drop(mod_const::fb_url(), p);
}

}  // namespace tiltmoss::mod_api
