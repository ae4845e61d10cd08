#include "bench/delay_relay.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include <asio/connect.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

namespace quar::bench {
namespace {

using asio::ip::tcp;
using Steady = std::chrono::steady_clock;

/// One direction of a connection: bytes wait in arrival order until they are due, and the end of the stream follows
/// the last of them.
class Lane {
 public:
  Lane(tcp::socket& from, tcp::socket& to, std::chrono::milliseconds delay)
      : m_from(from), m_to(to), m_delay(delay), m_timer(from.get_executor()) {}

  /// `keep` holds whatever owns the sockets until the lane has finished.
  void Start(const std::shared_ptr<void>& keep) { Read(keep); }

 private:
  struct Piece {
    Steady::time_point due;
    std::vector<char> bytes;
  };

  void Read(const std::shared_ptr<void>& keep) {
    m_from.async_read_some(asio::buffer(m_buffer), [this, keep](std::error_code error, std::size_t size) {
      if (error) {
        m_ended = true;
      } else {
        m_waiting.push_back(
            {Steady::now() + m_delay, {m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size)}});
        Read(keep);
      }
      if (!m_writing) WriteNext(keep);
    });
  }

  void WriteNext(const std::shared_ptr<void>& keep) {
    m_writing = !m_waiting.empty();
    if (!m_writing) {
      std::error_code ignored;
      if (m_ended) std::ignore = m_to.shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    m_timer.expires_at(m_waiting.front().due);
    m_timer.async_wait([this, keep](std::error_code) {
      asio::async_write(m_to, asio::buffer(m_waiting.front().bytes), [this, keep](std::error_code error, std::size_t) {
        m_waiting.pop_front();
        if (error) {
          std::error_code ignored;
          std::ignore = m_from.close(ignored);  // The other side has gone, so this one is cut too.
          m_waiting.clear();
        }
        WriteNext(keep);
      });
    });
  }

  tcp::socket& m_from;
  tcp::socket& m_to;
  const std::chrono::milliseconds m_delay;
  asio::steady_timer m_timer;
  std::array<char, 64 << 10> m_buffer{};
  std::deque<Piece> m_waiting;
  bool m_writing = false;
  bool m_ended = false;
};

/// A client's connection and the one made for it, with a lane each way. It lives while either lane has work.
struct Link {
  Link(tcp::socket accepted, std::chrono::milliseconds delay)
      : client(std::move(accepted)),
        server(client.get_executor()),
        up(client, server, delay),
        down(server, client, delay) {}

  tcp::socket client;
  tcp::socket server;
  Lane up;
  Lane down;
};

}  // namespace

DelayRelay::DelayRelay(int targetPort, std::chrono::milliseconds delay)
    : m_target(asio::ip::address_v4::loopback(), static_cast<asio::ip::port_type>(targetPort)), m_delay(delay) {
  Accept();
  m_thread = std::jthread([this] { m_io.run(); });
}

DelayRelay::~DelayRelay() { m_io.stop(); }

void DelayRelay::Accept() {
  m_acceptor.async_accept([this](std::error_code error, tcp::socket accepted) {
    if (error) return;
    const auto link = std::make_shared<Link>(std::move(accepted), m_delay);
    link->server.async_connect(m_target, [link](std::error_code failed) {
      if (failed) return;
      std::error_code ignored;
      for (tcp::socket* socket : {&link->client, &link->server}) {
        std::ignore = socket->set_option(tcp::no_delay(true), ignored);
      }
      link->up.Start(link);
      link->down.Start(link);
    });
    Accept();
  });
}

}  // namespace quar::bench
