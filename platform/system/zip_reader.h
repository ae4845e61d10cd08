#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/base/bytes.h"

struct zip;

namespace quar {

/// Walks the files of a zip archive in order, passing over its folders. Whatever is damaged is an `IoError`.
///
/// An entry's header only claims a size. Reading makes room as the bytes inflate, so a header that lies, or a bomb
/// that inflates far beyond its header, takes no more memory than the bytes that really come, up to the claim.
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

  /// The size the entry claims: below 2 GiB, and no more than its stored bytes could inflate to. It is still a claim.
  std::uint32_t SizeOf(const Entry& entry) const;

  /// Appends the entry's data to `into` and verifies its size and checksum. What `into` holds beyond its size when it
  /// comes in is reused, so a caller that reserves room for the claim and one byte more is spared the copies of
  /// growing. A stop is looked at between steps of inflating: it returns false, and `into` holds part of the data.
  bool Append(const Entry& entry, Bytes& into, const std::stop_token& stop = {}) const;
  /// The entry's data in room reserved for its claim, which no page backs until bytes land in it. None after a stop.
  std::optional<Bytes> Read(const Entry& entry, const std::stop_token& stop = {}) const;

 private:
  struct Close {
    void operator()(zip* archive) const;
  };

  std::unique_ptr<zip, Close> m_archive;
  std::uint64_t m_archiveSize;
  std::uint64_t m_next = 0;
};

}  // namespace quar
