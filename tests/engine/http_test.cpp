// HTTP requests against a loopback server: what goes out, what comes back, and that every
// answer arrives from the frame loop.
#include "engine/http.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/harness.h"
#include "support/loopback_server.h"

namespace {

using engine::HttpRequest;
using engine::HttpResponse;

// Each test gets a fresh runtime and its own server, so request ids and queued answers start anew.
// A test sets the server's answer first, then sends, waits for the wire and runs a frame, which is
// when the handler is called.
class HttpTest : public ::testing::Test {
 protected:
  engine::Http& http() { return h.rt().service<engine::Http>(); }

  // Starts req and returns the slot its answer lands in.
  std::shared_ptr<std::optional<HttpResponse>> send(HttpRequest req) {
    // The handler holds its own reference to the slot, so a late answer still has somewhere to
    // land. An empty slot means no answer yet, which differs from an answer with is_error set.
    auto slot = std::make_shared<std::optional<HttpResponse>>();
    http().request(std::move(req), [slot](const HttpResponse& r) { *slot = r; });
    return slot;
  }
  // Waits for the wire, then one frame delivers.
  void settle() {
    // A failed ASSERT here leaves settle() but not the calling test, so callers check the slot
    // before they read it.
    ASSERT_TRUE(http().wait_transfers(10000));
    h.frames(1);
  }

  // Members are destroyed in reverse order, so the server goes before the runtime.
  harness::Harness h;
  harness::LoopbackServer server;
};

TEST_F(HttpTest, APostCarriesItsHeadersAndBodyAndTheAnswerComesInTheNextFrame) {
  server.answer({201, "{\"ok\":1}"});
  HttpRequest req;
  req.method = "POST";
  req.url = server.url() + "/a/";
  req.headers = {{"X-api-ver", "140"}, {"Content-Type", "application/x-www-form-urlencoded"}};
  req.body = "a=1&b=%20";
  auto got = send(req);
  ASSERT_TRUE(http().wait_transfers(10000));
  // Finished on the wire, but not delivered outside a frame.
  EXPECT_FALSE(got->has_value());
  // A request counts as pending until its handler has run, not just until its transfer ends.
  EXPECT_EQ(http().pending(), 1u);
  h.frames(1);
  ASSERT_TRUE(got->has_value());
  EXPECT_FALSE((*got)->is_error);
  EXPECT_EQ((*got)->status, 201);
  EXPECT_EQ((*got)->body, "{\"ok\":1}");
  EXPECT_EQ(http().pending(), 0u);

  auto r = server.received();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].path, "/a/");
  EXPECT_EQ(r[0].body, "a=1&b=%20");
  // The lookup ignores case: the header went out as X-api-ver.
  EXPECT_EQ(r[0].header("x-api-ver"), "140");
  EXPECT_EQ(r[0].header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r[0].header("expect"), "");
}

TEST_F(HttpTest, AnErrorStatusIsAnAnswerAndARefusedConnectionIsNot) {
  server.answer({500, "boom", "text/plain"});
  auto err = send({"GET", server.url() + "/x", {}, "", 30000});
  settle();
  ASSERT_TRUE(err->has_value());
  // is_error tells whether an answer came at all; a 500 is an answer, with its status and body
  // intact.
  EXPECT_FALSE((*err)->is_error);
  EXPECT_EQ((*err)->status, 500);
  EXPECT_EQ((*err)->body, "boom");

  // The URL is taken while the server still runs; after stop() nothing listens there and the
  // connection fails with status 0.
  std::string gone = server.url() + "/x";
  server.stop();
  auto down = send({"GET", gone, {}, "", 30000});
  settle();
  ASSERT_TRUE(down->has_value());
  EXPECT_TRUE((*down)->is_error);
  EXPECT_EQ((*down)->status, 0);
  EXPECT_FALSE((*down)->error.empty());
}

TEST_F(HttpTest, TheTimeOutRunsOnTheRuntimeClock) {
  server.answer({200, "late", "text/plain", 60000});
  auto got = send({"GET", server.url() + "/slow", {}, "", 1000});
  // The answer is held back far beyond the limit of 1000 ms. At 900 ms the request is still open;
  // 200 ms more makes 1100, which is past it.
  h.advance_ms(900);
  EXPECT_FALSE(got->has_value());
  h.advance_ms(200);
  ASSERT_TRUE(got->has_value());
  EXPECT_TRUE((*got)->is_error);
  EXPECT_EQ((*got)->error, "timed out");
}

TEST_F(HttpTest, ACancelledRequestNeverAnswers) {
  auto got = send({"GET", server.url() + "/c", {}, "", 30000});
  // The first request of a fresh runtime has id 1. The second cancel returns false because the
  // request is already gone.
  EXPECT_TRUE(http().cancel(1));
  EXPECT_FALSE(http().cancel(1));
  http().wait_transfers(2000);
  h.frames(2);
  EXPECT_FALSE(got->has_value());
}

TEST_F(HttpTest, RefusedRequestsStillAnswerFromTheFrameLoop) {
  // The harness keeps runs off the outside network; a bad method is refused as well.
  for (HttpRequest req : {HttpRequest{"GET", "http://service.example/a/", {}, "", 30000},
                          HttpRequest{"PUT", server.url() + "/a/", {}, "", 30000}}) {
    SCOPED_TRACE(req.method + " " + req.url);
    auto got = send(req);
    EXPECT_FALSE(got->has_value());
    // One frame is enough without waiting for the wire, since a refused request starts no
    // transfer.
    h.frames(1);
    ASSERT_TRUE(got->has_value());
    EXPECT_TRUE((*got)->is_error);
  }
  EXPECT_EQ(server.count(), 0u);
}

TEST_F(HttpTest, AHandlerMayStartTheNextRequest) {
  server.answers({{503, ""}, {200, "second"}});
  std::optional<HttpResponse> second;
  http().request({"GET", server.url() + "/1", {}, "", 30000}, [&](const HttpResponse&) {
    // The inner request starts while the first answer is being delivered, so it needs a wire wait
    // and a frame of its own: the first settle() leaves second empty.
    http().request({"GET", server.url() + "/2", {}, "", 30000}, [&](const HttpResponse& r) { second = r; });
  });
  settle();
  EXPECT_FALSE(second.has_value());
  settle();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->body, "second");
}

}  // namespace

namespace {

TEST_F(HttpTest, AnAnswerLongerThanTheRequestsLimitIsAFailedRequest) {
  // The limit is inclusive: 1000 bytes pass a limit of 1000 and 1001 fail. A limit of 0 still lets
  // an empty body through.
  struct Case {
    size_t body_bytes;
    size_t limit;
    bool fails;
  } cases[] = {
      {1000, 1000, false},
      {1001, 1000, true},
      {engine::kDefaultMaxBodyBytes, engine::kDefaultMaxBodyBytes, false},
      {engine::kDefaultMaxBodyBytes + 1, engine::kDefaultMaxBodyBytes, true},
      {0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.body_bytes) + " bytes, limit " + std::to_string(c.limit));
    server.answer({200, std::string(c.body_bytes, 'x'), "text/plain"});
    HttpRequest req{"GET", server.url() + "/big", {}, "", 30000};
    req.max_body_bytes = c.limit;
    auto got = send(req);
    settle();
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ((*got)->is_error, c.fails);
    if (c.fails) {
      EXPECT_EQ((*got)->error, "answer longer than " + std::to_string(c.limit) + " bytes");
      // An overlong body is dropped whole, not cut to the limit.
      EXPECT_TRUE((*got)->body.empty());
    } else {
      EXPECT_EQ((*got)->body.size(), c.body_bytes);
    }
  }
  // The default limit is the one a request gets without asking.
  EXPECT_EQ(HttpRequest{}.max_body_bytes, engine::kDefaultMaxBodyBytes);
}

}  // namespace
