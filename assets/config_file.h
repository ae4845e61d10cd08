#pragma once

#include <functional>
#include <string>

#include "core/byte_array.h"

namespace quar {

/// The bytes of a configuration table: its index, and a cursor over the values of its records. Reading past the end of
/// the file is an `OutOfRangeError`.
class ConfigFile {
 public:
  struct RecordSpan {
    std::int64_t position;
    std::uint16_t length;
  };

  /// The marker at the head is skipped untested, so tables with any marker load.
  explicit ConfigFile(SharedBytes bytes);

  /// The stored count of index entries, cut to what the file can hold.
  std::size_t EntryRoom() const;
  void ForEachEntry(const std::function<void(std::uint32_t id, RecordSpan record)>& visit) const;

  /// Calls `readValue` with each property number of a record, until it returns false.
  void ReadRecord(RecordSpan record, const std::function<bool(std::uint8_t number)>& readValue);

  template <class V>
  V Read() {
    if constexpr (std::is_same_v<V, std::u16string>) {
      return ReadString();
    } else {
      // Only a float may be cut short; it reads as 0.
      if constexpr (!std::is_same_v<V, float>) CheckRange(m_bytearry.position(), sizeof(V), m_bytearry.Data().size());
      return m_bytearry.Read<V>();
    }
  }

  static void LogUnreadable(std::string_view typeName, std::uint8_t number, std::string_view configName);

 private:
  std::u16string ReadString();

  ByteArray m_bytearry;
  std::int64_t m_recordArea = 0;
  std::uint32_t m_count = 0;
};

}  // namespace quar
