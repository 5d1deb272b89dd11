// Other users and private views of the machine, for tests of what a second user can plant, of a full disk and of a
// loopback that nobody else shares. Each needs root, as tests run in CI; without it the helpers say so, and the tests
// that use them skip themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "testkit/process.h"

namespace halvo::testkit {

/// A user id, as the system's own type holds it.
using UserId = std::uint32_t;

/// Why these helpers cannot work in this process, such as "needs root"; nothing when they can.
std::optional<std::string> WhyNoIsolation();

/// Two user ids that no account of this machine uses: one that plants things, and one whose files are at stake.
inline constexpr UserId kAttacker = 61'001;
inline constexpr UserId kVictim = 61'002;

/// Runs `body` in a forked child that has dropped to `uid` (its group as well, with no supplementary groups) with
/// `setresuid`, and gives the child's exit code: `body`'s result, or 125 when the change of user failed and 126 when
/// `body` threw. The child ends with `_exit`, so nothing of this process's state runs twice.
int AsUser(UserId uid, const std::function<int()>& body);

/// Changes the owner of a path that a test made as root, without following a link at its end.
void GiveTo(const std::string& path, UserId uid);

/// The command, run as `uid` through the same change of user as `AsUser`.
Command AsUserCommand(UserId uid, Command command);

/// The command, run in a mount namespace of its own in which `directory` is a fresh tmpfs of `bytes` bytes, made
/// with mode 0755 and owned by `owner`. Nothing of it is seen outside, and it goes with the command.
Command WithSmallDisk(Command command, const std::string& directory, std::size_t bytes, UserId owner = 0);

/// The command, run in a mount namespace of its own in which `directory` cannot be written to, not even by root.
Command WithReadOnlyFolder(Command command, const std::string& directory);

/// The command, run in a network namespace of its own whose loopback is up: a port there is free whatever the
/// machine's own loopback holds.
Command InOwnNetwork(Command command);

/// Moves this process into a network namespace of its own whose loopback is up. Throws when it cannot.
void EnterOwnNetwork();

}  // namespace halvo::testkit
