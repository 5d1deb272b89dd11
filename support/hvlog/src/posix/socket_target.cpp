#include "posix/socket_target.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace halvo::log {
namespace {

using platform::Descriptor;

constexpr int kMaxReaders = 8;
constexpr std::size_t kMaxUnsent = 4 << 20;
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

Descriptor ListenOnLoopback(unsigned port) {
  if (port == 0 || port > UINT16_MAX) return Descriptor();
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  Descriptor listener(socket(AF_INET, SOCK_STREAM | kSocketFlags, 0));
  const int reuse = 1;  // The previous run's connections may still be winding down.
  setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.Get(), kMaxReaders) != 0) {
    return Descriptor();
  }
  return listener;
}

/// Much cheaper than an accept that finds nobody.
bool HasCaller(const Descriptor& listener) {
  pollfd request = {.fd = listener.Get(), .events = POLLIN, .revents = 0};
  return poll(&request, 1, 0) > 0;
}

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
  listener_ = enable ? ListenOnLoopback(port_) : Descriptor();
  return !enable || listener_;
}

void SocketTarget::Put(std::string_view text) {
  const std::lock_guard lock(mutex_);
  AcceptReaders();
  for (Reader& reader : readers_) {
    if (reader.unsent.size() < kMaxUnsent) reader.unsent += text;
    if (!SendSome(reader.socket, reader.unsent)) reader.socket = Descriptor();
  }
  std::erase_if(readers_, [](const Reader& reader) { return !reader.socket; });
}

void SocketTarget::AcceptReaders() {
  while (readers_.size() < kMaxReaders && HasCaller(listener_)) {
    Descriptor socket(accept4(listener_.Get(), nullptr, nullptr, kSocketFlags));
    if (!socket) return;
    readers_.push_back({std::move(socket), {}});
  }
}

}  // namespace halvo::log
