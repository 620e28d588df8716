/*
 * Answers HTTP requests from a script and records each GET or POST that reaches it. Both routes
 * end in Impl::handle, which stores the request and takes the next answer under one mutex; the
 * test's thread replaces the script and copies the records under the same mutex. The constructor
 * binds the port, starts the listening thread and returns once the accept loop runs. Stopping
 * first wakes handlers waiting out a delay, then ends the loop and joins its thread.
 */
#include "support/loopback_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace harness {

// The name must be given in lower case, as handle() stores it. A missing header and an empty one
// both give "".
std::string ReceivedRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? "" : it->second;
}

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mu;
  std::condition_variable stopping_cv;
  bool stopping = false;
  // Must hold at least one answer: handle() indexes with size() - 1, which would wrap on an empty
  // list.
  std::vector<CannedAnswer> script{CannedAnswer{200, "{}"}};
  size_t next = 0;
  std::vector<ReceivedRequest> got;

  void handle(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    CannedAnswer a;
    {
      std::lock_guard lock(mu);
      ReceivedRequest r{req.method, req.path, {}, body, {}};
      for (const auto& [k, v] : req.headers) {
        std::string name = k;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // A repeated header keeps the value read last.
        r.headers[name] = v;
      }
      for (const auto& [k, v] : req.params) r.query[k] = v;
      got.push_back(std::move(r));
      // With two answers, three requests take indexes 0, 1 and 1.
      a = script[std::min(next, script.size() - 1)];
      ++next;
    }
    if (a.delay_ms > 0) {
      std::unique_lock lock(mu);
      // The wait releases the mutex, so other requests and the test's reads go on during a delay.
      stopping_cv.wait_for(lock, std::chrono::microseconds(static_cast<int64_t>(a.delay_ms * 1000)),
                           [&] { return stopping; });
    }
    res.status = a.status;
    res.set_content(a.body, a.content_type.c_str());
  }

  void stop() {
    {
      // Set under the mutex so that a handler about to wait can't miss the wake-up.
      std::lock_guard lock(mu);
      stopping = true;
    }
    stopping_cv.notify_all();
    server.stop();
    // The check lets the destructor run after an explicit stop().
    if (thread.joinable()) thread.join();
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  Impl& i = *impl_;
  i.server.Get(".*",
               [&i](const httplib::Request& req, httplib::Response& res) { i.handle(req, res, req.body); });
  // Bodies are read through a content reader: the library's own reading refuses form bodies over
  // 8 KiB (a batch of analytics records is larger).
  i.server.Post(
      ".*", [&i](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        std::string body;
        read([&body](const char* data, size_t n) {
          body.append(data, n);
          return true;
        });
        i.handle(req, res, body);
      });
  // One request per connection: a client that keeps its connection would hold stop() up.
  i.server.set_keep_alive_max_count(1);
  i.port = i.server.bind_to_any_port("127.0.0.1");
  i.thread = std::thread([&i] { i.server.listen_after_bind(); });
  // stop() is only heard once the accept loop runs.
  while (!i.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  impl_->stop();
}

int LoopbackServer::port() const {
  return impl_->port;
}
std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void LoopbackServer::answer(CannedAnswer a) {
  answers({std::move(a)});
}

void LoopbackServer::answers(std::vector<CannedAnswer> list) {
  std::lock_guard lock(impl_->mu);
  // An empty list becomes one default answer: status 200 with an empty body, not the initial "{}".
  if (list.empty()) list.push_back(CannedAnswer{});
  impl_->script = std::move(list);
  impl_->next = 0;
}

std::vector<ReceivedRequest> LoopbackServer::received() const {
  std::lock_guard lock(impl_->mu);
  return impl_->got;
}

size_t LoopbackServer::count() const {
  std::lock_guard lock(impl_->mu);
  return impl_->got.size();
}

void LoopbackServer::stop() {
  impl_->stop();
}

}  // namespace harness
