/*
 * Asks the kernel which IPv4 source address it would pick for a destination, and gives an empty
 * string on each failure.
 */
#include "engine/local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

std::string datagram_local_address(const std::string& host, int port) {
  // Checked before the cast to uint16_t, which would turn 65537 into port 1.
  if (port <= 0 || port > 65535) return "";
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return "";
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return "";
  std::string out;
  sockaddr_in local{};
  socklen_t len = sizeof local;
  // Until connect has chosen a route, getsockname would report only the unspecified address.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) out = text;
  }
  ::close(fd);
  return out;
}

}  // namespace engine
