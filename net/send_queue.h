#pragma once

#include "net/loop_buff.h"
#include "net/net_struct.h"

namespace quar {

/// The bytes of one connection that wait for its socket, in order: those of the send in flight, and behind them those
/// queued since. At most one send is in flight. It takes no lock; the connection guards it.
///
/// The array in flight and the buffer behind it take turns, so that once both have grown nothing is allocated.
class SendQueue {
 public:
  explicit SendQueue(int bufferSize) : m_waiting(bufferSize) {}

  bool Sending() const { return m_sending; }

  /// Queues the frame but its first `skip` bytes, which the socket has already taken.
  void Put(const NetStruct::Frame& frame, std::size_t skip);

  /// Begins the next send: the rest of what the last one did not take, or else everything queued since. Nothing
  /// begins when nothing waits. The view is valid until `Sent`.
  ByteView Start();
  /// Ends the send in flight, of which the socket took `count` bytes.
  void Sent(std::size_t count);

 private:
  LoopBuff m_waiting;
  Bytes m_given;            ///< What the last send began with.
  std::size_t m_taken = 0;  ///< Of `m_given`.
  bool m_sending = false;
};

}  // namespace quar
