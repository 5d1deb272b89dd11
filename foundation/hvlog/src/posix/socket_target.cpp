#include "posix/socket_target.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "hvlogbase/log.h"
#include "posix/peer_owner.h"

namespace halvo::log {
namespace {

using platform::Descriptor;

constexpr int kMaxReaders = 8;
/// Each look-up of a reader's user is a question to the kernel; a flood of connections waits for later lines.
constexpr int kAcceptsPerLine = 4;
constexpr std::size_t kMaxUnsent = 4 << 20;
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
/// Refusals past these are not logged, so that nobody can fill the disk with them.
constexpr int kRefusalsLogged = 10;

/// Sends as much as the socket takes at once. False when the reader has gone.
bool SendSome(const Descriptor& socket, std::string& unsent) {
  const ssize_t sent = send(socket.Get(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
  if (sent < 0) return errno == EAGAIN || errno == EINTR;
  unsent.erase(0, sent);
  return true;
}

}  // namespace

void SocketTarget::SetPort(unsigned port) {
  const std::lock_guard lock(mutex_);
  port_ = port;
}

bool SocketTarget::OnEnable(bool enable) {
  const std::lock_guard lock(mutex_);
  for (Reader& reader : readers_) SendSome(reader.socket, reader.unsent);
  readers_.clear();
  listener_ = enable ? platform::ListenOnLoopback(port_) : Descriptor();
  return !enable || listener_;
}

void SocketTarget::Put(std::string_view text) {
  std::vector<std::string> refusals;
  {
    const std::lock_guard lock(mutex_);
    AcceptReaders(refusals);
    for (Reader& reader : readers_) {
      if (reader.unsent.size() < kMaxUnsent) reader.unsent += text;
      if (!SendSome(reader.socket, reader.unsent)) reader.socket = Descriptor();
    }
    std::erase_if(readers_, [](const Reader& reader) { return !reader.socket; });
  }
  // With the lock released, since the lines come back here.
  for (const std::string& refusal : refusals) CLogWarning(0, refusal.c_str());
}

void SocketTarget::AcceptReaders(std::vector<std::string>& refusals) {
  for (int accepted = 0; accepted < kAcceptsPerLine && readers_.size() < kMaxReaders && platform::IsReadable(listener_);
       ++accepted) {
    Descriptor socket(accept4(listener_.Get(), nullptr, nullptr, kSocketFlags));
    if (!socket) return;
    // The log holds what the user's game does and is told: any other user of the machine could connect.
    const uid_t user = geteuid();
    const std::optional<uid_t> owner = PeerOwner(socket.Get());
    if (owner == user) {
      readers_.push_back({std::move(socket), {}});
      continue;
    }
    if (++refusals_ > kRefusalsLogged) continue;
    refusals.push_back("A reader of the log " +
                       (owner ? "of user " + std::to_string(*owner) : std::string("whose user is unknown")) +
                       " was refused: the log is served to user " + std::to_string(user) + " alone." +
                       (refusals_ == kRefusalsLogged ? " Further refusals are not logged." : ""));
  }
}

}  // namespace halvo::log
