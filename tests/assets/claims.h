#pragma once

#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "example/formats/pack_writers.h"
#include "tests/support/support.h"

// Zips that claim more than they hold, and the memory that reading one takes.
namespace quar::test {

/// A zip of one deflated entry, `name`, whose headers claim `claimed` bytes. Its data is real and about 1 MiB deflated,
/// so that a claim up to 1000 MiB passes for what deflate could make of it.
inline Bytes LyingZip(const std::string& name, std::uint32_t claimed, ByteView head = {}) {
  Bytes data = ToBytes(head);
  std::mt19937 random(7);
  while (data.size() < (std::size_t{2} << 20)) data.push_back(static_cast<std::uint8_t>(random() % 16));
  Bytes zip = example::WriteZip({{name, data}});
  StoreLittle(&zip[22], claimed);  // The local header's.
  for (std::size_t at = 0; at + 4 <= zip.size(); ++at) {
    if (LoadLittle<std::uint32_t>(&zip[at]) == 0x02014B50) StoreLittle(&zip[at + 24], claimed);  // The directory's.
  }
  return zip;
}

/// A figure of this process's memory, such as "VmRSS:", in bytes.
inline std::int64_t MemoryStatus(std::string_view field) {
  std::ifstream file("/proc/self/status");
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(field)) return std::int64_t{std::stoll(line.substr(field.size()))} << 10;
  }
  return 0;
}

/// By how much `work` raises this process's peak of resident memory.
inline std::int64_t PeakGrowthOf(const std::function<void()>& work) {
  std::ofstream("/proc/self/clear_refs") << "5";  // Resets the peak to what is resident now.
  const std::int64_t before = MemoryStatus("VmRSS:");
  work();
  return MemoryStatus("VmHWM:") - before;
}

/// Waits until what is resident has grown by `growth` bytes beyond `before`: a thread is well into inflating.
[[nodiscard]] inline bool WaitForGrowth(std::int64_t before, std::int64_t growth) {
  return WaitUntil([&] { return MemoryStatus("VmRSS:") - before > growth; });
}

/// Far below any of the claims, far above what the real bytes and the tools take.
constexpr std::int64_t kHonestGrowth = std::int64_t{64} << 20;

#if defined(__SANITIZE_ADDRESS__)
/// The address sanitizer's shadow of room reserved for a claim is resident: an eighth of the room.
constexpr std::int64_t ShadowOf(std::int64_t reserved) { return reserved / 8; }
#else
constexpr std::int64_t ShadowOf(std::int64_t) { return 0; }
#endif
#if defined(__SANITIZE_THREAD__)
/// The thread sanitizer's shadow of every byte written is resident, a few times over.
constexpr bool kShadowOfWrittenBytes = true;
#else
constexpr bool kShadowOfWrittenBytes = false;
#endif

}  // namespace quar::test
