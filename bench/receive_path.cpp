#include <atomic>
#include <semaphore>

#include <asio/read.hpp>
#include <asio/write.hpp>
#include <fmt/core.h>
#include <unistd.h>

#include "bench/benchmarks.h"
#include "example/servers/tcp_server.h"
#include "net/frame_layout.h"
#include "net/my_tcp_client.h"
#include "tests/net/context_switches.h"

namespace quar::bench {
namespace {

using example::TcpServer;
using test::ContextSwitches;

constexpr int kMessages = 256;
constexpr int kRounds = 7;
/// Every round sends them all, and so does the warm-up round before them.
constexpr std::int64_t kTotalMessages = std::int64_t{kRounds + 1} * kMessages;
/// A body of 1 MiB with the padding that the client hands over with it.
constexpr std::size_t kBodySize = frame::RoundUp(frame::kHeaderSize + (1 << 20)) - frame::kHeaderSize;
/// A game's usual receive size, which the loopback hands over in pieces of about this size anyway.
constexpr int kBufferSize = 64 << 10;

/// A peer that writes a round of frames, as fast as the kernel takes them, each time it is asked to.
class Writer {
 public:
  explicit Writer(const Bytes& frame)
      : m_server([this, &frame](TcpServer::Socket& socket) {
          m_thread = gettid();
          for (m_rounds.acquire(); !m_finished; m_rounds.acquire()) {
            for (int i = 0; i < kMessages; ++i) asio::write(socket, asio::buffer(frame));
          }
        }) {}
  ~Writer() {
    m_finished = true;
    m_rounds.release();
  }

  int Port() const { return m_server.Port(); }
  pid_t Thread() const { return m_thread; }
  void WriteRound() { m_rounds.release(); }

 private:
  std::counting_semaphore<> m_rounds{0};
  std::atomic<bool> m_finished = false;
  std::atomic<pid_t> m_thread = 0;
  TcpServer m_server;
};

}  // namespace

double ReceivePathRatio(const std::string& /*scratch*/) {
  Bytes frame(frame::kHeaderSize + kBodySize);
  StoreLittle(frame.data(), static_cast<std::int32_t>(kBodySize));
  StoreLittle(frame.data() + frame::kHeaderSize, std::uint16_t{1});

  std::atomic<std::int64_t> received = 0;
  Writer toUs(frame);
  MyTcpClient client("127.0.0.1", toUs.Port(), kBufferSize);
  std::binary_semaphore connected(0);
  client.OnConnected = [&](MyTcpClient&) { connected.release(); };
  client.OnMsgParse = [&](MyTcpClient&, const Bytes& body) {
    if (body.size() == kBodySize) received.fetch_add(1);
    received.notify_all();
  };
  client.Connect();
  connected.acquire();

  std::int64_t ourSwitches = 0;
  const auto ours = [&] {
    const std::int64_t start = received.load();
    const std::int64_t switchesBefore = ContextSwitches({gettid(), toUs.Thread()});
    toUs.WriteRound();
    for (std::int64_t now = start; now < start + kMessages; now = received.load()) received.wait(now);
    ourSwitches += ContextSwitches({gettid(), toUs.Thread()}) - switchesBefore;
  };

  // The peer reads each frame's header and then its body into an array of its own, as the client hands it over.
  Writer toThem(frame);
  asio::io_context io;
  TcpServer::Socket reader(io);
  reader.connect({asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(toThem.Port())});
  std::int64_t peerReceived = 0;
  std::int64_t theirSwitches = 0;
  const auto theirs = [&] {
    const std::int64_t switchesBefore = ContextSwitches({toUs.Thread(), toThem.Thread()});
    toThem.WriteRound();
    for (int i = 0; i < kMessages; ++i) {
      std::array<std::uint8_t, frame::kHeaderSize> header{};
      asio::read(reader, asio::buffer(header));
      Bytes body(static_cast<std::size_t>(LoadLittle<std::int32_t>(header.data())));
      asio::read(reader, asio::buffer(body));
      peerReceived += body.size() == kBodySize ? 1 : 0;
    }
    theirSwitches += ContextSwitches({toUs.Thread(), toThem.Thread()}) - switchesBefore;
  };

  const double ratio = Ratio(kRounds, ours, theirs);
  fmt::print(stderr, "  {:.1f} context switches per message against {:.1f}\n",
             static_cast<double>(ourSwitches) / kTotalMessages, static_cast<double>(theirSwitches) / kTotalMessages);
  Require(received == kTotalMessages && peerReceived == kTotalMessages, "a message went missing");
  return ratio;
}

}  // namespace quar::bench
