#pragma once

#include <functional>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace quar::example {

/// A TCP server on a free loopback port that serves one connection after another, with blocking calls on a thread of
/// its own. Its clients must have closed, or be closed by `serve`, before it is destroyed.
class TcpServer {
 public:
  using Socket = asio::ip::tcp::socket;

  /// The connection is closed when `serve` returns or a socket call in it fails.
  explicit TcpServer(std::function<void(Socket&)> serve);
  ~TcpServer();

  int Port() const { return m_address.port(); }

 private:
  asio::io_context m_io;
  asio::ip::tcp::acceptor m_acceptor{m_io, {asio::ip::address_v4::loopback(), 0}};
  const asio::ip::tcp::endpoint m_address = m_acceptor.local_endpoint();
  std::jthread m_thread;
};

/// The example's game server: it sends every byte back, and so answers each message with itself.
void Echo(TcpServer::Socket& socket);

}  // namespace quar::example
