/*
 * Sends log text to the connected readers without waiting for them. Each has its own backlog,
 * which later calls go on sending, and one lock guards the listener and the readers.
 */
#include "posix/socket_target.h"

#include <sys/socket.h>

#include <cerrno>

namespace halvo::log {
namespace {

using platform::Descriptor;

constexpr int kMaxReaders = 8;
constexpr std::size_t kMaxUnsent = 4 << 20;
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

/// Sends as much as the socket takes at once. False when the reader has gone.
bool SendSome(const Descriptor& socket, std::string& unsent) {
  const ssize_t sent = send(socket.Get(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
  // A full or interrupted socket keeps its text for the next call; other errors end the reader.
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
  // One last try to send; what the socket does not take now is lost.
  for (Reader& reader : readers_) SendSome(reader.socket, reader.unsent);
  readers_.clear();
  listener_ = enable ? platform::ListenOnLoopback(port_) : Descriptor();
  return !enable || listener_;
}

void SocketTarget::Put(std::string_view text) {
  const std::lock_guard lock(mutex_);
  // Readers are accepted first, so a new one gets this text too.
  AcceptReaders();
  for (Reader& reader : readers_) {
    // A reader with 4 MiB waiting misses whole texts, never part of one.
    if (reader.unsent.size() < kMaxUnsent) reader.unsent += text;
    if (!SendSome(reader.socket, reader.unsent)) reader.socket = Descriptor();
  }
  std::erase_if(readers_, [](const Reader& reader) { return !reader.socket; });
}

void SocketTarget::AcceptReaders() {
  while (readers_.size() < kMaxReaders && platform::IsReadable(listener_)) {
    Descriptor socket(accept4(listener_.Get(), nullptr, nullptr, kSocketFlags));
    if (!socket) return;
    readers_.push_back({std::move(socket), {}});
  }
}

}  // namespace halvo::log
