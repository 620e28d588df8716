/*
 * Decides which advert records a place may show, when it may show them, and what link a record
 * opens. Both list filters put records through one ListFilter, so stored lists and lists a caller
 * brings obey the same tests. A list then goes to get_random_ad, which narrows it to a position
 * and draws one record. Timing is separate: ad_tag_should_show looks at no record, only at
 * parameters and at counters in "sys". Asking it can move a counter, so call it once per real
 * occasion.
 */
#include "tiltmoss/core/mod_ads_utils.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/system_browser.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_const.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss::mod_ads_utils {

namespace {

using engine::json;

// A date with this text leaves that end of the window open. It must be recognised before
// comparing, since as an end date it would sort before the present and drop the record.
constexpr const char* kOpenDate = "0000-00-00 00:00:00";

using engine::text_of;

// Infinities and NaN count as no number, so a broken setting is treated as missing instead of
// entering the comparisons below.
std::optional<double> num(const json& v) {
  auto n = engine::to_number(v);
  if (n && !std::isfinite(*n)) return std::nullopt;
  return n;
}

std::optional<double> param(const std::string& key) {
  return num(mod_appinfo::get_appparams(key));
}
bool has_param(const std::string& key) {
  return !engine::is_absent(mod_appinfo::get_appparams(key));
}
json sys(const std::string& key) {
  return mod_data::get("sys", key);
}

// UTC time, zero-padded with the largest unit first, so that comparing two such texts as strings
// also orders them in time: "09" sorts before "10", where a bare "9" would not.
std::string now_text() {
  engine::Date d = engine::utc_date(engine::Runtime::current().clock().epoch_seconds());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  return buf;
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

// v == text without building a json value for the text.
bool text_is(const json& v, std::string_view text) {
  return v.is_string() && v.get_ref<const std::string&>() == text;
}

bool method_is(const json& r, const char* m) {
  return text_is(engine::field(r, "ad_method"), m);
}

// What text_of(v) gives, seen in place when v is already text.
class TextView {
 public:
  // Text is viewed inside v itself, so v must outlive this object; other values are converted into
  // own_ and viewed there.
  explicit TextView(const json& v) {
    if (v.is_string())
      view_ = v.get_ref<const std::string&>();
    else
      view_ = own_ = text_of(v);
  }
  // A copied view_ would still point into the source object's value, hence no copies.
  TextView(const TextView&) = delete;
  TextView& operator=(const TextView&) = delete;
  std::string_view get() const { return view_; }

 private:
  std::string own_;
  std::string_view view_;
};

// A missing or non-numeric count is taken as 0, which makes the record an ordinary one.
bool reward_record(const json& r) {
  return num(engine::field(r, "reward_count")).value_or(0) > 0;
}

bool task_offered(const std::string& target, const json& r) {
  static const std::vector<std::string> apple = {"tvg", "tfs", "tfc", "tfi", "tts"};
  static const std::vector<std::string> google = {"tap", "tvg", "tfs", "tfc", "tfi", "tts"};
  static const std::vector<std::string> amazon = {"tap", "trw", "tvg", "tfs", "tfc", "tfi", "tts"};
  // Any target other than "amazon" and "google" gets the apple list, the shortest of the three.
  const auto& offered = target == "amazon" ? amazon : target == "google" ? google : apple;
  const TextView m(engine::field(r, "ad_method"));
  for (const auto& o : offered)
    if (o == m.get()) return true;
  return false;
}

}  // namespace

namespace {

// The tests filter_ad_data applies, with what they read from section "sys" and the store taken
// once per list, so that a record is judged in place and only the kept ones are copied.
class ListFilter {
 public:
  // The name is held by reference and must outlive the filter. For "more" the constructor stops
  // early, because keeps returns right after the date window and uses none of the other fields.
  explicit ListFilter(const std::string& name) : name_(name), now_(now_text()) {
    if (name_ == "more") return;
    const json& aids = mod_data::peek("sys", "aids");
    check_installed_ = !engine::is_absent(aids);
    if (check_installed_)
      installed_ = mod_utils::split(",", text_of(aids)).value_or(std::vector<std::string>{});
    target_ = mod_utils::get_target();
    if (name_ == "rate" || name_ == "screen" || name_ == "message")
      drop_reward_ = (name_ == "rate" && target_ != "amazon") || target_ == "apple";
    rated_ = !engine::is_absent(mod_data::peek("sys", "rated"));
  }

  bool keeps(const json& r) {
    if (!r.is_object()) {
      ++bad_;
      return false;
    }
    const json& b = engine::field(r, "begin_date");
    const json& e = engine::field(r, "end_date");
    // Both ends are inclusive: a record whose begin or end equals the present second stays. A
    // bound that is not text is not tested.
    if (b.is_string() && !text_is(b, kOpenDate) && now_ < b.get_ref<const std::string&>()) return false;
    if (e.is_string() && !text_is(e, kOpenDate) && e.get_ref<const std::string&>() < now_) return false;
    if (name_ == "more") return true;

    if (check_installed_ && !method_is(r, "rrw")) {
      const json& aid = engine::field(r, "aid");
      // A record that names no app cannot match an installed one and goes on to the remaining
      // tests.
      if (!engine::is_absent(aid)) {
        const TextView a(aid);
        for (const auto& i : installed_)
          if (i == a.get()) return false;
      }
    }
    if (drop_reward_ && reward_record(r)) return false;
    if (name_ == "screen" && !method_is(r, "sas")) return false;
    if (name_ == "task" && !task_offered(target_, r)) return false;
    if (rated_) {
      if (name_ == "rate" && method_is(r, "rrw")) return false;
      if (name_ == "task" && method_is(r, "trw")) return false;
    }
    return true;
  }

  void report() const {
    if (bad_)
      log::error("mod_ads_utils: list", name_, "holds", bad_, "records that are not objects; skipped");
  }

 private:
  const std::string& name_;
  const std::string now_;
  bool check_installed_ = false;
  std::vector<std::string> installed_;
  std::string target_;
  bool drop_reward_ = false;
  bool rated_ = false;
  size_t bad_ = 0;
};

}  // namespace

engine::json& filter_ad_data(json& list, const std::string& name) {
  if (!list.is_array()) return list;
  ListFilter filter(name);
  json out = json::array();
  for (auto& r : list)
    if (filter.keeps(r)) out.push_back(std::move(r));
  list = std::move(out);
  filter.report();
  return list;
}

json get_ad_data(const std::string& name) {
  // The stored list is read in place: only the records kept are copied.
  const json& list = mod_data::peek("ads", name);
  // Null means there is no usable list; a list whose records were all filtered out gives an empty
  // array, so a caller can tell the two apart.
  if (engine::is_absent(list)) return nullptr;
  if (!list.is_array()) {
    log::error("mod_ads_utils: advert list", name, "is not a list");
    return nullptr;
  }
  ListFilter filter(name);
  json out = json::array();
  for (const auto& r : list)
    if (filter.keeps(r)) out.push_back(r);
  filter.report();
  return out;
}

json get_rate_data() {
  const json list = mod_data::get("ads", "rate");
  if (!list.is_array() || list.empty()) return nullptr;
  return list.front();
}

json get_nofilter_data(const std::string& kind, const json& ad_method) {
  json list = mod_data::get("ads", kind);
  if (!list.is_array()) return nullptr;
  json out = json::array();
  for (const auto& r : list)
    if (engine::field(r, "ad_method") == ad_method) out.push_back(r);
  return out;
}

json filter_ad_method(const json& list, const json& method) {
  if (engine::is_absent(method) || !list.is_array()) return list;
  json out = json::array();
  for (const auto& r : list)
    if (engine::field(r, "ad_method") == method) out.push_back(r);
  return out;
}

// Words must match whole. With loc "main|shop" and position "shop", the first pass compares
// "main", from moves to 5, and the second compares "shop". Position "sho" matches neither.
bool is_show_in_local(const json& record, const std::string& position) {
  const TextView text(engine::field(record, "loc"));
  const std::string_view loc = text.get();
  if (loc.empty()) return false;
  if (loc == "*") return true;
  // The "|"-separated words, read in place.
  size_t from = 0;
  while (true) {
    const size_t bar = loc.find('|', from);
    // Without a further bar the length is npos, which takes the rest of the text as the last word.
    if (loc.substr(from, bar == std::string_view::npos ? bar : bar - from) == position) return true;
    if (bar == std::string_view::npos) return false;
    from = bar + 1;
  }
}

json get_random_ad(const json& list, const std::string& position) {
  if (!list.is_array()) return nullptr;
  // Pointers into the caller's list, valid for this call; the chosen record is copied on return.
  std::vector<const json*> kept;
  int64_t total = 0;
  for (const auto& r : list) {
    if (!r.is_object() || !is_show_in_local(r, position)) continue;
    // Weights are whole numbers; a negative or broken one weighs nothing.
    int64_t p = engine::to_int<int64_t>(engine::field(r, "priority")).value_or(0);
    if (p < 0) p = 0;
    kept.push_back(&r);
    total += p;
  }
  // With no weight at all there is nothing to draw, and the range from 1 to total would be empty.
  if (total <= 0) return nullptr;
  int64_t pick = engine::Runtime::current().service<engine::Random>().range(1, total);
  for (const json* r : kept) {
    int64_t p = engine::to_int<int64_t>(engine::field(*r, "priority")).value_or(0);
    // The weights must be read and clamped exactly as in the first loop, or they would no longer
    // add up to total.
    if (p < 0) p = 0;
    // Weights 2, 0 and 3 give a total of 5: picks 1 and 2 fall on the first record, 3 to 5 on the
    // third. A weight of 0 leaves pick above zero, so that record is not drawn.
    pick -= p;
    if (pick <= 0) return *r;
  }
  return nullptr;
}

std::string get_ad_tag_default(const std::string& key) {
  // "ar_use" gives "ar_default"; a key without "_" is kept whole, since find then returns npos.
  return key.substr(0, key.find('_')) + "_default";
}

// The order of the tests matters: a refusal before the counter is stored leaves it alone, while a
// later one still counts the call.
bool ad_tag_should_show(const std::string& K, const std::optional<std::string>& position) {
  if (K == "ab" || K == "ac") return false;
  if (K == "at" || K == "am") return true;
  const std::string P = position.value_or("default");
  const double now = static_cast<double>(now_seconds());

  // First seconds of play.
  std::optional<double> first = num(sys("debug_no_first_seconds_" + K));
  if (!first) first = param(K + "_until");
  if (first && mod_utils::get_play_seconds() < *first) return false;

  // Resuming has its own interval in addition to the general one; either can refuse. A missing
  // time or interval skips the test.
  if (P == "appresume") {
    auto last = num(sys("last_ad_" + K + "_resume_time"));
    auto interval = param(K + "_appresume_interval");
    if (last && interval && now - *last < *interval) return false;
  }

  std::optional<double> interval = num(sys("debug_interval_" + K));
  if (!interval) interval = param(K + "_interval");
  if (interval) {
    auto last = num(sys("last_ad_" + K + "_time"));
    if (last && now - *last < *interval) return false;
  }

  // Positions without a parameter of their own fall back to the kind's default key and so share
  // one counter, such as "ar_default_times".
  const std::string key = has_param(K + "_" + P) ? K + "_" + P : get_ad_tag_default(K + "_" + P);
  const std::string times_key = key + "_times";
  // Must be read before the counter is stored below, after which it would be true on the first
  // call too.
  const bool counted_before = !engine::is_absent(sys(times_key));

  // The rating prompt's step mode.
  const bool A = (K == "ar") && (param("ar_style") == 1.0 || param("ar_rateA") == 1.0);
  json S = sys("showrate");
  if (!S.is_object()) S = json::object();
  const std::optional<double> M = K == "ar" ? param("ar_" + P + "_nextstep_max") : std::nullopt;
  const bool step_mode = A && counted_before && S.contains("1");

  std::optional<double> N = step_mode ? param("ar_" + P + "_nextstep") : param(key);
  if (!N || *N == 0) return false;

  // C is the number of this call, from 1; the store holds the number of the next.
  const double C = num(sys(times_key)).value_or(1);
  mod_data::set("sys", times_key, C + 1);

  const double U = param(K + "_" + P + "_until").value_or(0);
  if (C < U) return false;

  const double S1 = num(engine::field(S, "1")).value_or(0);
  // With *N 5, *M 3 and a first step at 4, call 19 still passes (15 / 5 is 3) and call 20 is
  // refused (3.2).
  if (step_mode && M && *M < (C - S1) / *N) return false;

  auto multiple = [](double c, double n) {
    if (n == 0) return false;
    return std::fmod(c, n) == 0;
  };

  if (A && M && key.find("use") == std::string::npos && key.find("button") == std::string::npos) {
    const size_t n = S.size();
    bool outcome = false;
    if (step_mode) {
      double step = *N;
      // Shortens the second step so that it counts from zero and not from the first. With
      // param(key) 3, *N 5 and a first step at 3, the step is 2 and the prompt comes at 5; later
      // steps are the full 5, giving 10 and 15.
      if (n == 1) step -= param(key).value_or(0);
      const double Sn = num(engine::field(S, std::to_string(n))).value_or(0);
      outcome = step != 0 && multiple(C - Sn, step);
      if (outcome) S[std::to_string(n + 1)] = C;
    } else {
      outcome = multiple(C, *N);
      if (outcome) S[n == 0 ? std::string("1") : std::to_string(n + 1)] = C;
    }
    mod_data::set("sys", "showrate", S);
    return outcome;
  }
  // The plain rule: with *N 3, calls 3, 6 and 9 show.
  return multiple(C, *N);
}

bool is_installed(const json& aid) {
  const json aids = sys("aids");
  if (engine::is_absent(aids) || engine::is_absent(aid)) return false;
  const std::string a = text_of(aid);
  for (const auto& i : mod_utils::split(",", text_of(aids)).value_or(std::vector<std::string>{}))
    if (i == a) return true;
  return false;
}

// Any other service name stores nothing, and get_shared_data answers false for it.
void set_shared_data(const std::string& service) {
  if (service == "facebook") mod_data::set("sys", "facebook_shared", 1);
  if (service == "twitter") mod_data::set("sys", "twitter_shared", 1);
}

bool get_shared_data(const std::string& service) {
  if (service == "facebook") return sys("facebook_shared") == 1;
  if (service == "twitter") return sys("twitter_shared") == 1;
  return false;
}

std::string ad_url(const json& record) {
  json q = json::object();
  // Absent values are left out of the query altogether.
  auto put = [&q](const char* key, const json& v) {
    if (!engine::is_absent(v)) q[key] = v;
  };
  put("d", mod_utils::get_device_id());
  put("ad", engine::field(record, "adid"));
  if (auto t = mod_utils::get_target_type()) q["t"] = *t;
  put("m", engine::Runtime::current().profile().model);
  q["dv"] = mod_utils::get_device_type();
  put("fa", mod_appinfo::get_appinfo("aid"));
  put("ta", engine::field(record, "aid"));
  put("am", engine::field(record, "ad_method"));
  return mod_const::link_url() + "?" + mod_utils::array_to_urlvaluepair(q);
}

void open_ad_url(const json& record) {
  const std::string url = ad_url(record);
  log::debug("open_ad_url", url);
  engine::Runtime::current().service<engine::SystemBrowser>().openURL(url);
}

}  // namespace tiltmoss::mod_ads_utils
