#pragma once

#include <array>
#include <memory>
#include <string>

#include "net/net_struct.h"
#include "net/socket_error.h"
#include "platform/system/delegate.h"

namespace quar {

class Worker;

/// One connection to the game server, which can be closed and opened again. It logs through `QuarEngineLog`.
///
/// Any thread may call it. Two threads of its own serve it: one completes its socket operations, and the other runs
/// its handlers, one at a time, in the order of the bytes. Sends go on beside a handler, so one that waits for the main
/// thread holds up no send; receiving wakes the handlers' thread only for a whole message. No lock is held while a
/// handler or a log line runs, so they may send, close, reconnect or even destroy the client; whatever belongs to the
/// main thread they must hand over themselves.
///
/// Each client has one lock, which nothing outside the client ever waits for. `Send` builds the frame on the calling
/// thread with no lock held (see `NetStruct::BuildFrame`), so a send waits for no other client, and on its own client
/// only for its turn to queue the frame.
class MyTcpClient {
 public:
  using DelegateSessionEvent = Delegate<void(MyTcpClient& client)>;
  using DelegateSSLSessionMsgEvent = Delegate<void(MyTcpClient& client, const Bytes& msg)>;

  /// Resolves `host`, which may block, and does not connect. A host that does not resolve is logged and leaves the
  /// client unusable for good. `buffersize` is the most that one receive takes.
  MyTcpClient(const std::string& host, int port, int buffersize);
  MyTcpClient(const MyTcpClient&) = delete;
  MyTcpClient& operator=(const MyTcpClient&) = delete;
  /// Closes without calling `OnDisConnected`, and waits for a handler that is running on another thread.
  ~MyTcpClient();

  /// Starts to connect, unless the client is connected or connecting. Either `OnConnected` or `OnDisConnected` follows.
  void Connect();
  /// The same to another address. One that is empty or does not resolve changes nothing.
  void ReConnect(const std::string& host, int port);
  bool Connected() const;

  /// Queues the message's frame; frames go out whole and in order. While not connected it is dropped. Once its buffers
  /// have grown, a send of a plain frame allocates nothing.
  void Send(NetStruct& basecmd, bool boRar);

  /// Drops what has not been sent. If there was a socket, `OnDisConnected` runs on this thread before the call returns,
  /// except for the code `TypeNotFound`; called from outside a handler, it may so run beside one. When the socket
  /// fails, or its peer closes it, `OnDisConnected` runs on the handlers' thread.
  void CloseSocket(SocketError error);

  DelegateSessionEvent OnConnected;
  DelegateSessionEvent OnDisConnected;
  /// Once for each body, in order. A plain body ends with its frame's padding. An exception closes the connection.
  DelegateSSLSessionMsgEvent OnMsgParse;

  int SendTimeout = 500;  ///< Only stored.

 private:
  class Session;

  std::shared_ptr<Session> m_session;
  std::array<std::unique_ptr<Worker>, 2> m_threads;
};

}  // namespace quar
