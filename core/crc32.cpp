#include "core/crc32.h"

#include <fmt/core.h>

#include "platform/system/file_system.h"

namespace quar {

std::string FileToCRC32::GetFileCRC32(const std::string& filePath) {
  constexpr std::int64_t kTooLarge = 50 << 20;
  if (!FileExists(filePath) || File(filePath, File::Mode::Read).Size() >= kTooLarge) return "-";
  return fmt::format("{:X}", Crc32(ReadFile(filePath)));
}

}  // namespace quar
