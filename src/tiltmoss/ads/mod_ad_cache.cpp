/*
 * Turns an advert image name into a display object, from a file on disk when there is one,
 * otherwise through a download that fills a group handed out beforehand. load_image records the
 * group as a waiter and queues the name. start_queued sends requests as places free up, and a good
 * answer passes through store, on_downloaded and deliver, which inserts the image. cache_ad_image
 * uses the same queue with a callback but no waiter. The shared State keys downloads, waiters and
 * retry delays by name, so callers asking for one name meanwhile share a download.
 */
#include "tiltmoss/ads/mod_ad_cache.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/http.h"
#include "engine/image.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/run_timers.h"

namespace tiltmoss::mod_ad_cache {

namespace {

using engine::json;

constexpr size_t kMaxNameBytes = 128;
constexpr size_t kDefaultMaxBytes = 2 * 1024 * 1024;
constexpr double kRetryFirstMs = 1000;
constexpr double kRetryMaxMs = 60000;
constexpr double kTimeoutMs = 180000;

// A group waiting for its image, and where the image goes in it.
struct Waiter {
  // Weak, so waiting does not keep a closed form's group alive; deliver and awaited treat an
  // expired one as gone.
  std::weak_ptr<engine::Group> group;
  double x = 0, y = 0, w = 0, h = 0;
  std::function<void()> callback;
};

// A download waits in the queue until fewer than kMaxRunningDownloads run; then its request
// starts.
struct Download {
  std::vector<std::function<void(const std::string&)>> callbacks;
  // Empty while the download is still queued, so the State destructor cancels only requests that
  // were started.
  std::optional<engine::HttpRequestId> request;
  bool asked_directly = false;  // by cache_ad_image, not only for groups waiting in load_image
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_cache";
  std::map<std::string, Download> downloads;  // at most one per name, running or queued
  std::deque<std::string> queued;             // names waiting for their turn, oldest first
  // Raised just before a request is made and lowered first thing in its answer; start_queued
  // compares it with kMaxRunningDownloads.
  size_t running = 0;
  std::map<std::string, std::vector<Waiter>> waiters;
  // The last delay used for a name, in milliseconds. The entry goes on success or when nobody
  // waits, so a later failure begins at kRetryFirstMs again.
  std::map<std::string, double> retry_ms;
  RunTimers timers;
  uint64_t scratch_serial = 0;
  ~State() override {
    engine::Runtime* rt = engine::Runtime::current_or_null();
    if (!rt) return;
    if (auto* http = rt->find_service<engine::Http>())
      for (auto& [name, d] : downloads)
        if (d.request) http->cancel(*d.request);
  }
};

State& st() {
  return tk_require<State>();
}

engine::Runtime& rt() {
  return engine::Runtime::current();
}

double size_of(const json& v) {
  return engine::to_number(v).value_or(0);
}

size_t max_bytes() {
  // A missing, unreadable, zero or negative setting falls back to the default, so the cap can't be
  // switched off by setting 0.
  auto n = engine::to_int<int64_t>(mod_appinfo::get_appparams("ad_image_max_bytes"));
  return n && *n > 0 ? static_cast<size_t>(*n) : kDefaultMaxBytes;
}

std::optional<std::string> image_base() {
  const json base = mod_data::get("ads", "img_base");
  if (!base.is_string()) return std::nullopt;
  const std::string b = base.get<std::string>();
  // rfind with position 0 tests only the start of the string, so this is a prefix check; it is
  // case-sensitive.
  if (b.rfind("http://", 0) != 0 && b.rfind("https://", 0) != 0) return std::nullopt;
  return b;
}

void later(double ms, std::function<void()> fn) {
  st().timers.later(ms, std::move(fn));
}

// The file at the record's size (its own size when the record gives none).
engine::ImagePtr image_from_file(const std::string& name, double w, double h) {
  auto where = get_cache_image_patharray(name);
  if (!where) return nullptr;
  if (!engine::image::read_size(where->first)) return nullptr;
  // Both sizes must be positive to be used: 100 by 0 counts as no size and gives the file's own.
  if (w > 0 && h > 0) return engine::Image::create(where->first, w, h);
  return engine::Image::create(where->first);
}

// Delivers the downloaded image to every group still waiting for it; true when one still waits.
bool deliver(const std::string& name, bool success) {
  State& s = st();
  auto it = s.waiters.find(name);
  if (it == s.waiters.end()) return false;
  // The list leaves the map before any callback runs, because a callback may call load_image for
  // the same name and change the map under the loop.
  std::vector<Waiter> list = std::move(it->second);
  s.waiters.erase(it);
  std::vector<Waiter> still;
  for (auto& w : list) {
    auto group = w.group.lock();
    if (!group) continue;  // its form has gone
    if (!success) {
      // After a failure the living groups are kept for the next try, while expired ones drop out
      // here.
      still.push_back(std::move(w));
      continue;
    }
    auto img = image_from_file(name, w.w, w.h);
    if (!img) {
      log::error("filename:" + name + "  download error");
      continue;
    }
    // The stored x and y are the slot's top-left corner and the image is placed by its centre: x
    // 10 with width 100 gives 60.
    img->set_x(w.x + w.w / 2);
    img->set_y(w.y + w.h / 2);
    group->insert(img);
    if (w.callback) mod_utils::scall(w.callback);
  }
  const bool waiting = !still.empty();
  if (waiting) s.waiters[name] = std::move(still);
  return waiting;
}

void start_download(const std::string& name);
void enqueue(const std::string& name, std::function<void(const std::string&)> callback, bool directly);

void on_downloaded(const std::string& name, const std::string& result) {
  State& s = st();
  if (result == "success") {
    s.retry_ms.erase(name);
    deliver(name, true);
    return;
  }
  if (!deliver(name, false)) {
    s.retry_ms.erase(name);  // nobody waits: no more tries
    return;
  }
  double& wait = s.retry_ms[name];
  // A new map entry starts at 0, which marks the first failure. The delays run 1000, 2000, 4000
  // and so on to 32000, then 60000, since 64000 is over the limit.
  wait = wait == 0 ? kRetryFirstMs : std::min(wait * 2, kRetryMaxMs);
  later(wait, [name] {
    // The name may have been delivered during the delay through another download, and then it has
    // no waiters left to fetch for.
    if (st().waiters.count(name)) start_download(name);
  });
}

void start_download(const std::string& name) {
  enqueue(
      name, [name](const std::string& result) { on_downloaded(name, result); }, false);
}

// Whether a group that waits for the image is still alive.
bool awaited(const std::string& name) {
  auto it = st().waiters.find(name);
  if (it == st().waiters.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [](const Waiter& w) { return !w.group.expired(); });
}

// Takes a downloaded body into the cache: written under a unique scratch name, checked to
// decode as an image, renamed into place.
bool store(const std::string& name, const std::string& body) {
  State& s = st();
  auto cache = get_cache_image_pathfull(name);
  if (!cache) return false;
  // The serial keeps two writes of one name apart: "a.png" becomes "a.png.part1", then
  // "a.png.part2".
  auto scratch =
      rt().files().path_for(name + ".part" + std::to_string(++s.scratch_serial), engine::Folder::Temporary);
  if (!scratch || !engine::Files::write_atomic(*scratch, body)) return false;
  // Reading the size alone is not enough: the whole body must also decode before it may replace a
  // cached file.
  const bool image =
      engine::image::read_size(*scratch).has_value() && engine::image::load(*scratch) != nullptr;
  engine::image::forget(*scratch);
  if (!image) {
    engine::Files::remove(*scratch);
    log::error("mod_ad_cache: the answer for", name, "is no image; not cached");
    return false;
  }
  const auto slash = cache->rfind('/');
  if (slash != std::string::npos) engine::Files::make_dirs(cache->substr(0, slash));
  const bool moved = engine::Files::rename(*scratch, *cache);
  if (!moved) engine::Files::remove(*scratch);
  // The path may now hold different bytes, so what the image module remembers for it is dropped.
  engine::image::forget(*cache);
  return moved;
}

// Starts the queued downloads, oldest first, while fewer than kMaxRunningDownloads run. The
// address is formed when the request starts, from the "img_base" of that moment.
void start_queued() {
  State& s = st();
  while (s.running < kMaxRunningDownloads && !s.queued.empty()) {
    const std::string name = s.queued.front();
    s.queued.pop_front();
    auto d = s.downloads.find(name);
    if (d == s.downloads.end()) continue;
    auto base = image_base();
    // A download asked for only by groups that have all gone by its turn serves nobody.
    if (!base || (!d->second.asked_directly && !awaited(name))) {
      auto callbacks = std::move(d->second.callbacks);
      s.downloads.erase(d);
      // Failures are reported from a timer, not inside the loop. For a waiting group this leads to
      // on_downloaded, where deliver clears out the expired waiters.
      for (auto& cb : callbacks) later(0, [cb] { cb("failed"); });
      continue;
    }
    engine::HttpRequest req;
    req.url = *base + mod_utils::url_escape(name);
    req.timeout_ms = kTimeoutMs;
    req.max_body_bytes = max_bytes();
    ++s.running;
    d->second.request =
        rt().service<engine::Http>().request(std::move(req), [name](const engine::HttpResponse& r) {
          State& state = st();
          // The place is given back before the callbacks run, so a download queued by one of them
          // can start at once.
          --state.running;
          auto done = state.downloads.find(name);
          if (done != state.downloads.end()) {
            auto callbacks = std::move(done->second.callbacks);
            // The entry is removed before the callbacks run, so one that asks for the same name
            // again gets a new download and does not join the finished one.
            state.downloads.erase(done);
            const bool ok = !r.is_error && r.status >= 200 && r.status < 300 && store(name, r.body);
            for (auto& cb : callbacks) mod_utils::scall([&] { cb(ok ? "success" : "failed"); });
          }
          start_queued();
        });
  }
}

// Joins the download of name, or queues a new one; directly: asked for by cache_ad_image.
void enqueue(const std::string& name, std::function<void(const std::string&)> callback, bool directly) {
  State& s = st();
  auto [it, fresh] = s.downloads.try_emplace(name);
  if (callback) it->second.callbacks.push_back(std::move(callback));
  // Once set it stays set: a later request from a group does not make a direct download depend on
  // that group staying alive.
  it->second.asked_directly = it->second.asked_directly || directly;
  if (!fresh) return;  // one download per name: this callback waits for it
  s.queued.push_back(name);
  start_queued();
}

}  // namespace

void init() {}

bool valid_image_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  // front() needs a non-empty name, which the check above ensures.
  if (name.front() == '.') return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  return true;
}

std::optional<std::string> get_tiltmoss_app_image_pathfull(const std::string& name) {
  if (!valid_image_name(name)) return std::nullopt;
  return rt().files().path_for("tiltmoss_app/ads/images/" + name, engine::Folder::Resource);
}

std::optional<std::string> get_cache_image_pathfull(const std::string& name) {
  if (!valid_image_name(name)) return std::nullopt;
  return rt().files().path_for("tiltmoss/" + name, engine::Folder::Temporary);
}

std::optional<std::pair<std::string, engine::Folder>> get_cache_image_patharray(const std::string& name) {
  if (auto shipped = get_tiltmoss_app_image_pathfull(name); shipped && engine::Files::exists(*shipped))
    return std::make_pair(*shipped, engine::Folder::Resource);
  if (auto cached = get_cache_image_pathfull(name); cached && engine::Files::exists(*cached))
    return std::make_pair(*cached, engine::Folder::Temporary);
  return std::nullopt;
}

bool put_image(const std::string& name, const std::string& bytes) {
  // The size is checked here because store has no limit of its own; for downloads the request
  // carries the cap.
  return valid_image_name(name) && bytes.size() <= max_bytes() && store(name, bytes);
}

bool cache_image_exists(const std::string& name) {
  return get_cache_image_patharray(name).has_value();
}

void cache_ad_image(const std::string& name, std::function<void(const std::string&)> callback) {
  auto fail_later = [callback] {
    if (callback) later(0, [callback] { callback("failed"); });
  };
  if (!valid_image_name(name)) {
    log::error("mod_ad_cache: refused image name", name);
    fail_later();
    return;
  }
  // Checked early so that a missing address fails without queueing; start_queued reads it again,
  // as it may change while the name waits.
  auto base = image_base();
  if (!base) {
    fail_later();
    return;
  }
  // The cache is not consulted first, so a name already there is fetched again and its file
  // replaced.
  enqueue(name, std::move(callback), true);
}

size_t running_downloads() {
  return st().running;
}

size_t queued_downloads() {
  return st().queued.size();
}

engine::DisplayObjectPtr load_image(const std::string& name, double x, double y, const json& w, const json& h,
                                    std::function<void()> callback) {
  if (cache_image_exists(name)) {
    if (auto img = image_from_file(name, size_of(w), size_of(h))) {
      img->set_x(x);
      img->set_y(y);
      if (callback) later(100, callback);
      return img;
    }
    log::error("filename:" + name + "  download error");
    // A file that exists but can't be read gives an empty group with no waiter, so no image
    // follows and the callback is not called.
    return engine::Group::create();
  }
  auto group = engine::Group::create();
  if (!valid_image_name(name)) {
    log::error("mod_ad_cache: refused image name", name);
    return group;
  }
  State& s = st();
  const bool first = !s.waiters.count(name);
  s.waiters[name].push_back({group, x, y, size_of(w), size_of(h), std::move(callback)});
  // The first waiter must register on_downloaded even when cache_ad_image already has the download
  // running. Later waiters need a start only when no download is listed, for instance between two
  // tries.
  if (first || !s.downloads.count(name)) start_download(name);
  return group;
}

}  // namespace tiltmoss::mod_ad_cache
