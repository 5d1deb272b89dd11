/*
 * Asks the Linux kernel, over a netlink socket, which user owns the other end of a TCP connection.
 * PeerOwner takes both addresses of our socket, and FillIdentity turns them round to name the
 * peer's own socket. One request goes out and one answer comes back. A failure at any step gives
 * no owner, so callers must treat that as unknown.
 */
#include "posix/peer_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/descriptor.h"

namespace halvo::log {
namespace {

// The kernel expects the body right behind the header, so both go out as one block.
struct Request {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

/// The kernel's identity of a socket, from the other end's side: its local end is our peer, its remote end us.
bool FillIdentity(const sockaddr_storage& peer, const sockaddr_storage& self, inet_diag_req_v2& request) {
  inet_diag_sockid& id = request.id;
  if (peer.ss_family == AF_INET && self.ss_family == AF_INET) {
    const auto& from = reinterpret_cast<const sockaddr_in&>(peer);
    const auto& to = reinterpret_cast<const sockaddr_in&>(self);
    // With a reader on port 40000 and our end on 5000, the source is 40000 and the destination
    // 5000. Ports and addresses are already in network byte order, which the request uses too.
    id.idiag_sport = from.sin_port;
    id.idiag_dport = to.sin_port;
    std::memcpy(id.idiag_src, &from.sin_addr, sizeof from.sin_addr);
    std::memcpy(id.idiag_dst, &to.sin_addr, sizeof to.sin_addr);
  } else if (peer.ss_family == AF_INET6 && self.ss_family == AF_INET6) {
    const auto& from = reinterpret_cast<const sockaddr_in6&>(peer);
    const auto& to = reinterpret_cast<const sockaddr_in6&>(self);
    id.idiag_sport = from.sin6_port;
    id.idiag_dport = to.sin6_port;
    std::memcpy(id.idiag_src, &from.sin6_addr, sizeof from.sin6_addr);
    std::memcpy(id.idiag_dst, &to.sin6_addr, sizeof to.sin6_addr);
  } else {
    return false;
  }
  request.sdiag_family = peer.ss_family;
  request.sdiag_protocol = IPPROTO_TCP;
  // All state bits are set, so the request excludes none; the answer's state is checked later.
  request.idiag_states = ~0u;
  // We have no cookie from an earlier answer, so the socket is matched by its addresses and ports.
  id.idiag_cookie[0] = id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return true;
}

}  // namespace

std::optional<uid_t> PeerOwner(int socket) {
  sockaddr_storage peer = {}, self = {};
  socklen_t peer_size = sizeof peer, self_size = sizeof self;
  // Zeroing matters: an IPv4 address fills only 4 of the 16 address bytes, and the interface is
  // left at zero, which names none.
  Request request = {};
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&self), &self_size) != 0 ||
      !FillIdentity(peer, self, request.body)) {
    return std::nullopt;
  }
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;

  // The kernel answers a question about one socket before the send returns, so the receive never waits.
  const platform::Descriptor diagnosis(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!diagnosis || send(diagnosis.Get(), &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) {
    return std::nullopt;
  }
  // The buffer is read as a netlink header, so it needs that type's alignment.
  alignas(nlmsghdr) char answer[1024];
  const ssize_t size = recv(diagnosis.Get(), answer, sizeof answer, MSG_DONTWAIT);
  const auto* const header = reinterpret_cast<const nlmsghdr*>(answer);
  // The order counts: the size is checked before the header's fields are read, and the length
  // before the body is. An error answer has another type and ends here too.
  if (size < 0 || !NLMSG_OK(header, static_cast<unsigned>(size)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
      header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return std::nullopt;  // An error, such as that no such socket exists.
  }
  const auto* const found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
  // A socket's ghost belongs to nobody.
  if (found->idiag_state == TCP_TIME_WAIT) return std::nullopt;
  return found->idiag_uid;
}

}  // namespace halvo::log
