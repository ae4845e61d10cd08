#pragma once

#include <limits>

#include "core/ring_queue.h"
#include "net/interfaces.h"
#include "net/record.h"
#include "platform/base/process_wide.h"

namespace quar {

/// A list that travels behind its count. Bytes, bools, floats, integers of 16 and 32 bits and records are sent; any
/// other element takes no bytes, as servers expect.
///
/// Reading reuses record elements: the surplus of a list that shrinks goes to a pool of its element type, from which
/// longer lists take theirs. So an element that you keep may be refilled by another message, and only one thread at a
/// time may read lists of one element type. A copy of the list has elements of its own.
template <class T, class Count>
class CountedArray : public CppStruct {
  static constexpr bool kRecords = std::derived_from<T, CppStruct>;
  static constexpr bool kBytes = std::is_same_v<T, std::uint8_t>;
  static constexpr bool kNumbers = OneOf<T, bool, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, float>;
  static constexpr bool kByteCount = sizeof(Count) == 1;

 public:
  using Item = std::conditional_t<kRecords, std::shared_ptr<T>, T>;

  Count count = 0;
  /// The first `count` are the list; there may be spare slots behind them.
  std::vector<Item> items;

  CountedArray() = default;
  CountedArray(CountedArray&&) noexcept = default;
  CountedArray(const CountedArray& other) : CppStruct(other), count(other.count), items(other.items) {
    if constexpr (kRecords) {
      for (Item& item : items) item = item ? std::make_shared<T>(*item) : nullptr;
    }
  }
  CountedArray& operator=(CountedArray&&) noexcept = default;
  CountedArray& operator=(const CountedArray& other) { return *this = CountedArray(other); }
  ~CountedArray() override = default;

  int GetCount() const { return count; }

  void clear() {
    count = 0;
    items.clear();
    m_wasRead = false;
  }

  /// More elements than the count can say are an `OverflowError`.
  void pushback(Item item) { items[Extend(1)] = std::move(item); }
  void pushback(const T& record)
    requires kRecords
  {
    pushback(std::make_shared<T>(record));
  }

  /// A `size` of -1 means all, and a range is cut at the end of `_items`.
  void pushbackRange(std::vector<Item> _items, int offset, int size) {
    const std::int64_t left = std::ssize(_items) - offset;
    const std::int64_t taken = size == -1 ? left : std::min<std::int64_t>(size, left);
    CheckRange(offset, taken, _items.size());
    const auto at = static_cast<std::ptrdiff_t>(Extend(taken));
    std::move(_items.begin() + offset, _items.begin() + offset + taken, items.begin() + at);
  }

  /// The most elements that take no bytes which a list reads. Nothing in the data vouches for them, and each would be
  /// allocated, so a larger count from the wire is refused.
  static constexpr std::size_t kMaxEmptyElements = 65536;

  using CppStruct::SetData;
  /// A count that is negative, more than the data can hold or, for elements that take no bytes, above
  /// `kMaxEmptyElements` is an `OutOfRangeError`, and nothing changes.
  void SetData(ByteView data, int& offset) override {
    Count announced = 0;
    WireForm<Count>::Read(announced, data, offset);
    ReadItems(announced, data, offset);
  }

  /// Reads `count` elements, with no count before them.
  void SetItems(ByteView data, int& offset)
    requires kByteCount
  {
    ReadItems(count, data, offset);
  }
  void SetItems(ByteView data, int&& offset = 0)
    requires kByteCount
  {
    SetItems(data, offset);
  }

  /// A count beyond `items` is an `OutOfRangeError`, except that bytes are filled with zeros and that a list which
  /// never had any items writes its count alone.
  void GetData() override {
    sByteArray.Write(count);
    if (count <= 0 || !HasStorage()) return;
    if constexpr (kBytes) {
      sByteArray.WriteBytes(items, count);
    } else if constexpr (kNumbers) {
      CheckRange(0, count, items.size());
      for (auto item = items.begin(); item != items.begin() + count; ++item) sByteArray.Write<T>(*item);
    } else if constexpr (kRecords) {
      const NetMsgGetData* const writer = NetMsgParser::GetParserGetFunc(typeid(T));
      for (const Item& item : Slice(items, 0, count)) {
        if (!item) throw MissingArgumentError("an element of the list is missing");
        writer ? (*writer)(*item) : WireForm<T>::Write(*item);
      }
    }
  }

 private:
  static RingQueue<Item>& sPools() { return ProcessWide<RingQueue<Item>, CountedArray>(); }

  /// The fewest bytes that an element can take. A record may have a registered reader, so its fields promise only one.
  static constexpr int LeastWidth() {
    if constexpr (kRecords) return CommonReflact::TakesBytes<T>() ? 1 : 0;
    return kBytes || kNumbers ? sizeof(T) : 0;
  }

  bool HasStorage() const { return m_wasRead || !items.empty(); }

  /// Returns the index of the first new slot.
  std::size_t Extend(std::int64_t more) {
    const std::int64_t total = count + more;
    if (count < 0 || total > std::numeric_limits<Count>::max()) throw OverflowError("the list cannot count that many");
    if (total >= std::ssize(items)) items.resize(static_cast<std::size_t>(HasStorage() ? total + 16 : total));
    return static_cast<std::size_t>(std::exchange(count, static_cast<Count>(total)));
  }

  void ReadItems(Count announced, ByteView data, int& offset) {
    if constexpr (LeastWidth() == 0) CheckRange(0, announced, kMaxEmptyElements);
    CheckRange(offset, std::int64_t{announced} * LeastWidth(), data.size());
    const auto size = static_cast<std::size_t>(announced);

    if constexpr (kRecords) {
      ReadRecords(size, data, offset);
    } else if constexpr (kBytes) {
      items.assign(data.begin() + offset, data.begin() + offset + announced);
      offset += announced;
    } else {
      items.assign(size, T());
      if constexpr (kNumbers) {
        for (auto&& item : items) item = LoadLittle<T>(data.data() + std::exchange(offset, offset + LeastWidth()));
      }
    }
    count = announced;
    m_wasRead = true;
  }

  /// Elements are made one by one as their bytes turn out to be there, and `count` follows.
  void ReadRecords(std::size_t size, ByteView data, int& offset) {
    const bool takesSpares = HasStorage();
    for (std::size_t i = size; i < items.size(); ++i) {
      if (items[i]) sPools().Push(std::move(items[i]));
    }
    items.resize(std::min(size, items.size()));
    if (!m_elementReader) m_elementReader = NetMsgParser::GetParseSetFunc(typeid(T));
    const NetMsgSetData* const reader = *m_elementReader;

    count = 0;
    for (std::size_t i = 0; i < size; ++i, ++count) {
      const bool spare = i == items.size() && takesSpares && !sPools().Empty();
      if (i == items.size()) items.push_back(spare ? sPools().Pop() : nullptr);
      Item& item = items[i];
      if (!item) {
        item = std::make_shared<T>();
      } else if constexpr (std::derived_from<T, IClear>) {
        // The one-byte form leaves alone the elements that it already had.
        if (spare || !kByteCount) item->Clear();
      }
      reader ? item->SetDataWith(*reader, data, offset) : WireForm<T>::Read(*item, data, offset);
    }
  }

  bool m_wasRead = false;
  std::optional<const NetMsgSetData*> m_elementReader;
};

template <class T>
using ZeroArrayStruct = CountedArray<T, std::int32_t>;

/// At most 255 elements.
template <class T>
using ZeroArrayStruct_ByteCount = CountedArray<T, std::uint8_t>;

}  // namespace quar
