#pragma once

#include <sys/types.h>

#include <optional>

namespace halvo::log {

/// The user who owns the other end of a TCP connection on this machine, from the kernel's lists of the TCP sockets of
/// this process's network: both IPv4 and IPv6, since an IPv6 socket may reach an IPv4 listener. Nothing when the other
/// end is not listed, such as when it has closed already or is on another machine.
std::optional<uid_t> PeerOwner(int socket);

}  // namespace halvo::log
