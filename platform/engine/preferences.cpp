/*
 * Keeps the preferences in one process-wide table, so getters and setters work in memory alone.
 * Load binds the store to its file and fills the table, setters mark it changed, and Save encodes
 * the whole table and replaces the file if there is a change to write.
 */
#include "platform/engine/preferences.h"

#include <map>
#include <variant>

#include "platform/base/byte_reader.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/process_wide.h"
#include "platform/system/digest.h"
#include "platform/system/file_system.h"

// The file is the CRC-32 of what follows, then for each key its counted text, a byte that is 1 for a text and 0 for a
// number, and a counted text or an int32.
namespace quar {
namespace {

using Table = std::map<std::string, std::variant<int, std::string>>;

struct Store {
  std::string path;
  Table table;
  bool changed = false;
};

template <class T>
T Get(const std::string& key, const T& defaultValue) {
  const Table& table = ProcessWide<Store>().table;
  const auto entry = table.find(key);
  // Null also when the key holds the other kind, which then reads as the default.
  const T* const value = entry == table.end() ? nullptr : std::get_if<T>(&entry->second);
  return value ? *value : defaultValue;
}

void Set(const std::string& key, Table::mapped_type value) {
  auto& store = ProcessWide<Store>();
  store.table[key] = std::move(value);
  store.changed = true;
}

Bytes Encode(const Table& table) {
  // Room for the checksum, which is filled in once the rest is known. A key "hp" with the number 7
  // makes 4 + (4 + 2) + 1 + 4 = 15 bytes.
  Bytes file(4);
  const auto appendText = [&](std::string_view text) {
    AppendLittle(file, static_cast<std::uint32_t>(text.size()));
    Append(file, AsBytes(text));
  };
  for (const auto& [key, value] : table) {
    const auto* const text = std::get_if<std::string>(&value);
    appendText(key);
    AppendLittle(file, text != nullptr);
    text ? appendText(*text) : AppendLittle(file, std::get<int>(value));
  }
  StoreLittle(file.data(), Crc32(ByteView(file).subspan(4)));
  return file;
}

Table Decode(ByteView file) {
  ByteReader reader(file);
  const auto checksum = reader.Read<std::uint32_t>();
  // Compared before any count or key is used, so a mismatch turns the whole file away.
  if (checksum != Crc32(file.subspan(4))) throw FormatError("the checksum does not match");

  const auto readText = [&] { return std::string(AsText(reader.Take(reader.Read<std::uint32_t>()))); };
  Table table;
  while (reader.Remaining() > 0) {
    // The entry is made before its kind is read. Should a key come twice, the later value wins.
    auto& value = table[readText()];
    if (reader.Read<bool>()) {
      value = readText();
    } else {
      value = reader.Read<int>();
    }
  }
  return table;
}

}  // namespace

int Preferences::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
  return Get(key, defaultValue);
}

void Preferences::SetInt(const std::string& key, int value) { Set(key, value); }
void Preferences::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }

void Preferences::Save() {
  auto& store = ProcessWide<Store>();
  // With nothing to write, saving before the start is no error.
  if (!store.changed) return;
  if (store.path.empty()) throw InvalidOperationError("the preferences cannot be saved before the engine has started");
  ReplaceFile(store.path, Encode(store.table));
  // Cleared only after the write, so that a failed save can be tried again.
  store.changed = false;
}

void Preferences::Load(std::string path) {
  auto& store = ProcessWide<Store>();
  // Values set before loading are dropped here. If decoding throws, the assignment below never
  // happens and the table stays empty.
  store = {std::move(path), {}, false};
  try {
    if (FileExists(store.path)) store.table = Decode(ReadFile(store.path));
  } catch (const Error& error) {
    Console::Warning("the preferences in " + store.path + " are damaged and read as empty: " + error.what());
  }
}

}  // namespace quar
