#pragma once

#include <algorithm>
#include <ranges>
#include <unordered_map>
#include <vector>

#include "core/game_log.h"
#include "platform/base/errors.h"

namespace quar {

/// A hash table whose entries can also be reached by position, in the order in which their keys were added. A position
/// outside it gives a default value. A null pointer or an empty optional as a key is a `MissingArgumentError`.
///
/// `Indexof` searches the order list, in linear time and with the key's own `==` whatever `Equal` is.
template <class TKey, class TValue, class Hash = std::hash<TKey>, class Equal = std::equal_to<TKey>>
class DictionaryEx {
 public:
  using Table = std::unordered_map<TKey, TValue, Hash, Equal>;

  DictionaryEx() = default;
  DictionaryEx(Hash hash, Equal equal) : m_table(0, std::move(hash), std::move(equal)) {}

  explicit DictionaryEx(int capacity) {
    if (capacity < 0) throw OutOfRangeError("capacity");
    m_table.reserve(static_cast<std::size_t>(capacity));
    mList.reserve(static_cast<std::size_t>(capacity));
  }

  /// From any range of pairs, in its order.
  explicit DictionaryEx(const std::ranges::range auto& value) {
    for (const auto& [key, item] : value) Add(key, item);
  }

  /// A key that is present is an `ArgumentError`.
  void Add(const TKey& tkey, TValue tvalue) {  // NOLINT(performance-unnecessary-value-param): it is moved.
    if (!m_table.try_emplace(Checked(tkey), std::move(tvalue)).second)
      throw ArgumentError("the key is present already");
    mList.push_back(tkey);
  }

  /// A key that is present keeps its place.
  void Set(const TKey& tkey, TValue tvalue) {
    if (m_table.insert_or_assign(Checked(tkey), std::move(tvalue)).second) mList.push_back(tkey);
  }

  /// The order list loses the key as the table stored it, so that both keep the same keys under any `Equal`.
  bool Remove(const TKey& tkey) {
    const auto entry = m_table.find(Checked(tkey));
    if (entry == m_table.end()) return false;
    const int index = Indexof(entry->first);
    m_table.erase(entry);
    if (index >= 0) mList.erase(mList.begin() + index);
    return true;
  }

  void Clear() {
    mList.clear();
    m_table.clear();
  }

  /// A missing key is an `OutOfRangeError`.
  TValue& operator[](const TKey& tkey) { return Existing(m_table, tkey); }
  const TValue& operator[](const TKey& tkey) const { return Existing(m_table, tkey); }

  bool ContainsKey(const TKey& tkey) const {
    if (IsNone(tkey)) GameLog::LogError("tkey is null ! check");
    return m_table.contains(Checked(tkey));
  }

  bool TryGetValue(const TKey& tkey, TValue& value) const {
    const auto entry = m_table.find(Checked(tkey));
    value = entry != m_table.end() ? entry->second : TValue();
    return entry != m_table.end();
  }

  int Count() const { return static_cast<int>(m_table.size()); }
  /// In order.
  const std::vector<TKey>& Keys() const { return mList; }
  /// The values, and iteration, follow the table's own order.
  auto Values() const { return std::views::values(m_table); }
  auto begin() const { return m_table.begin(); }
  auto end() const { return m_table.end(); }

  /// -1 when the key is absent.
  int Indexof(const TKey& tkey) const {
    const auto found = std::ranges::find(mList, tkey);
    return found == mList.end() ? -1 : static_cast<int>(found - mList.begin());
  }

  bool GetTryKey(int index, TKey& key) const {
    const bool inside = index >= 0 && index < std::ssize(mList);
    key = inside ? mList[static_cast<std::size_t>(index)] : TKey();
    return inside;
  }

  TKey GetKey(int index) const {
    TKey key{};
    GetTryKey(index, key);
    return key;
  }

  bool GetTryValue(int index, TValue& value) const {
    TKey key{};
    value = TValue();
    return GetTryKey(index, key) && TryGetValue(key, value);
  }

  TValue GetValue(int index) const {
    TValue value{};
    GetTryValue(index, value);
    return value;
  }

  // The same: a key that is in the table is always usable.
  bool GetTryValueUnSafe(int index, TValue& value) const { return GetTryValue(index, value); }
  TValue GetValueUnsafe(int index) const { return GetValue(index); }

 private:
  static bool IsNone(const TKey& key) {
    if constexpr (requires { key.operator->(); } || std::is_pointer_v<TKey>) return !key;
    return false;
  }

  static const TKey& Checked(const TKey& key) {
    if (IsNone(key)) throw MissingArgumentError("tkey");
    return key;  // NOLINT(bugprone-return-const-ref-from-parameter)
  }

  static auto& Existing(auto& table, const TKey& key) {
    const auto entry = table.find(Checked(key));
    if (entry == table.end()) throw OutOfRangeError("the key is not present");
    return entry->second;
  }

  Table m_table;
  std::vector<TKey> mList;
};

}  // namespace quar
