// The local end of a datagram route: read without sending anything.
#include "engine/local_address.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalAddress, TheLocalEndOfARouteOrNothing) {
  struct Case {
    const char* host;
    int port;
    const char* expected;
  };
  const Case cases[] = {
      {"127.0.0.1", 80, "127.0.0.1"},                         // the loopback route's own end
      {"127.0.0.1", 0, ""},                                   // no such port
      {"127.0.0.1", 70000, ""},       {"localhost", 80, ""},  // names are not looked up
      {"192.168.1", 80, ""},          {"", 80, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
    EXPECT_EQ(engine::datagram_local_address(c.host, c.port), c.expected);
  }
}

}  // namespace
