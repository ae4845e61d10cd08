#pragma once

#include <fstream>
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

/// By how much `work` raises this process's peak of resident memory.
inline std::int64_t PeakGrowthOf(const std::function<void()>& work) {
  const auto status = [](std::string_view field) -> std::int64_t {
    std::ifstream file("/proc/self/status");
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with(field)) return std::int64_t{std::stoll(line.substr(field.size()))} << 10;
    }
    return 0;
  };
  std::ofstream("/proc/self/clear_refs") << "5";  // Resets the peak to what is resident now.
  const std::int64_t before = status("VmRSS:");
  work();
  return status("VmHWM:") - before;
}

/// Far below any of the claims, far above what the real bytes and the tools take.
constexpr std::int64_t kHonestGrowth = std::int64_t{64} << 20;

}  // namespace quar::test
