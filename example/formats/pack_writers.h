#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/bytes.h"

namespace quar::example {

struct PackedFile {
  std::string name;  ///< In a zip, a name that ends with "/" is a folder.
  Bytes data;
};

Bytes WriteZip(const std::vector<PackedFile>& files);

/// `storedCount` is the number of files unless it is given.
Bytes WriteZipPack(const std::vector<PackedFile>& files, std::optional<int> storedCount = std::nullopt);

Bytes WriteAssetPack(const std::vector<PackedFile>& files, std::uint8_t mask = 0x55);

/// The second scramble of "gcode.pak", which goes on top of a zip pack for the clients that expect it.
Bytes WithGroupScramble(Bytes zipPack);

}  // namespace quar::example
