#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/bytes.h"

struct zip;

namespace quar {

/// Walks the files of a zip archive in order, passing over its folders. Whatever is damaged is an `IoError`.
class ZipReader {
 public:
  struct Entry {
    std::string name;
    std::uint64_t index;
  };

  /// `archive` must outlive the reader.
  explicit ZipReader(ByteView archive);
  explicit ZipReader(const std::string& path);

  /// None after the last.
  std::optional<Entry> NextFile();
  std::optional<Entry> NextFileEndingWith(std::string_view ending);

  /// The entry's uncompressed size: below 2 GiB, and no more than its stored bytes can inflate to, so that it is safe
  /// to make room for.
  std::uint32_t SizeOf(const Entry& entry) const;

  /// `into` must have the entry's size. The entry's checksum is verified.
  void Read(const Entry& entry, MutableByteView into) const;
  Bytes Read(const Entry& entry) const;

 private:
  struct Close {
    void operator()(zip* archive) const;
  };

  std::unique_ptr<zip, Close> m_archive;
  std::uint64_t m_archiveSize;
  std::uint64_t m_next = 0;
};

}  // namespace quar
