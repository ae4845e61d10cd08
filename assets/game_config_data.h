#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "assets/config_file.h"
#include "assets/property_wrapper.h"

namespace quar {

/// The base of every configuration record. A record lists its properties once, its own before those of its bases:
///
///     struct Item : ConfigBaseData {
///       std::uint32_t id = 0;
///       std::u16string name;
///       std::uint32_t dataKey() const override { return id; }
///       static constexpr std::tuple kProperties{&Item::id, &Item::name};
///     };
///
/// The table numbers them from 0 in that order. Only `std::u16string`, `bool`, `float`, `double` and the integers of
/// up to 32 bits take a number, and a `double` cannot be read from a file.
class ConfigBaseData {
 public:
  virtual ~ConfigBaseData() = default;

  /// A record whose key is 0 is never stored.
  virtual std::uint32_t dataKey() const { return 0; }
};

/// Around a property in `kProperties`: it takes no number.
template <class Property>
struct NotConfigParseAttribute {
  Property property;
};
template <class Property>
NotConfigParseAttribute(Property) -> NotConfigParseAttribute<Property>;

/// The records of one configuration table, by key. One thread at a time may use it. A file that ends too early is an
/// `OutOfRangeError`, and what was read before stays.
template <std::derived_from<ConfigBaseData> T>
class GameConfigData {
 public:
  using Records = std::unordered_map<std::uint32_t, std::shared_ptr<T>>;

  /// More than 256 numbered properties are an `OutOfRangeError`.
  GameConfigData() {
    std::apply([&](auto... properties) { (AddProperty(properties), ...); }, T::kProperties);
    if (m_propertyWrappers.size() > 256) throw OutOfRangeError("a record can have at most 256 properties");
  }

  /// Forgets the previous table. Without `parseAll` it keeps the file and parses each record when it is first asked
  /// for. Strings are unscrambled in `bytes` itself, so an array can be loaded only once.
  void SetRawData(SharedBytes bytes, bool parseAll, std::string_view configName) {
    Clear();
    auto file = std::make_shared<ConfigFile>(std::move(bytes));
    m_file = parseAll ? nullptr : file;
    m_datas = std::make_shared<Records>(file->EntryRoom() + 1);
    if (!parseAll) m_rawDataPosMap.reserve(file->EntryRoom() + 1);
    file->ForEachEntry([&](std::uint32_t id, ConfigFile::RecordSpan record) {
      if (parseAll) return Parse(*file, record, configName);
      m_rawDataPosMap.try_emplace(id, record);
    });
  }

  /// Empty when there is no such record, also when the index entry `id` turns out to hold another key.
  std::shared_ptr<T> GetData(std::uint32_t id) {
    if (!m_datas) return nullptr;
    if (const auto pending = m_rawDataPosMap.find(id); pending != m_rawDataPosMap.end() && !m_datas->contains(id)) {
      Parse(*m_file, pending->second, "");
      m_rawDataPosMap.erase(id);
    }
    const auto stored = m_datas->find(id);
    return stored == m_datas->end() ? nullptr : stored->second;
  }

  /// With `parsed`, or after a full load, the live map of parsed records. Otherwise it parses the records that are
  /// still pending and gives a new map of just those. Empty before any load.
  std::shared_ptr<Records> GetAllData(bool parsed) {
    if (parsed || !m_file) return m_datas;
    auto pending = std::make_shared<Records>();
    for (const auto& [id, record] : m_rawDataPosMap) pending->emplace(id, nullptr);
    for (auto& [id, record] : *pending) record = GetData(id);
    return pending;
  }

  /// The records parsed so far.
  int TotalCount() const { return m_datas ? static_cast<int>(m_datas->size()) : 0; }

  void Clear() {
    if (m_datas) m_datas->clear();
    m_rawDataPosMap.clear();
  }

 private:
  using PropertyReader = std::function<void(T&, ConfigFile&)>;

  /// Any other member takes no number. A static one is refused: a table fills each record's own properties.
  template <class Skipped>
  void AddProperty(Skipped /*skipped*/) {
    static_assert(!std::is_pointer_v<Skipped>, "a static member cannot be a property of a record");
  }

  template <OneOf<std::u16string, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                  std::uint32_t, float, double>
                V,
            class Owner>
  void AddProperty(V Owner::* member) {
    const auto read = [wrapper = PropertyWrapper<T, V>(member)](T& record, ConfigFile& file) {
      wrapper.SetValue(record, file.Read<V>());
    };
    m_propertyWrappers.push_back(std::is_same_v<V, double> ? PropertyReader() : read);
  }

  void Parse(ConfigFile& file, ConfigFile::RecordSpan span, std::string_view configName) {
    auto record = std::make_shared<T>();
    file.ReadRecord(span, [&](std::uint8_t number) {
      const bool numbered = number < m_propertyWrappers.size();
      if (numbered && m_propertyWrappers[number]) {
        m_propertyWrappers[number](*record, file);
        return true;
      }
      ConfigFile::LogUnreadable(numbered ? "double" : "", number, configName);
      return false;
    });
    if (const std::uint32_t key = record->dataKey(); key != 0) (*m_datas)[key] = std::move(record);
  }

  std::vector<PropertyReader> m_propertyWrappers;  ///< By property number; empty for a `double`.
  std::shared_ptr<Records> m_datas;
  std::unordered_map<std::uint32_t, ConfigFile::RecordSpan> m_rawDataPosMap;
  std::shared_ptr<ConfigFile> m_file;  ///< Kept only after a lazy load.
};

}  // namespace quar
