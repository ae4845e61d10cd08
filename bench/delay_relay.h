#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace quar::bench {

/// A TCP forwarder on a free loopback port that stands for a long link: each connection to it gets one to the target,
/// and every byte read from either side is written to the other `delay` after it arrived. Bandwidth is not limited.
/// It serves on a thread of its own from construction to destruction; destruction cuts the connections that are open.
class DelayRelay {
 public:
  DelayRelay(int targetPort, std::chrono::milliseconds delay);
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;
  ~DelayRelay();

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()); }

 private:
  void Accept();

  const asio::ip::tcp::endpoint m_target;
  const std::chrono::milliseconds m_delay;
  asio::io_context m_io;
  asio::ip::tcp::acceptor m_acceptor{m_io, {asio::ip::address_v4::loopback(), 0}};
  std::jthread m_thread;
};

}  // namespace quar::bench
