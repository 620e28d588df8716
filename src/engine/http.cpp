/*
 * Runs HTTP transfers on one libcurl multi handle, driven from the frame loop. request() stores a
 * Transfer in transfers_ under a rising id; collect() moves the sockets forward and marks ended
 * transfers as finished; poll(), called in the network phase, adds time-outs, then takes finished
 * transfers out of the map and runs their handlers. wait_transfers() shares collect(), so it can
 * complete work but delivers nothing. An easy handle sits in the multi handle only while its
 * transfer is unfinished, and must leave it before being freed.
 */
#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/runtime.h"

namespace engine {

// The map holds it by unique_ptr, so its address stays fixed: libcurl keeps raw pointers to it and
// to errbuf while the easy handle lives.
struct Http::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  size_t max_body = kDefaultMaxBodyBytes;
  bool too_large = false;
  char errbuf[CURL_ERROR_SIZE] = {};
  double deadline_ms = 0;
  HttpHandler on_done;
  bool finished = false;  // result is ready; delivered in the next network phase
  HttpResponse result;

  // The easy handle goes first because it still refers to the header list.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

CURLM* as_multi(void* p) {
  return static_cast<CURLM*>(p);
}

}  // namespace

size_t Http::on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Subtracting n from the limit, instead of adding it to the size, cannot overflow. With max_body
  // 10 and 6 bytes received, a piece of 4 fits exactly (6 > 6 is false) and a piece of 5 is
  // refused (6 > 5).
  if (n > t->max_body || t->received.size() > t->max_body - n) {
    t->too_large = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  t->received.append(data, n);
  return n;
}

namespace {

// Compares the parsed host, not the URL text, so a longer name that merely begins with "localhost"
// does not match. A URL libcurl cannot parse counts as not loopback. An IPv6 host comes back in
// its brackets.
bool is_loopback(const std::string& url) {
  CURLU* u = curl_url();
  bool ok = false;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
      std::string h = host;
      std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
      ok = h == "127.0.0.1" || h == "localhost" || h == "[::1]";
      curl_free(host);
    }
  }
  curl_url_cleanup(u);
  return ok;
}

}  // namespace

Http::Http(Runtime& rt) : rt_(rt) {
  // libcurl's global set-up is per process, so several Http objects must share one call.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  phase_id_ = rt_.add_frame_phase(Runtime::kPhaseNetwork, [this](const FrameEvent&) { poll(); });
}

Http::~Http() {
  // The phase captures this, so it is removed before the members it uses are torn down.
  rt_.remove_frame_phase(phase_id_);
  for (auto& [id, t] : transfers_)
    if (t->easy && !t->finished) curl_multi_remove_handle(as_multi(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(as_multi(multi_));
}

HttpRequestId Http::request(HttpRequest req, HttpHandler on_done) {
  auto t = std::make_unique<Transfer>();
  t->id = next_id_++;
  t->on_done = std::move(on_done);
  t->deadline_ms = rt_.now_ms() + req.timeout_ms;
  t->max_body = req.max_body_bytes;

  // A refusal only stores an error result. The transfer still enters the map below, and the next
  // poll() delivers it like any other answer.
  auto refuse = [&](const std::string& why) {
    t->finished = true;
    t->result.is_error = true;
    t->result.error = why;
  };
  if (loopback_only_ && !is_loopback(req.url)) {
    refuse("host not reachable from this run: " + req.url);
  } else if (req.method != "GET" && req.method != "POST") {
    refuse("unsupported method " + req.method);
  } else {
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // libcurl reads 0 as no time-out at all, and a value such as 0.5 would be cut to 0 by the
    // cast, hence the floor of 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, req.timeout_ms)));
    // The handle carries the id rather than a pointer, and collect() looks it up in the map.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(t->id)));
    if (req.method == "POST") {
      // The size must be set before the copy: without it libcurl would measure the body as a C
      // string and stop at the first NUL byte.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
    }
    // A body goes out at once, never after a "100 Continue" round trip.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const auto& [name, value] : req.headers)
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(as_multi(multi_), e) != CURLM_OK) refuse("the transfer could not start");
  }
  HttpRequestId id = t->id;
  transfers_.emplace(id, std::move(t));
  return id;
}

bool Http::cancel(HttpRequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  Transfer& t = *it->second;
  if (t.easy && !t.finished) curl_multi_remove_handle(as_multi(multi_), t.easy);
  transfers_.erase(it);
  return true;
}

void Http::finish(Transfer& t, HttpResponse response) {
  if (t.easy) curl_multi_remove_handle(as_multi(multi_), t.easy);
  t.finished = true;
  t.result = std::move(response);
}

// Moves every transfer that has ended on the wire to the finished state.
void Http::collect() {
  int running = 0;
  curl_multi_perform(as_multi(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(as_multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    auto it = transfers_.find(static_cast<HttpRequestId>(reinterpret_cast<uintptr_t>(priv)));
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    HttpResponse r;
    // CURLE_OK means an answer arrived, whatever its status: a 404 ends here with is_error false
    // and status 404.
    if (msg->data.result == CURLE_OK) {
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.body = std::move(t.received);
    } else if (t.too_large) {
      r.is_error = true;
      r.error = "answer longer than " + std::to_string(t.max_body) + " bytes";
    } else {
      r.is_error = true;
      r.error = t.errbuf[0] ? t.errbuf : curl_easy_strerror(msg->data.result);
    }
    // This comes last because removing the easy handle from the multi handle invalidates msg.
    finish(t, std::move(r));
  }
}

void Http::poll() {
  if (transfers_.empty()) return;
  // Collecting before the deadline check lets an answer that is already here win over a time-out
  // falling due in the same frame.
  collect();
  double now = rt_.now_ms();
  for (auto& [id, t] : transfers_) {
    if (t->finished || now < t->deadline_ms) continue;
    HttpResponse r;
    r.is_error = true;
    r.error = "timed out";
    finish(*t, std::move(r));
  }
  // Handlers may start or cancel requests: take the finished ones out before running any.
  std::vector<std::unique_ptr<Transfer>> done;
  // The map is ordered by id, so handlers of one frame run in the order their requests were made.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second->finished) {
      done.push_back(std::move(it->second));
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& t : done) {
    if (!t->on_done) continue;
    rt_.guarded([&] { t->on_done(t->result); });
  }
}

bool Http::wait_transfers(double real_timeout_ms) {
  using clock = std::chrono::steady_clock;
  auto until = clock::now() + std::chrono::microseconds(static_cast<int64_t>(real_timeout_ms * 1000));
  for (;;) {
    // Work is collected before the clock is checked, so even a zero time-out makes one pass. The
    // poll below wakes on socket activity or after 20 ms, which keeps the check for
    // real_timeout_ms frequent.
    collect();
    bool running =
        std::any_of(transfers_.begin(), transfers_.end(), [](const auto& p) { return !p.second->finished; });
    if (!running) return true;
    if (clock::now() >= until) return false;
    curl_multi_poll(as_multi(multi_), nullptr, 0, 20, nullptr);
  }
}

}  // namespace engine
