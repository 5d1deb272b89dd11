#pragma once

#include <sys/types.h>

#include <optional>

namespace halvo::log {

/// The user who owns the other end of a TCP connection on this machine, asked of the kernel for that one socket of
/// this process's network, whose lists it never reads whole: an IPv6 socket that reaches an IPv4 listener is found as
/// well. Nothing when the other end is not found, such as when it has closed already or is on another machine.
std::optional<uid_t> PeerOwner(int socket);

}  // namespace halvo::log
