/*
 * Decodes numbers, texts and byte blocks at the cursor of the bound buffer. Take checks that a
 * field fits, moves the cursor and returns a view, which its callers then convert.
 * ReadUTF8StringNoLen instead searches Rest for its zero and moves with IncPosi. A counted field
 * reads its count first, and a count that cannot be read is 0.
 */
#include "map/map_load.h"

#include "platform/base/process_wide.h"
#include "platform/text/unicode.h"

namespace quar {

MapLoad::MapLoad(const void* memory, int len)
    : MapLoad(ByteView(static_cast<const std::uint8_t*>(memory), memory && len > 0 ? static_cast<std::size_t>(len) : 0),
              0, len) {}

MapLoad& MapLoad::Load(SharedBytes pdata, int len) {
  auto& ar = ProcessWide<MapLoad>();
  ar.Bind(std::move(pdata), len);
  return ar;
}

ByteView MapLoad::Rest() const {
  return m_nCurPosi < 0 || m_nCurPosi > m_nLength ? ByteView()
                                                  : Counted().subspan(static_cast<std::size_t>(m_nCurPosi));
}

std::optional<ByteView> MapLoad::Take(std::int64_t count) {
  // Subtracting cannot overflow, and it also refuses a cursor past the end: with length 10 and
  // cursor 12, even a count of 0 exceeds -2.
  if (count < 0 || m_nCurPosi < 0 || count > m_nLength - m_nCurPosi) return std::nullopt;
  const ByteView taken = Slice(Counted(), m_nCurPosi, count);
  m_nCurPosi += count;
  return taken;
}

std::uint32_t MapLoad::TakeCount() {
  std::uint32_t count = 0;
  ReadUInt32(count);
  return count;
}

std::size_t MapLoad::TakeListCount() {
  constexpr std::size_t kMostRepeats = 65536;
  // A count beyond the int range turns negative and gives an empty list: 0xFFFFFFFF becomes -1,
  // then 0.
  const int count = std::max(static_cast<int>(TakeCount()), 0);
  CheckRange(0, count, Rest().size() + kMostRepeats);
  return static_cast<std::size_t>(count);
}

std::optional<std::u16string> MapLoad::TakeCountedText() {
  const auto bytes = Take(TakeCount());
  // The last byte is dropped unread as the zero: a count of 3 gives two bytes of text, 1 an empty
  // text and 0 none.
  return bytes && !bytes->empty() ? std::optional(ToUtf16(AsText(bytes->first(bytes->size() - 1)))) : std::nullopt;
}

void MapLoad::ReadUTF8String(std::u16string& val) {
  if (auto text = TakeCountedText()) val = std::move(*text);
}

void MapLoad::ReadUTF8StringList(TextList& list) {
  list.resize(TakeListCount());
  for (TextList::value_type last; auto& item : list) {
    if (auto text = TakeCountedText()) last = std::make_shared<const std::u16string>(std::move(*text));
    item = last;
  }
}

void MapLoad::ReadUTF8StringNoLen(std::u16string& val, int length) {
  const std::string_view rest = AsText(Rest());
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) return;
  val = ToUtf16(rest.substr(0, end));
  // One for the zero, then the rest: "abc" moves the cursor by 4 with length 0, and by 11 with
  // length 10.
  ++m_nCurPosi;
  IncPosi(length != 0 ? length : static_cast<int>(end));
}

void MapLoad::ReadWideStr(std::u16string& val) {
  if (const std::uint32_t count = TakeCount(); count >= 2) ReadUnicodeLen(val, static_cast<int>(count));
}

void MapLoad::ReadUnicodeLen(std::u16string& val, int len) {
  // The cursor passes all `len` bytes even if a zero ends the text early. An odd last byte is left
  // out, so 7 bytes give at most 3 units.
  if (const auto field = Take(len)) AssignUtf16Bytes(val, UpToZeroUnit(field->first(field->size() / 2 * 2)));
}

void MapLoad::ReadWideStrNoLen(std::u16string& val) {
  ReadUnicodeLen(val, static_cast<int>(UpToZeroUnit(Rest()).size()) + 2);
}

void MapLoad::ReadUserData(Bytes& val) { ReadUserDataNoLen(val, static_cast<int>(TakeCount())); }

void MapLoad::ReadUserDataNoLen(Bytes& val, int len) {
  if (const auto bytes = Take(len)) val = ToBytes(*bytes);
}

}  // namespace quar
