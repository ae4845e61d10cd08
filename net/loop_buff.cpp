#include "net/loop_buff.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/core.h>

#include "core/quar_engine_log.h"
#include "net/frame_layout.h"
#include "net/msg_process.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"

namespace quar {
namespace {

constexpr std::size_t kLargeFrame = 1 << 20;

/// The header at the start of some bytes, of which there must be six.
struct Header {
  explicit Header(ByteView bytes)
      : size(LoadLittle<std::int32_t>(bytes.data())), compressed(bytes[frame::kFlagOffset] != 0) {}

  std::int64_t Extent() const { return std::int64_t{size} + frame::kHeaderSize; }
  bool IsValid() const { return Extent() >= 1 && Extent() <= frame::kLargest; }
  std::size_t FrameLength() const {
    return static_cast<std::size_t>(
        frame::RoundUp(size + frame::kHeaderSize + (compressed ? frame::kLengthFieldSize : 0)));
  }

  std::int32_t size;
  bool compressed;
};

}  // namespace

LoopBuff::LoopBuff(int buffSize) : m_initialSize(static_cast<std::size_t>(buffSize)) {
  if (buffSize < 0) throw OverflowError("buffSize");
  m_buff.reserve(m_bufferSize);
}

void LoopBuff::Dispose() {
  m_buff = Bytes();
  m_boDisposed = true;
}

void LoopBuff::Clear() {
  m_buff.clear();
  m_procOffSet = 0;
}

void LoopBuff::ReSetPos() {
  m_buff.erase(m_buff.begin(), m_buff.begin() + static_cast<std::ptrdiff_t>(std::exchange(m_procOffSet, 0)));
}

void LoopBuff::Put(ByteView data) {
  if (m_boDisposed) return;
  Append(m_buff, data);
  m_bufferSize = std::max(m_bufferSize, m_buff.size());
}

bool LoopBuff::GetProcPacket(std::deque<Bytes>& packetQueue) {
  if (m_boDisposed) return false;

  ByteView rest = Unread();
  while (rest.size() >= frame::kHeaderSize) {
    const Header header(rest);
    if (!header.IsValid()) {
      // A log handler that throws must not turn a frame out of range into another failure.
      Console::Guard([&] {
        QuarEngineLog::LogError(
            fmt::format("[MyTcpClient]GetPackets error,packsze= {},bufferLenth={},offset={},count={}", header.Extent(),
                        m_bufferSize, m_buff.size() - rest.size(), rest.size()));
      });
      return false;
    }
    if (rest.size() < header.FrameLength()) break;
    rest = rest.subspan(header.FrameLength());
  }

  for (const std::size_t left = rest.size(); Unread().size() > left;) packetQueue.push_back(TakeBody());
  ReSetPos();

  // Room for all of a frame that has begun, and for what may arrive with its last piece.
  if (m_buff.size() >= frame::kHeaderSize) m_buff.reserve(Header(m_buff).FrameLength() + m_initialSize);
  return true;
}

Bytes LoopBuff::TakeBody() {
  const Header header(Unread());
  const ByteView whole = Unread().first(header.FrameLength());
  if (!header.compressed && m_procOffSet == 0 && whole.size() >= kLargeFrame && whole.size() > m_buff.size() / 2) {
    // The storage itself becomes the body, so that a large frame is never in memory twice.
    Bytes body = std::exchange(m_buff, ToBytes(Unread().subspan(whole.size())));
    body.resize(whole.size());
    body.erase(body.begin(), body.begin() + frame::kHeaderSize);
    return body;
  }
  m_procOffSet += whole.size();
  return header.compressed ? MsgProcess::RarToByte(whole, header.size) : ToBytes(whole.subspan(frame::kHeaderSize));
}

Bytes LoopBuff::GetBuf() {
  Bytes bytes = ToBytes(Unread());
  Clear();
  return bytes;
}

void LoopBuff::TakeAll(Bytes& bytes) {
  ReSetPos();
  bytes.clear();
  std::swap(bytes, m_buff);
}

std::u16string LoopBuff::GetString() const { return MsgProcess::BytesToString(Unread()); }

}  // namespace quar
