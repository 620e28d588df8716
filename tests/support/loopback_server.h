// An HTTP server on 127.0.0.1, on a free port, for tests of the network services. It runs on
// its own threads; what it received and how it answers are guarded, so a test reads and sets
// them between frames.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace harness {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // The decoded query parameters of the address (a form body's fields are among them too).
  std::map<std::string, std::string> query;
  std::string header(const std::string& lower_name) const;
};

struct CannedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  double delay_ms = 0;  // real time the server waits before answering (cut short by stop())
};

class LoopbackServer {
 public:
  LoopbackServer();   // listening once constructed
  ~LoopbackServer();  // stops and joins
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>"

  // Every request gets this answer until another is set.
  void answer(CannedAnswer a);
  // Answers taken in turn, one per request; the last one repeats.
  void answers(std::vector<CannedAnswer> list);
  std::vector<ReceivedRequest> received() const;
  size_t count() const;
  // Closes the socket: later requests are refused.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace harness
