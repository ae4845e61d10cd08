/*
 * Unpacks an asset pack in one forward pass. The marker must be read first, then the table, which
 * also stores the mask and output directory that extraction uses, then each entry in turn. All
 * these reads share one file position and one count of the bytes left.
 */
#include "assets/asset_pack.h"

#include "core/byte_array.h"
#include "platform/base/errors.h"
#include "platform/system/file_system.h"
#include "platform/text/unicode.h"

namespace quar {

Bytes AssetPack::Take(std::int64_t count) {
  // Tested before the allocation, so a damaged size cannot ask for more memory than the file has
  // bytes.
  if (count > m_remaining) throw OutOfRangeError("the asset pack is cut short");
  Bytes bytes(static_cast<std::size_t>(count));
  m_file.Read(bytes);
  m_remaining -= count;
  return bytes;
}

Bytes AssetPack::TakeMasked(std::int64_t count) {
  Bytes bytes = Take(count);
  XorBytes(bytes, m_mask);
  return bytes;
}

bool AssetPack::ReadMarker() {
  // A file shorter than the marker is read to its end and tested, not reported as cut short.
  return ByteArray::IsPackAssets(Take(std::min(m_remaining, std::ssize(ByteArray::sPackHeaders))));
}

std::vector<AssetPack::Entry> AssetPack::ReadTable(std::string outputDirectory) {
  m_outputDirectory = std::move(outputDirectory);
  const auto count = LoadLittle<std::uint16_t>(Take(2).data());
  m_mask = Take(1).front();

  std::vector<Entry> entries;
  std::int64_t dataSize = 0;
  while (entries.size() < count) {
    const std::string name = FromAscii(TakeMasked(LoadLittle<std::uint16_t>(Take(2).data())));
    const auto size = LoadLittle<std::int32_t>(Take(8).data());  // The second number is not ours.
    const auto path = JoinUnderRoot(m_outputDirectory, name);
    if (!path) throw FormatError("the asset pack names '" + name + "', which is not a file under its directory");
    if (size < 0) throw OutOfRangeError("the asset pack gives '" + name + "' a negative size");
    entries.push_back({name, *path, size});
    dataSize += size;
  }
  if (dataSize > m_remaining) throw OutOfRangeError("the asset pack is cut short");
  return entries;
}

bool AssetPack::Extract(const Entry& entry, const std::stop_token& stop) {
  /// The most that is written between two looks at a stop.
  static constexpr std::int64_t kChunk = 1 << 20;
  FileReplacement file(m_outputDirectory, entry.name, InTheWay::Refuse);
  // An entry of 2.5 MiB goes out as 1, 1 and 0.5 MiB. An empty entry skips the loop and still gets
  // its file.
  for (std::int64_t left = entry.size; left > 0; left -= kChunk) {
    // Stopping here leaves the position inside this entry, so no later entry can be extracted from
    // this object.
    if (stop.stop_requested()) return false;
    file.Write(TakeMasked(std::min(left, kChunk)));
  }
  if (stop.stop_requested()) return false;
  file.Keep();
  return true;
}

}  // namespace quar
