#include "platform/descriptor.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halvo::platform {

Descriptor::~Descriptor() {
  if (number_ >= 0) close(number_);
}

Descriptor CreateForWriting(const char* host_path) {
  return Descriptor(open(host_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

Descriptor CreatePrivateFile(const char* host_path) {
  unlink(host_path);
  return Descriptor(open(host_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

bool WriteAll(int descriptor, std::string_view data) { return WriteCounted(descriptor, data).error == 0; }

Written WriteCounted(int descriptor, std::string_view data) {
  Written written;
  while (!data.empty()) {
    const auto count = TEMP_FAILURE_RETRY(write(descriptor, data.data(), data.size()));
    if (count <= 0) {
      written.error = count < 0 ? errno : ENOSPC;
      break;
    }
    written.kept += static_cast<std::size_t>(count);
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return written;
}

Descriptor ListenOnLoopback(unsigned port) {
  constexpr int kBacklog = 8;
  if (port == 0 || port > UINT16_MAX) return Descriptor();
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  Descriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int reuse = 1;  // The previous run's connections may still be winding down.
  setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.Get(), kBacklog) != 0) {
    return Descriptor();
  }
  return listener;
}

bool IsReadable(const Descriptor& descriptor) {
  pollfd request = {.fd = descriptor.Get(), .events = POLLIN, .revents = 0};
  return poll(&request, 1, 0) > 0;
}

}  // namespace halvo::platform
