/*
 * Reserves a loopback port by binding a socket without listening on it, and makes plain IPv4
 * connections to it. Until Occupy is called, a connection finds no listener there unless another
 * socket listens on that port.
 */
#include "testkit/port.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <system_error>

namespace halvo::testkit {
namespace {

using platform::Descriptor;

sockaddr_in Address(const char* host, unsigned port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {inet_addr(host)}, .sin_zero = {}};
}

}  // namespace

Port::Port() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
  const int reuse = 1;
  // Linux lets a second socket with this option bind the same port as long as neither listens.
  setsockopt(socket_.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  // Port 0 asks the system to choose; getsockname then tells which port it was.
  sockaddr_in address = Address("127.0.0.1", 0);
  socklen_t size = sizeof address;
  if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0) {
    throw std::system_error(errno, std::generic_category(), "no free port");
  }
  getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  number_ = ntohs(address.sin_port);
}

void Port::Occupy() const { listen(socket_.Get(), 1); }

Descriptor Port::Connect(const char* host) const {
  Descriptor client(socket(AF_INET, SOCK_STREAM, 0));
  const sockaddr_in address = Address(host, number_);
  const bool connected = connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  return connected ? std::move(client) : Descriptor();
}

std::string ReceiveAll(const Descriptor& socket) {
  std::string received;
  char buffer[1 << 16];
  // recv gives 0 at the close and -1 on an error, and either ends the loop with what has arrived.
  for (ssize_t count; (count = recv(socket.Get(), buffer, sizeof buffer, 0)) > 0;) received.append(buffer, count);
  return received;
}

}  // namespace halvo::testkit
