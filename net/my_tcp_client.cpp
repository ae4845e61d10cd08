#include "net/my_tcp_client.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include <asio/bind_allocator.hpp>
#include <asio/bind_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <fmt/core.h>

#include "core/quar_engine_log.h"
#include "net/loop_buff.h"
#include "platform/console.h"
#include "platform/worker.h"

namespace quar {
namespace {

using asio::ip::tcp;

/// Frames are built in buffers that all clients share.
std::mutex s_framingLock;

template <class... Arguments>
std::string Line(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
  return "[MyTcpClient]" + fmt::format(format, std::forward<Arguments>(arguments)...);
}
/// A log handler that throws must not keep a connection from closing.
void Write(QuarLogType type, const std::string& line) {
  Console::Guard([&] { QuarEngineLog::Log(line, type); });
}
template <class... Arguments>
void Log(QuarLogType type, fmt::format_string<Arguments...> format, Arguments&&... arguments) {
  Write(type, Line(format, std::forward<Arguments>(arguments)...));
}
constexpr QuarLogType kInfo = QuarLogType::Info;
constexpr QuarLogType kError = QuarLogType::Error;

/// The end of the stream is no error of the socket's.
std::string CodeName(const std::error_code& error) {
  return ToString(error == asio::error::eof ? SocketError::Success : SocketErrorOf(error));
}

struct Address {
  std::string host;
  int port = 0;
  tcp::endpoint endPoint;
};

std::optional<Address> ParseAddress(const std::string& host, int port) {
  if (!std::in_range<std::uint16_t>(port)) throw OutOfRangeError("port");
  try {
    if (host.empty()) throw ArgumentError("the host is empty");
    std::error_code notNumeric;
    asio::ip::address address = asio::ip::make_address(host, notNumeric);
    if (asio::io_context io; notNumeric) {
      const auto found = tcp::resolver(io).resolve(host, "");
      if (found.empty()) throw IoError("no address for " + host);
      address = found.begin()->endpoint().address();
    }
    return Address{host, port, {address, static_cast<std::uint16_t>(port)}};
  } catch (const std::exception&) {
    Log(kError, "ParseAddress error{}", CurrentError().Text());
    return std::nullopt;
  }
}

/// Room for one socket operation at a time, so that a warm send allocates nothing. An operation that does not fit, or
/// that comes while another holds the room, gets memory of its own.
class OperationMemory {
 public:
  void* Allocate(std::size_t size) {
    if (size <= sizeof(m_room) && !m_taken.exchange(true, std::memory_order_acquire)) return m_room.data();
    return ::operator new(size);
  }
  void Free(void* memory) {
    if (memory == m_room.data()) return m_taken.store(false, std::memory_order_release);
    ::operator delete(memory);
  }

 private:
  alignas(std::max_align_t) std::array<std::byte, 512> m_room{};
  std::atomic<bool> m_taken = false;
};

template <class T>
struct OperationAllocator {
  using value_type = T;

  explicit OperationAllocator(OperationMemory& memory) : memory(&memory) {}
  template <class U>
  OperationAllocator(const OperationAllocator<U>& other) : memory(other.memory) {}  // NOLINT: asio converts them.

  T* allocate(std::size_t count) { return static_cast<T*>(memory->Allocate(count * sizeof(T))); }
  void deallocate(T* pointer, std::size_t /*count*/) { memory->Free(pointer); }
  bool operator==(const OperationAllocator&) const = default;

  OperationMemory* memory;
};

/// One socket with its buffers. Its completions hold it, so the late ones of a closed socket touch nothing of the next.
struct Link {
  Link(asio::io_context& io, Address to, int bufferSize)
      : address(std::move(to)),
        socket(io),
        receiveBuffer(static_cast<std::size_t>(bufferSize)),
        receiveLoopBuffer(bufferSize),
        sendLoopBuffer(bufferSize) {}

  const Address address;
  tcp::socket socket;
  bool connected = false;

  // Only the handlers' strand uses these two.
  Bytes receiveBuffer;
  LoopBuff receiveLoopBuffer;

  /// What waits for the send in flight. It takes turns with `sending`, so that neither is allocated again.
  LoopBuff sendLoopBuffer;
  Bytes sending;  ///< What the socket has been given; empty while no send is in flight.
  std::size_t sent = 0;
};
using LinkPtr = std::shared_ptr<Link>;

}  // namespace

/// The client's state. Its threads share it, so that a handler may destroy the client.
///
/// Connect and receive completions, and with them every handler, run on one strand, one at a time; send completions
/// run beside it, so that a handler that waits holds up no send. Nothing outside runs while `m_lock` is held.
class MyTcpClient::Session {
 public:
  Session(MyTcpClient& client, std::optional<Address> address, int bufferSize)
      : m_client(&client), m_address(std::move(address)), m_bufferSize(bufferSize) {}

  void Run(const std::stop_token& stop) {
    const std::stop_callback wake(stop, [this] { m_io.stop(); });
    const auto keepRunning = asio::make_work_guard(m_io);
    m_io.run();
  }

  void Abandon() {
    const std::scoped_lock lock(m_lock);
    m_client = nullptr;
    DropLink();
  }

  bool Connected() const {
    const std::scoped_lock lock(m_lock);
    return IsOpen();
  }

  void Connect() {
    std::unique_lock lock(m_lock);
    if (!m_address) return;
    const auto step = [to = m_address->endPoint, open = IsOpen(), connecting = Connecting()](int number) {
      Log(kInfo, "Connect {},address={},port={},Connected={},m_boConnectEvent={}", number, to.address().to_string(),
          to.port(), NumberText(open), NumberText(connecting));
    };
    const bool busy = m_link != nullptr;
    lock.unlock();
    step(1);
    if (busy) return;
    step(2);

    lock.lock();
    if (m_link) return;  // Another thread was quicker.
    const auto link = std::make_shared<Link>(m_io, *m_address, m_bufferSize);
    std::error_code error;
    if (link->socket.open(link->address.endPoint.protocol(), error))
      throw IoError("cannot open a socket: " + error.message());
    link->socket.async_connect(link->address.endPoint,
                               asio::bind_executor(m_handlers, std::bind_front(&Session::ProcessConnect, this, link)));
    m_link = link;
  }

  void ReConnect(const std::string& host, int port) {
    std::unique_lock lock(m_lock);
    const bool busy = m_link != nullptr;
    const bool open = IsOpen();
    lock.unlock();
    Log(kInfo, "ReConnect 1 host={},port={},m_boConnectEvent={},Connected={}", host, port, NumberText(busy && !open),
        NumberText(open));
    if (busy || port <= 0 || host.empty()) return;
    Log(kInfo, "ReConnect 2 host={},port={}", host, port);

    auto address = ParseAddress(host, port);
    lock.lock();
    if (!address || m_link || !m_address) return;
    m_address = std::move(address);
    lock.unlock();
    Connect();
  }

  /// The frame goes from where it was built to the socket, when that takes it at once, or else to the send buffer.
  void Send(NetStruct& record, bool boRar) {
    LinkPtr failed;
    std::string failure;
    {
      const std::scoped_lock framing(s_framingLock);
      const NetStruct::Frame frame = record.BuildFrame(boRar);
      const std::scoped_lock lock(m_lock);
      if (!IsOpen()) return;
      Link& link = *m_link;
      // While a send is in flight, its completion takes what is queued. Otherwise the socket has room, as a rule.
      std::size_t skip = link.sending.empty() ? WriteAtOnce(link, frame) : 0;
      frame.WriteTo([&](ByteView piece) {
        const std::size_t skipped = std::min(skip, piece.size());
        skip -= skipped;
        link.sendLoopBuffer.Put(piece.subspan(skipped));
      });
      if (!link.sending.empty()) return;
      try {
        return SendNext(m_link);
      } catch (...) {
        failed = m_link;
        failure = Line("Send error,ip = {}, port = {},msg ={}", m_link->address.host, m_link->address.port,
                       CurrentError().Text());
      }
    }
    Write(kError, failure);
    Close(SocketError::IOPending, failed);
  }

  /// With `only`, nothing happens unless that is still the current link. `OnDisConnected` runs on this thread.
  void Close(SocketError code, const LinkPtr& only = nullptr) {
    if (MyTcpClient* const client = Drop(code, only)) client->OnDisConnected(*client);
  }

 private:
  bool IsOpen() const { return m_link && m_link->connected; }
  bool Connecting() const { return m_link && !m_link->connected; }

  bool DropLink() {
    const LinkPtr link = std::exchange(m_link, nullptr);
    if (!link) return false;
    std::error_code ignored;
    std::ignore = link->socket.shutdown(tcp::socket::shutdown_both, ignored);
    std::ignore = link->socket.close(ignored);
    return true;
  }

  /// Closes the socket, and returns the client whose `OnDisConnected` is then due.
  MyTcpClient* Drop(SocketError code, const LinkPtr& only) {
    std::unique_lock lock(m_lock);
    if (only && only != m_link) return nullptr;
    const Address address = m_address.value_or(Address());
    const std::string socket = m_link ? NumberText(m_link->socket.native_handle()) : "";
    MyTcpClient* const client = DropLink() && code != SocketError::TypeNotFound ? m_client : nullptr;
    lock.unlock();
    Log(kInfo, "CloseSocket,ip={},port={},errorCode={},socket={}", address.host, address.port, ToString(code), socket);
    return client;
  }

  /// Null once the client is destroyed.
  MyTcpClient* Client() const {
    const std::scoped_lock lock(m_lock);
    return m_client;
  }

  bool IsCurrent(const LinkPtr& link) const {
    const std::scoped_lock lock(m_lock);
    return link == m_link;
  }

  void ProcessConnect(const LinkPtr& link, const std::error_code& error) {
    const auto& [host, port, endPoint] = link->address;
    {
      const std::scoped_lock lock(m_lock);
      if (link != m_link) return;
      link->connected = !error;  // Before the line, so that a log handler may greet the server.
      std::error_code ignored;
      std::ignore = link->socket.non_blocking(true, ignored);  // For the sends that go out at once.
    }
    Log(kInfo, "Connect suc,ip={},port={},SocketError ={}", host, port, CodeName(error));
    if (error) return Close(SocketErrorOf(error), link);

    try {
      if (MyTcpClient* const client = Client()) client->OnConnected(*client);
      return BeginReceiveAsync(link);
    } catch (...) {
      Log(kError, "BeginReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
    }
    Close(SocketError::NoRecovery, link);
  }

  void BeginReceiveAsync(const LinkPtr& link) {
    const std::scoped_lock lock(m_lock);
    if (link != m_link) return;
    link->socket.async_read_some(
        asio::buffer(link->receiveBuffer),
        asio::bind_executor(m_handlers, std::bind_front(&Session::EndReceiveAsync, this, link)));
  }

  void EndReceiveAsync(const LinkPtr& link, const std::error_code& error, std::size_t count) {
    if (!IsCurrent(link)) return;
    const auto& [host, port, endPoint] = link->address;
    // The disconnect handler runs inside, so that what it throws is logged like any other failure of the receive.
    try {
      if (count == 0) {
        Log(kError, "EndReceiveAsync not data, num=0,errorCode={},ip = {}, port = {}", CodeName(error), host, port);
        return Close(SocketError::NoData, link);
      }
      link->receiveLoopBuffer.Put(ByteView(link->receiveBuffer).first(count));
      if (link->receiveLoopBuffer.GetProcPacket(m_packetQueue)) {
        DeliverPackets();
        return BeginReceiveAsync(link);
      }
      Log(kError, "EndReceiveAsync packet is -1.ip={},port={}", host, port);
      return Close(SocketError::ProtocolOption, link);
    } catch (...) {
      Log(kError, "EndReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
    }
    Close(SocketError::NoRecovery, link);
  }

  void DeliverPackets() {
    while (!m_packetQueue.empty()) {
      const Bytes body = std::move(m_packetQueue.front());
      m_packetQueue.pop_front();
      if (MyTcpClient* const client = Client()) client->OnMsgParse(*client, body);
    }
  }

  /// What the socket takes of the frame without waiting. A failure is left to the send that follows to report.
  static std::size_t WriteAtOnce(Link& link, const NetStruct::Frame& frame) {
    std::array<asio::const_buffer, 3> pieces;
    auto piece = pieces.begin();
    frame.WriteTo([&](ByteView bytes) { *piece++ = asio::const_buffer(bytes.data(), bytes.size()); });
    std::error_code ignored;
    return link.socket.write_some(pieces, ignored);
  }

  /// Sends the rest of what the socket was given, or else everything that has been queued since. The lock is held.
  void SendNext(const LinkPtr& link) {
    if (link->sent == link->sending.size()) {
      link->sendLoopBuffer.TakeAll(link->sending);
      link->sent = 0;
    }
    if (link->sending.empty()) return;
    link->socket.async_write_some(asio::buffer(link->sending) + link->sent,
                                  asio::bind_allocator(OperationAllocator<void>(m_sendMemory),
                                                       std::bind_front(&Session::SendComplete, this, link)));
  }

  /// Runs beside the handlers' strand, to which it leaves the disconnect handler.
  void SendComplete(const LinkPtr& link, const std::error_code& error, std::size_t count) {
    std::string failure;
    SocketError code = SocketError::OperationAborted;
    {
      const std::scoped_lock lock(m_lock);
      if (link != m_link) return;
      try {
        link->sent += count;
        if (!error && count > 0) return SendNext(link);
        failure = Line("SendComplete error, num={},errorCode={},ip={},port={}", count, CodeName(error),
                       link->address.host, link->address.port);
        code = SocketError::AccessDenied;
      } catch (...) {
        failure = Line("SendComplete error 2,msg={}", CurrentError().Text());
      }
    }
    Write(kError, failure);
    if (!Drop(code, link)) return;
    asio::post(m_handlers, [this] {
      try {
        if (MyTcpClient* const client = Client()) client->OnDisConnected(*client);
      } catch (...) {
        Log(kError, "SendComplete error 2,msg={}", CurrentError().Text());
      }
    });
  }

  /// Outlives every operation, which may give its memory back as the context ends.
  OperationMemory m_sendMemory;
  asio::io_context m_io;
  asio::strand<asio::io_context::executor_type> m_handlers = asio::make_strand(m_io);
  /// Bodies that a throwing handler left here are delivered after the next receive. Only the strand uses it.
  std::deque<Bytes> m_packetQueue;

  /// Guards the rest, and every socket and send buffer. It is taken after the framing lock.
  mutable std::mutex m_lock;
  MyTcpClient* m_client;
  std::optional<Address> m_address;  ///< None for an unusable client.
  const int m_bufferSize;
  LinkPtr m_link;  ///< Empty while closed.
};

MyTcpClient::MyTcpClient(const std::string& host, int port, int buffersize) {
  if (buffersize <= 0) throw ArgumentError("buffersize");
  m_session = std::make_shared<Session>(*this, ParseAddress(host, port), buffersize);
  for (auto& thread : m_threads) {
    thread = std::make_unique<Worker>([session = m_session](const std::stop_token& stop) {
      session->Run(stop);
      return std::chrono::milliseconds(1);  // Until its own stop, once the other thread has stopped the context.
    });
  }
}

MyTcpClient::~MyTcpClient() {
  m_session->Abandon();
  for (const auto& thread : m_threads) thread->RequestStop();
  for (const auto& thread : m_threads) thread->Stop();
  m_session->Abandon();  // The handler that we waited for may have connected again.
}

void MyTcpClient::Connect() { m_session->Connect(); }
void MyTcpClient::ReConnect(const std::string& host, int port) { m_session->ReConnect(host, port); }
bool MyTcpClient::Connected() const { return m_session->Connected(); }
void MyTcpClient::CloseSocket(SocketError error) { m_session->Close(error); }
void MyTcpClient::Send(NetStruct& basecmd, bool boRar) { m_session->Send(basecmd, boRar); }

}  // namespace quar
