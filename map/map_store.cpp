/*
 * Encodes map fields at the cursor of a buffer that grows on demand. The writers turn their value
 * into bytes and pass them to WriteField, which gets room from RequireLength, copies, pads with
 * zeros and moves the cursor. In this class m_nLength is the capacity, and the cursor tells how
 * much is written.
 */
#include "map/map_store.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/process_wide.h"
#include "platform/text/unicode.h"

namespace quar {

MapStore::MapStore(int size) { RequireLength(size); }

MapStore::MapStore(SharedBytes pdata, int size) {
  Bind(std::move(pdata), size);
  std::ranges::fill(Counted(), 0);
}

MapStore& MapStore::Load(SharedBytes pdata, int size) {
  // The new writer is complete before the assignment, so a size that the array does not have
  // throws and leaves the shared writer as it was.
  return ProcessWide<MapStore>() = MapStore(std::move(pdata), size);
}

SharedBytes MapStore::RequireLength(std::int64_t length) {
  constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
  // This has to precede the clamp, whose lower bound must not exceed kLargest.
  CheckRange(m_nCurPosi, length, kLargest);
  if (m_pData && m_nCurPosi + length <= m_nLength) return nullptr;

  // With 100 bytes and the cursor at 90, writing 20 gives 200 bytes, and writing 150 gives 240,
  // since doubling is not enough.
  const std::int64_t capacity = std::clamp(std::int64_t{2} * m_nLength, m_nCurPosi + length, kLargest);
  Bytes larger(static_cast<std::size_t>(capacity));
  std::ranges::copy(Counted(), larger.begin());
  // Changed only after the copy, because Counted measures the old buffer with it.
  m_nLength = static_cast<int>(capacity);
  return std::exchange(m_pData, Share(std::move(larger)));
}

bool MapStore::WriteField(ByteView bytes, std::int64_t size) {
  const SharedBytes keepAlive = RequireLength(size);
  const MutableByteView field = Slice(Counted(), m_nCurPosi, size);
  std::fill(std::ranges::copy(bytes, field.begin()).out, field.end(), 0);
  m_nCurPosi += size;
  return true;
}

bool MapStore::WriteCounted(ByteView bytes, int zeros) {
  const std::int64_t size = std::ssize(bytes) + zeros;
  // Room for count and bytes is made at once, so neither write below grows the buffer. Otherwise
  // the first could free the old one while `bytes` still points into it.
  const SharedBytes keepAlive = RequireLength(4 + size);
  return WriteUInt32(static_cast<std::uint32_t>(size)) && WriteField(bytes, size);
}

bool MapStore::WriteUTF8String(std::u16string_view val) { return WriteCounted(AsBytes(ToUtf8(val)), 1); }
bool MapStore::WriteUtf8Str(std::u16string_view val) { return WriteUserDataNoLen(AsBytes(ToUtf8(val) + '\0')); }
bool MapStore::WriteWideStr(std::u16string_view val) { return WriteCounted(AsUtf16Bytes(val), 2); }
bool MapStore::WriteWideStrNoLen(std::u16string_view val) {
  return WriteField(AsUtf16Bytes(val), 2 * std::ssize(val) + 2);
}

bool MapStore::WriteUnicodeLen(std::u16string_view val, int len) {
  // One unit is kept back for the zero: a `len` of 10 takes 4 units and 2 zero bytes, and 7 takes
  // 2 units and 3 zero bytes.
  return WriteField(AsUtf16Bytes(val.substr(0, static_cast<std::size_t>(std::max(len / 2 - 1, 0)))), len);
}

}  // namespace quar
