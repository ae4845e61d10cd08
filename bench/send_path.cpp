#include <atomic>
#include <semaphore>

#include <asio/read.hpp>
#include <asio/write.hpp>

#include "bench/benchmarks.h"
#include "example/servers/tcp_server.h"
#include "net/my_tcp_client.h"

namespace quar::bench {
namespace {

using example::TcpServer;

constexpr std::int64_t kMessages = 1 << 14;
constexpr int kRounds = 5;
constexpr int kBodySize = 64 << 10;
/// Each receive takes up to a MiB, so that receiving is at its fastest.
constexpr int kBufferSize = 1 << 20;
/// How far the sender may run ahead of the reader, as a game would that does not queue without end.
constexpr std::int64_t kWindow = 8 << 20;

struct Blob : NetStruct {
  Blob() : body(kBodySize, 0x5A) { cmd = 1; }
  void GetData() override { sByteArray.WriteBytes(body); }
  Bytes body;
};

/// Counts up, and lets another thread wait for a count.
struct Counter {
  void Add(std::int64_t more) {
    value.fetch_add(more);
    value.notify_all();
  }
  void WaitFor(std::int64_t count) const {
    for (std::int64_t now = value.load(); now < count; now = value.load()) value.wait(now);
  }
  std::atomic<std::int64_t> value = 0;
};

std::unique_ptr<MyTcpClient> Connected(int port) {
  auto client = std::make_unique<MyTcpClient>("127.0.0.1", port, kBufferSize);
  const auto connected = std::make_shared<std::binary_semaphore>(0);
  client->OnConnected = [connected](MyTcpClient&) { connected->release(); };
  client->Connect();
  connected->acquire();
  return client;
}

}  // namespace

double SendPathRatio(const std::string& /*scratch*/) {
  Blob message;
  const Bytes frame = ToBytes(message.GetSendData(false));
  const auto frameSize = std::ssize(frame);

  Counter read;
  TcpServer reader([&](TcpServer::Socket& socket) {
    for (Bytes bytes(1 << 20);;) read.Add(static_cast<std::int64_t>(socket.read_some(asio::buffer(bytes))));
  });
  const auto sender = Connected(reader.Port());
  const auto ours = [&] {
    const std::int64_t start = read.value.load();
    for (std::int64_t i = 0; i < kMessages; ++i) {
      read.WaitFor(start + (i + 1) * frameSize - kWindow);
      sender->Send(message, false);
    }
    read.WaitFor(start + kMessages * frameSize);
  };

  Counter received;
  // The peer writes in blocks of many frames, as a kernel would hand them over.
  Bytes block;
  for (int i = 0; i < 64; ++i) Append(block, frame);
  std::counting_semaphore<> rounds(0);
  std::atomic<bool> finished = false;
  TcpServer writer([&](TcpServer::Socket& socket) {
    for (rounds.acquire(); !finished; rounds.acquire()) {
      for (int i = 0; i < kMessages / 64; ++i) asio::write(socket, asio::buffer(block));
    }
  });
  const auto receiver = Connected(writer.Port());
  receiver->OnMsgParse = [&](MyTcpClient&, const Bytes& body) {
    if (body.size() == static_cast<std::size_t>(frameSize - 6)) received.Add(1);
  };
  const auto theirs = [&] {
    const std::int64_t start = received.value.load();
    rounds.release();
    received.WaitFor(start + kMessages);
  };

  const double ratio = Ratio(kRounds, ours, theirs);
  finished = true;
  rounds.release();
  // The rounds and the one that warms up.
  const std::int64_t sent = (kRounds + 1) * kMessages;
  Require(received.value == sent && read.value == sent * frameSize, "a message went missing");
  return ratio;
}

}  // namespace quar::bench
