#include "basekit/socket_debugger.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "bytes/reader.h"

namespace halvo::common {
namespace {

using FrameLength = std::uint16_t;

}  // namespace

void SocketStream::write(const char* data, std::int32_t length) {
  for (const char* const end = data + length; socket_ && data < end;) {
    const ssize_t sent = TEMP_FAILURE_RETRY(send(socket_.Get(), data, end - data, MSG_NOSIGNAL));
    if (sent < 0) return;
    data += sent;
  }
}

bool SocketStream::Receive(bool wait) {
  if (!socket_) return false;
  while (!WholeFrameSize() && (wait || platform::IsReadable(socket_))) {
    char chunk[4096];
    const ssize_t got = TEMP_FAILURE_RETRY(recv(socket_.Get(), chunk, sizeof chunk, 0));
    if (got <= 0) return false;
    received_.append(chunk, got);
  }
  return true;
}

std::optional<std::size_t> SocketStream::WholeFrameSize() const {
  bytes::Reader in(bytes::AsBytes(received_));
  const auto length = in.Read<FrameLength>();
  if (!length || !in.Skip(*length)) return std::nullopt;
  return in.Position();
}

SocketDebugger::~SocketDebugger() = default;

std::int32_t SocketDebugger::Init(std::uint16_t port) {
  listener_ = platform::Descriptor();
  listener_ = platform::ListenOnLoopback(port);
  return listener_ ? 0 : -1;
}

bool SocketDebugger::TryAccept() {
  if (stream_.socket_ || !platform::IsReadable(listener_)) return false;
  stream_.socket_ = platform::Descriptor(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  return static_cast<bool>(stream_.socket_);
}

void SocketDebugger::Close() { stream_ = SocketStream(); }

void SocketDebugger::Process() {
  if (!stream_.socket_) {
    TryAccept();
  } else if (!stream_.Receive(/*wait=*/false)) {
    Close();
  }
}

void SocketDebugger::WaitCommand(const char** text, std::int32_t* length) { ReadCommand(/*wait=*/true, text, length); }

std::int32_t SocketDebugger::ProcessCommand(const char** text, std::int32_t* length) {
  return ReadCommand(/*wait=*/false, text, length) ? 0 : -1;
}

bool SocketDebugger::ReadCommand(bool wait, const char** text, std::int32_t* length) {
  const bool connected = stream_.Receive(wait);
  command_.clear();
  if (const auto size = stream_.WholeFrameSize()) {
    command_.assign(stream_.received_, sizeof(FrameLength), *size - sizeof(FrameLength));
    stream_.received_.erase(0, *size);
  }
  *text = command_.c_str();
  *length = static_cast<std::int32_t>(command_.size());
  return connected;
}

}  // namespace halvo::common
