#include "net/my_tcp_client.h"

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include <asio/bind_allocator.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <fmt/core.h>

#include "core/quar_engine_log.h"
#include "net/loop_buff.h"
#include "net/send_queue.h"
#include "platform/base/console.h"
#include "platform/base/mutex.h"
#include "platform/system/worker.h"

namespace quar {
namespace {

using asio::ip::tcp;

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
        sendQueue(bufferSize),
        receiveBuffer(static_cast<std::size_t>(bufferSize)),
        receiveLoopBuffer(bufferSize) {}

  const Address address;

  // The session's lock guards these three. The analysis cannot name a lock of another object here.
  tcp::socket socket;
  bool connected = false;
  SendQueue sendQueue;

  // Only the receive in progress uses these two: its completion and then the delivery of what it cut, in turn.
  Bytes receiveBuffer;
  LoopBuff receiveLoopBuffer;
};
using LinkPtr = std::shared_ptr<Link>;

/// Runs a context on the calling thread until `stop`.
void Run(asio::io_context& io, const std::stop_token& stop) {
  io.restart();  // An exception that left the last run stopped the context; the stop below still holds.
  const std::stop_callback wake(stop, [&io] { io.stop(); });
  const auto keepRunning = asio::make_work_guard(io);
  io.run();
}

}  // namespace

/// The client's state. Its two threads share it, so that a handler or a log line may destroy the client.
///
/// One thread runs the socket and every completion of it: connects, receives and sends. The other runs the handlers,
/// one at a time and in the order of the bytes, so that a handler that waits holds up no send. Each has a context of
/// its own, so that a receive wakes the handlers' thread only when it has cut a message for it.
///
/// After a log line or a handler returns, the client may be gone: the session takes it again under the lock, and does
/// nothing more once it is gone. The threads, and each public call of the client, hold the session itself.
class MyTcpClient::Session {
 public:
  Session(MyTcpClient& client, std::optional<Address> address, int bufferSize)
      : m_client(&client), m_address(std::move(address)), m_bufferSize(bufferSize) {}

  void RunSockets(const std::stop_token& stop) { Run(m_io, stop); }
  void RunHandlers(const std::stop_token& stop) { Run(m_handlers, stop); }

  void Abandon() EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_client = nullptr;
    DropLink();
  }

  bool Connected() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return IsOpen();
  }

  void Connect() EXCLUDES(m_lock) {
    MutexLock lock(m_lock);
    if (!m_address || !m_client) return;
    const tcp::endpoint to = m_address->endPoint;
    const bool open = IsOpen();
    const bool connecting = Connecting();
    lock.Unlock();
    const auto step = [&](int number) {
      Log(kInfo, "Connect {},address={},port={},Connected={},m_boConnectEvent={}", number, to.address().to_string(),
          to.port(), NumberText(open), NumberText(connecting));
    };
    step(1);
    if (open || connecting) return;
    step(2);

    lock.Lock();
    if (m_link || !m_client) return;  // Another thread was quicker, or the line's handler destroyed the client.
    const auto link = std::make_shared<Link>(m_io, *m_address, m_bufferSize);
    std::error_code error;
    if (link->socket.open(link->address.endPoint.protocol(), error))
      throw IoError("cannot open a socket: " + error.message());
    link->socket.async_connect(link->address.endPoint, std::bind_front(&Session::ProcessConnect, this, link));
    m_link = link;
  }

  void ReConnect(const std::string& host, int port) EXCLUDES(m_lock) {
    MutexLock lock(m_lock);
    const bool busy = m_link != nullptr;
    const bool open = IsOpen();
    lock.Unlock();
    Log(kInfo, "ReConnect 1 host={},port={},m_boConnectEvent={},Connected={}", host, port, NumberText(busy && !open),
        NumberText(open));
    if (busy || port <= 0 || host.empty()) return;
    Log(kInfo, "ReConnect 2 host={},port={}", host, port);

    auto address = ParseAddress(host, port);
    lock.Lock();
    if (!address || m_link || !m_address || !m_client) return;
    m_address = std::move(address);
    lock.Unlock();
    Connect();
  }

  /// The frame is built on this thread with no lock held. It goes to the socket at once when the socket takes it, and
  /// the rest waits in the send queue.
  void Send(NetStruct& record, bool boRar) EXCLUDES(m_lock) {
    const NetStruct::Frame frame = record.BuildFrame(boRar);
    LinkPtr failed;
    std::string failure;
    {
      const MutexLock lock(m_lock);
      if (!IsOpen()) return;
      SendQueue& queue = m_link->sendQueue;
      // While a send is in flight, its completion takes what is queued. Otherwise the queue is empty.
      queue.Put(frame, queue.Sending() ? 0 : WriteAtOnce(m_link->socket, frame));
      if (queue.Sending()) return;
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
  void Close(SocketError code, const LinkPtr& only = nullptr) EXCLUDES(m_lock) {
    if (Drop(code, only)) Disconnected();
  }

 private:
  bool IsOpen() const REQUIRES(m_lock) { return m_link && m_link->connected; }
  bool Connecting() const REQUIRES(m_lock) { return m_link && !m_link->connected; }

  bool DropLink() REQUIRES(m_lock) {
    const LinkPtr link = std::exchange(m_link, nullptr);
    if (!link) return false;
    std::error_code ignored;
    std::ignore = link->socket.shutdown(tcp::socket::shutdown_both, ignored);
    std::ignore = link->socket.close(ignored);
    return true;
  }

  /// Closes the socket and logs that; true when `OnDisConnected` is then due.
  bool Drop(SocketError code, const LinkPtr& only) EXCLUDES(m_lock) {
    MutexLock lock(m_lock);
    if (only && only != m_link) return false;
    const Address address = m_address.value_or(Address());
    const std::string socket = m_link ? NumberText(m_link->socket.native_handle()) : "";
    const bool due = DropLink() && code != SocketError::TypeNotFound && m_client;
    lock.Unlock();
    Log(kInfo, "CloseSocket,ip={},port={},errorCode={},socket={}", address.host, address.port, ToString(code), socket);
    return due;
  }

  /// Null once the client is destroyed.
  MyTcpClient* Client() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_client;
  }

  bool IsCurrent(const LinkPtr& link) const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return link == m_link;
  }

  void Disconnected() EXCLUDES(m_lock) {
    if (MyTcpClient* const client = Client()) client->OnDisConnected(*client);
  }

  /// Closes from the socket's thread, and leaves `OnDisConnected` to the handlers' thread, which logs what it throws
  /// as `failure` would.
  template <class Failure>
  void CloseFromSocket(SocketError code, const LinkPtr& link, const Failure& failure) EXCLUDES(m_lock) {
    if (!Drop(code, link)) return;
    asio::post(m_handlers, [this, failure] {
      try {
        Disconnected();
      } catch (...) {
        failure();
      }
    });
  }
  static auto ReceiveFailure(const Address& address) {
    return [host = address.host, port = address.port] {
      Log(kError, "EndReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
    };
  }
  static auto SendFailure() {
    return [] { Log(kError, "SendComplete error 2,msg={}", CurrentError().Text()); };
  }

  /// On the socket's thread.
  void ProcessConnect(const LinkPtr& link, const std::error_code& error) EXCLUDES(m_lock) {
    const auto& [host, port, endPoint] = link->address;
    {
      const MutexLock lock(m_lock);
      if (link != m_link) return;
      link->connected = !error;  // Before the line, so that a log handler may greet the server.
      std::error_code ignored;
      std::ignore = link->socket.non_blocking(true, ignored);  // For the sends that go out at once.
    }
    Log(kInfo, "Connect suc,ip={},port={},SocketError ={}", host, port, CodeName(error));
    if (error) return CloseFromSocket(SocketErrorOf(error), link, [] { Console::Guard([] { throw; }); });
    asio::post(m_handlers, [this, link] { Opened(link); });
  }

  /// On the handlers' thread.
  void Opened(const LinkPtr& link) EXCLUDES(m_lock) {
    const auto& [host, port, endPoint] = link->address;
    const auto failure = [&] {
      Log(kError, "BeginReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
    };
    // The disconnect handler runs inside, so that what it throws stays on this thread, as it does for a receive.
    try {
      try {
        if (!IsCurrent(link)) return;  // Closed already, and so told.
        if (MyTcpClient* const client = Client()) client->OnConnected(*client);
        return BeginReceiveAsync(link);
      } catch (...) {
        failure();
      }
      Close(SocketError::NoRecovery, link);
    } catch (...) {
      failure();
    }
  }

  /// The receive completes on the socket's thread, whichever thread starts it.
  void BeginReceiveAsync(const LinkPtr& link) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    if (link != m_link) return;
    link->socket.async_read_some(asio::buffer(link->receiveBuffer),
                                 std::bind_front(&Session::EndReceiveAsync, this, link));
  }

  /// On the socket's thread. What it cuts goes to the handlers' thread, which starts the next receive once it has
  /// delivered all of it; a receive that completes no message starts the next at once.
  void EndReceiveAsync(const LinkPtr& link, const std::error_code& error, std::size_t count) EXCLUDES(m_lock) {
    if (!IsCurrent(link)) return;
    const auto& [host, port, endPoint] = link->address;
    try {
      if (count == 0) {
        Log(kError, "EndReceiveAsync not data, num=0,errorCode={},ip = {}, port = {}", CodeName(error), host, port);
        return CloseFromSocket(SocketError::NoData, link, ReceiveFailure(link->address));
      }
      link->receiveLoopBuffer.Put(ByteView(link->receiveBuffer).first(count));
      if (!link->receiveLoopBuffer.GetProcPacket(m_packetQueue)) {
        Log(kError, "EndReceiveAsync packet is -1.ip={},port={}", host, port);
        return CloseFromSocket(SocketError::ProtocolOption, link, ReceiveFailure(link->address));
      }
      if (m_packetQueue.empty()) return BeginReceiveAsync(link);
      return asio::post(m_handlers, [this, link] { DeliverPackets(link); });
    } catch (...) {
      Log(kError, "EndReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
    }
    CloseFromSocket(SocketError::NoRecovery, link, ReceiveFailure(link->address));
  }

  /// On the handlers' thread.
  void DeliverPackets(const LinkPtr& link) EXCLUDES(m_lock) {
    const auto& [host, port, endPoint] = link->address;
    // The disconnect handler runs inside, so that what it throws is logged like any other failure of the receive.
    try {
      try {
        while (!m_packetQueue.empty()) {
          const Bytes body = std::move(m_packetQueue.front());
          m_packetQueue.pop_front();
          if (MyTcpClient* const client = Client()) client->OnMsgParse(*client, body);
        }
        return BeginReceiveAsync(link);
      } catch (...) {
        Log(kError, "EndReceiveAsync error,ip={},port={},msg ={}", host, port, CurrentError().Text());
      }
      Close(SocketError::NoRecovery, link);
    } catch (...) {
      ReceiveFailure(link->address)();
    }
  }

  /// What the socket takes of the frame without waiting. A failure is left to the send that follows to report.
  static std::size_t WriteAtOnce(tcp::socket& socket, const NetStruct::Frame& frame) {
    std::array<asio::const_buffer, 3> pieces;
    auto piece = pieces.begin();
    frame.WriteTo([&](ByteView bytes) { *piece++ = asio::const_buffer(bytes.data(), bytes.size()); });
    std::error_code ignored;
    return socket.write_some(pieces, ignored);
  }

  void SendNext(const LinkPtr& link) REQUIRES(m_lock) {
    const ByteView next = link->sendQueue.Start();
    if (next.empty()) return;
    link->socket.async_write_some(asio::const_buffer(next.data(), next.size()),
                                  asio::bind_allocator(OperationAllocator<void>(m_sendMemory),
                                                       std::bind_front(&Session::SendComplete, this, link)));
  }

  /// On the socket's thread.
  void SendComplete(const LinkPtr& link, const std::error_code& error, std::size_t count) EXCLUDES(m_lock) {
    std::string failure;
    SocketError code = SocketError::OperationAborted;
    {
      const MutexLock lock(m_lock);
      if (link != m_link) return;
      try {
        link->sendQueue.Sent(count);
        if (!error && count > 0) return SendNext(link);
        failure = Line("SendComplete error, num={},errorCode={},ip={},port={}", count, CodeName(error),
                       link->address.host, link->address.port);
        code = SocketError::AccessDenied;
      } catch (...) {
        failure = Line("SendComplete error 2,msg={}", CurrentError().Text());
      }
    }
    Write(kError, failure);
    CloseFromSocket(code, link, SendFailure());
  }

  /// Outlives every operation, which may give its memory back as the context ends.
  OperationMemory m_sendMemory;
  asio::io_context m_io{1};
  asio::io_context m_handlers{1};
  /// Bodies that a throwing handler left here are delivered after the next receive. A receive's completion and the
  /// delivery that follows it take turns with it, so it needs no lock.
  std::deque<Bytes> m_packetQueue;

  /// Guards the rest, and the socket and send queue of each link. No outside code runs while it is held.
  mutable Mutex m_lock;
  MyTcpClient* m_client GUARDED_BY(m_lock);
  std::optional<Address> m_address GUARDED_BY(m_lock);  ///< None for an unusable client.
  const int m_bufferSize;
  LinkPtr m_link GUARDED_BY(m_lock);  ///< Empty while closed.
};

MyTcpClient::MyTcpClient(const std::string& host, int port, int buffersize) {
  if (buffersize <= 0) throw ArgumentError("buffersize");
  m_session = std::make_shared<Session>(*this, ParseAddress(host, port), buffersize);
  const std::array runs{&Session::RunSockets, &Session::RunHandlers};
  for (std::size_t i = 0; const auto run : runs) {
    m_threads.at(i++) = std::make_unique<Worker>([session = m_session, run](const std::stop_token& stop) {
      ((*session).*run)(stop);
      return std::chrono::milliseconds(1);  // Until the stop that ended the run ends the thread too.
    });
  }
}

MyTcpClient::~MyTcpClient() {
  m_session->Abandon();
  for (const auto& thread : m_threads) thread->RequestStop();
  for (const auto& thread : m_threads) thread->Stop();
  m_session->Abandon();  // The handler that we waited for may have connected again.
}

// Each call holds the session, since a log line or a handler may destroy the client meanwhile.
void MyTcpClient::Connect() { std::shared_ptr(m_session)->Connect(); }
void MyTcpClient::ReConnect(const std::string& host, int port) { std::shared_ptr(m_session)->ReConnect(host, port); }
bool MyTcpClient::Connected() const { return m_session->Connected(); }
void MyTcpClient::CloseSocket(SocketError error) { std::shared_ptr(m_session)->Close(error); }
void MyTcpClient::Send(NetStruct& basecmd, bool boRar) { std::shared_ptr(m_session)->Send(basecmd, boRar); }

}  // namespace quar
