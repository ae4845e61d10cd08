/*
 * Walks a configuration table in two stages: the index gives each record's place, and a record is
 * then read as property numbers, each followed by its value. The caller's function reads the
 * value, which moves the cursor that the record loop tests.
 */
#include "assets/config_file.h"

#include <fmt/core.h>

#include "core/quar_engine_log.h"
#include "platform/base/byte_reader.h"

namespace quar {
namespace {

constexpr std::int64_t kMarkerSize = ByteArray::sDataHeaders.size();
constexpr std::int64_t kIndexStart = kMarkerSize + 8;
// The id takes 4 bytes, the offset 4 and the length 2.
constexpr std::int64_t kEntrySize = 10;

}  // namespace

ConfigFile::ConfigFile(SharedBytes bytes) : m_bytearry(std::move(bytes)) {
  ByteReader reader(m_bytearry.Data(), kMarkerSize);
  m_recordArea = kMarkerSize + 4 + reader.Read<std::int32_t>();
  m_count = reader.Read<std::uint32_t>();
}

std::size_t ConfigFile::EntryRoom() const {
  // With 35 bytes after the index start, a stored count of 1000 is cut to 3, so a damaged count
  // cannot cause a huge reservation.
  return static_cast<std::size_t>(std::min<std::int64_t>(m_count, (m_bytearry.length() - kIndexStart) / kEntrySize));
}

void ConfigFile::ForEachEntry(const std::function<void(std::uint32_t, RecordSpan)>& visit) const {
  ByteReader reader(m_bytearry.Data(), kIndexStart);
  for (std::uint32_t i = 0; i < m_count; ++i) {
    const auto id = reader.Read<std::uint32_t>();
    const auto offset = reader.Read<std::uint32_t>();
    visit(id, {m_recordArea + offset, reader.Read<std::uint16_t>()});
  }
}

void ConfigFile::ReadRecord(RecordSpan record, const std::function<bool(std::uint8_t)>& readValue) {
  if (record.length == 0) return;
  // A position outside the data must be caught before the cast to int narrows it.
  CheckRange(record.position, 1, m_bytearry.Data().size());
  m_bytearry.SetPosition(static_cast<int>(record.position));
  while (m_bytearry.position() < record.position + record.length && readValue(Read<std::uint8_t>())) {
  }
}

std::u16string ConfigFile::ReadString() {
  ByteReader ahead(m_bytearry.Data(), m_bytearry.position());
  // Only a test: this second reader throws if the text is cut short, and the real cursor stays at
  // the length for the read below.
  ahead.Take(ahead.Read<std::uint32_t>());
  return m_bytearry.ReadStringWithXOR();
}

void ConfigFile::LogUnreadable(std::string_view typeName, std::uint8_t number, std::string_view configName) {
  QuarEngineLog::LogError(
      fmt::format("GameConfigData not supported type {}or pos = {} override property num  configName  {}", typeName,
                  number, configName));
}

}  // namespace quar
