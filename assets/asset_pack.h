#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/system/file.h"

namespace quar {

/// Reads a "GCODEPACK" file from front to back: the marker, the entry table, then each entry's data.
class AssetPack {
 public:
  struct Entry {
    std::string name;  ///< Beneath the output directory.
    std::string path;  ///< The same joined to it.
    std::int64_t size;
  };

  explicit AssetPack(const std::string& path) : m_file(path, File::Mode::Read), m_remaining(m_file.Size()) {}

  bool ReadMarker();

  /// Throws unless every name stays under `outputDirectory` and the file holds the data of every entry.
  std::vector<Entry> ReadTable(std::string outputDirectory);

  /// Replaces the entry's file with a complete one, or throws and leaves it. A link beneath the output directory is
  /// never followed. A stop that comes between two chunks of its data leaves the old file too, and returns false.
  /// Entries come in the table's order.
  bool Extract(const Entry& entry, const std::stop_token& stop);

 private:
  Bytes Take(std::int64_t count);
  Bytes TakeMasked(std::int64_t count);

  File m_file;
  std::int64_t m_remaining;
  std::uint8_t m_mask = 0;
  std::string m_outputDirectory;
};

}  // namespace quar
