// HTTP requests: an engine service of the runtime (rt.service<Http>()), on libcurl's multi
// interface, polled in the runtime's network phase.
//
// A request's completion is delivered from the frame loop, never from inside request(): even
// a request refused at once (bad address, unreachable host) answers in the next frame. The
// time-out counts on the runtime's clock, so a virtual clock times requests out as it moves;
// the transport also stops after the same span of real time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Runtime;

// Answers longer than this fail unless the request allows more (HttpRequest::max_body_bytes).
inline constexpr size_t kDefaultMaxBodyBytes = size_t{4} << 20;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given, in order
  std::string body;
  double timeout_ms = 30000;
  // An answer body longer than this ends the transfer as a failed request.
  size_t max_body_bytes = kDefaultMaxBodyBytes;
};

struct HttpResponse {
  bool is_error = false;  // no answer: transport failure or time-out (status stays 0)
  long status = 0;
  std::string body;
  std::string error;  // what went wrong, when is_error
};

using HttpRequestId = uint64_t;
using HttpHandler = std::function<void(const HttpResponse&)>;

class Http {
 public:
  explicit Http(Runtime& rt);
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Starts the request; on_done runs once, in a later frame, unless the request is cancelled.
  HttpRequestId request(HttpRequest req, HttpHandler on_done);
  // Drops the request; its handler never runs. False when it is not pending.
  bool cancel(HttpRequestId id);
  // Requests started and not yet delivered.
  size_t pending() const { return transfers_.size(); }

  // Only hosts on this machine (127.0.0.1, ::1, localhost) are contacted; a request to any
  // other host fails as unreachable. Test runs keep off the outside network this way.
  void set_loopback_only(bool on) { loopback_only_ = on; }

  // Blocks, in real time, until every transfer in flight has finished on the wire or
  // real_timeout_ms has passed; true when none is left running. Nothing is delivered here:
  // finished requests still answer in the next frame. For runs on a virtual clock, whose
  // frames do not wait for the network.
  bool wait_transfers(double real_timeout_ms);

 private:
  struct Transfer;

  static size_t on_body(char* data, size_t size, size_t count, void* transfer);
  void poll();
  void collect();
  void finish(Transfer& t, HttpResponse response);

  Runtime& rt_;
  void* multi_ = nullptr;
  uint64_t phase_id_ = 0;
  HttpRequestId next_id_ = 1;
  bool loopback_only_ = false;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
