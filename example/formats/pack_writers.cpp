#include "example/formats/pack_writers.h"

#include <algorithm>

#include <zip.h>

#include "assets/zip_pack.h"
#include "core/byte_array.h"
#include "platform/base/errors.h"

namespace quar::example {
namespace {

void Require(bool succeeded) {
  if (!succeeded) throw IoError("cannot write the zip archive");
}

void AppendMasked(Bytes& to, ByteView bytes, std::uint8_t mask) {
  Append(to, bytes);
  XorBytes(std::span(to).last(bytes.size()), mask);
}

}  // namespace

Bytes WriteZip(const std::vector<PackedFile>& files) {
  const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> memory(
      zip_source_buffer_create(nullptr, 0, 0, nullptr), &zip_source_free);
  zip_t* const archive = zip_open_from_source(memory.get(), ZIP_TRUNCATE, nullptr);
  Require(archive != nullptr);
  zip_source_keep(memory.get());
  for (const auto& [name, data] : files) {
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
    Require(index >= 0);
    // A fixed date, so that the same files give the same digest.
    zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, 0x21, 0);
  }
  Require(zip_close(archive) == 0);
  if (files.empty()) return {};

  zip_stat_t stat;
  Require(zip_source_stat(memory.get(), &stat) == 0 && zip_source_open(memory.get()) == 0);
  Bytes bytes(stat.size);
  Require(zip_source_read(memory.get(), bytes.data(), bytes.size()) == std::ssize(bytes));
  return bytes;
}

Bytes WriteZipPack(const std::vector<PackedFile>& files, std::optional<int> storedCount) {
  const auto fileCount = std::ranges::count_if(files, [](const PackedFile& file) { return !file.name.ends_with('/'); });
  Bytes pack = WriteZip(files);
  AppendLittle(pack, static_cast<std::uint16_t>(storedCount.value_or(fileCount)));
  ZipPack::ToggleScramble(pack);
  return pack;
}

Bytes WriteAssetPack(const std::vector<PackedFile>& files, std::uint8_t mask) {
  Bytes pack = ToBytes(AsBytes(ByteArray::sPackHeaders));
  AppendLittle(pack, static_cast<std::uint16_t>(files.size()));
  AppendLittle(pack, mask);
  for (const auto& [name, data] : files) {
    AppendLittle(pack, static_cast<std::uint16_t>(name.size()));
    AppendMasked(pack, AsBytes(name), mask);
    AppendLittle(pack, static_cast<std::int32_t>(data.size()));
    AppendLittle(pack, std::int32_t{0});
  }
  for (const PackedFile& file : files) AppendMasked(pack, file.data, mask);
  return pack;
}

Bytes WithGroupScramble(Bytes zipPack) {
  constexpr std::string_view kOperations = "^^+-^+^+ ";
  for (std::size_t i = 0; i < zipPack.size(); ++i) {
    const std::size_t position = i % kOperations.size();
    if (kOperations[position] == '^') zipPack[i] ^= format_keys::kCodePackGroup[position];
    if (kOperations[position] == '+') zipPack[i] += format_keys::kCodePackGroup[position];
    if (kOperations[position] == '-') zipPack[i] -= format_keys::kCodePackGroup[position];
  }
  return zipPack;
}

}  // namespace quar::example
