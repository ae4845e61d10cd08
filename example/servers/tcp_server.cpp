#include "example/servers/tcp_server.h"

#include <array>

#include <asio/write.hpp>

namespace quar::example {

TcpServer::TcpServer(std::function<void(Socket&)> serve)
    : m_thread([this, serve = std::move(serve)](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
          try {
            Socket socket = m_acceptor.accept();
            socket.set_option(asio::ip::tcp::no_delay(true));
            if (!stop.stop_requested()) serve(socket);
          } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): the client has gone.
          }
        }
      }) {}

TcpServer::~TcpServer() {
  m_thread.request_stop();
  std::error_code ignored;
  std::ignore = Socket(m_io).connect(m_address, ignored);  // Ends the wait for a connection.
}

void Echo(TcpServer::Socket& socket) {
  for (std::array<char, 4096> bytes{};;)
    asio::write(socket, asio::buffer(bytes, socket.read_some(asio::buffer(bytes))));
}

}  // namespace quar::example
