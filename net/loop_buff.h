#pragma once

#include <deque>
#include <string>

#include "platform/base/bytes.h"

namespace quar {

/// The bytes that wait in one direction of a connection. It grows as it must, in linear time, and takes no lock.
class LoopBuff {
 public:
  explicit LoopBuff(int buffSize);

  /// Frees the storage. From then on nothing goes in and nothing comes out.
  void Dispose();
  void Clear();
  /// Moves the unread bytes to the front. Every operation leaves them there.
  void ReSetPos();

  void Put(ByteView data);
  void Put(ByteView data, int offset, int datalen) { Put(Slice(data, offset, datalen)); }

  /// Takes every whole frame and appends its body, inflated or with its padding, to the queue. When a frame's size is
  /// out of range it logs that, takes nothing at all and returns false.
  bool GetProcPacket(std::deque<Bytes>& packetQueue);

  /// Takes all the bytes.
  Bytes GetBuf();
  /// Takes all the bytes into `bytes`, whose storage it keeps for what comes next, so that a buffer and an array that
  /// take turns allocate nothing once both have grown.
  void TakeAll(Bytes& bytes);
  /// The bytes as UTF-16 text up to its first zero, without taking them.
  std::u16string GetString() const;

 private:
  ByteView Unread() const { return ByteView(m_buff).subspan(m_procOffSet); }
  /// A whole, valid frame must be next.
  Bytes TakeBody();

  Bytes m_buff;  ///< Its size is the write end.
  std::size_t m_procOffSet = 0;
  std::size_t m_initialSize;
  std::size_t m_bufferSize = m_initialSize;  ///< The most that it has had to hold.
  bool m_boDisposed = false;
};

}  // namespace quar
