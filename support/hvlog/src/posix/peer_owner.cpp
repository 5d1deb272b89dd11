#include "posix/peer_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace halvo::log {
namespace {

/// An IPv6 address in the form of the kernel's lists: four 32-bit words in the order of their bytes in memory, each
/// read as a number of this machine. An IPv4 address is held as IPv6 holds it mapped.
using Address = std::array<std::uint32_t, 4>;

struct Endpoint {
  Address address;
  unsigned port;
  bool operator==(const Endpoint&) const = default;
};

constexpr std::uint32_t kMappedPrefix = 0xffff;
constexpr std::string_view kTimeWait = "06";  // A socket's ghost, which belongs to nobody.

std::optional<Endpoint> EndpointOf(const sockaddr_storage& socket_address) {
  if (socket_address.ss_family == AF_INET) {
    const auto& address = reinterpret_cast<const sockaddr_in&>(socket_address);
    return Endpoint{{0, 0, htonl(kMappedPrefix), address.sin_addr.s_addr}, ntohs(address.sin_port)};
  }
  if (socket_address.ss_family == AF_INET6) {
    const auto& address = reinterpret_cast<const sockaddr_in6&>(socket_address);
    Endpoint endpoint = {{}, ntohs(address.sin6_port)};
    std::memcpy(endpoint.address.data(), &address.sin6_addr, sizeof endpoint.address);
    return endpoint;
  }
  return std::nullopt;
}

bool ParseHex(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

/// "0100007F:0D05" from the IPv4 list, or 32 hexadecimal digits, a colon and the port from the IPv6 list.
std::optional<Endpoint> ParseEndpoint(std::string_view text) {
  constexpr std::size_t kWordDigits = 8;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Endpoint endpoint = {{0, 0, htonl(kMappedPrefix), 0}, 0};
  std::uint32_t port = 0;
  if (!ParseHex(text.substr(colon + 1), port)) return std::nullopt;
  endpoint.port = port;
  const std::string_view digits = text.substr(0, colon);
  if (digits.size() == kWordDigits)
    return ParseHex(digits, endpoint.address[3]) ? std::optional(endpoint) : std::nullopt;
  if (digits.size() != endpoint.address.size() * kWordDigits) return std::nullopt;
  for (std::size_t word = 0; word < endpoint.address.size(); ++word) {
    if (!ParseHex(digits.substr(word * kWordDigits, kWordDigits), endpoint.address[word])) return std::nullopt;
  }
  return endpoint;
}

/// A list's lines are "sl local remote state queues timer retransmits uid ...".
std::optional<uid_t> OwnerInList(const char* list, const Endpoint& peer, const Endpoint& self) {
  std::ifstream file(list);
  std::string line;
  std::getline(file, line);  // The column titles.
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string number, local, remote, state, queues, timer, retransmits;
    uid_t owner = 0;
    if (!(fields >> number >> local >> remote >> state >> queues >> timer >> retransmits >> owner)) continue;
    if (state != kTimeWait && ParseEndpoint(local) == peer && ParseEndpoint(remote) == self) return owner;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uid_t> PeerOwner(int socket) {
  sockaddr_storage peer = {}, self = {};
  socklen_t peer_size = sizeof peer, self_size = sizeof self;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&self), &self_size) != 0) {
    return std::nullopt;
  }
  const auto peer_end = EndpointOf(peer), self_end = EndpointOf(self);
  if (!peer_end || !self_end) return std::nullopt;
  // The other end's entry has the two addresses the other way round.
  for (const char* list : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (const auto owner = OwnerInList(list, *peer_end, *self_end)) return owner;
  }
  return std::nullopt;
}

}  // namespace halvo::log
