// The device's own address on the local network, as the platform's socket layer reports it.
#pragma once

#include <string>

namespace engine {

// The IPv4 address the system would send from to host:port (a numeric IPv4 address): a datagram
// socket is connected there, which sends nothing, and its local end is read. "" when the
// system has no route or the host is not a numeric IPv4 address.
std::string datagram_local_address(const std::string& host, int port);

}  // namespace engine
