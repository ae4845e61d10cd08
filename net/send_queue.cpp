#include "net/send_queue.h"

#include <algorithm>

#include "platform/base/errors.h"

namespace quar {

void SendQueue::Put(const NetStruct::Frame& frame, std::size_t skip) {
  frame.WriteTo([&](ByteView piece) {
    const std::size_t skipped = std::min(skip, piece.size());
    skip -= skipped;
    m_waiting.Put(piece.subspan(skipped));
  });
}

ByteView SendQueue::Start() {
  if (m_sending) throw InvalidOperationError("a send is in flight");
  if (m_taken == m_given.size()) {
    m_waiting.TakeAll(m_given);
    m_taken = 0;
  }
  m_sending = m_taken < m_given.size();
  return ByteView(m_given).subspan(m_taken);
}

void SendQueue::Sent(std::size_t count) {
  if (!m_sending || count > m_given.size() - m_taken) throw InvalidOperationError("more was sent than was begun");
  m_sending = false;
  m_taken += count;
}

}  // namespace quar
