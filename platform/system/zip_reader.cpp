#include "platform/system/zip_reader.h"

#include <algorithm>
#include <limits>

#include <zip.h>

#include "platform/base/errors.h"
#include "platform/system/file.h"

namespace quar {
namespace {

/// Deflate cannot shrink anything by more than this.
constexpr std::uint64_t kBestDeflateRatio = 1032;

zip* Open(auto makeSource) {
  zip_error_t error;
  zip_error_init(&error);
  const std::unique_ptr<zip_error_t, decltype(&zip_error_fini)> finish(&error, &zip_error_fini);

  zip_source_t* const source = makeSource(&error);
  zip* const archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive != nullptr) return archive;
  zip_source_free(source);
  throw IoError(std::string("cannot open the zip archive: ") + zip_error_strerror(&error));
}

[[noreturn]] void ThrowDamaged(const ZipReader::Entry& entry, const char* reason) {
  throw IoError("cannot read the zip entry " + entry.name + ": " + reason);
}

}  // namespace

void ZipReader::Close::operator()(zip* archive) const { zip_discard(archive); }

ZipReader::ZipReader(ByteView archive)
    : m_archive(
          Open([&](zip_error_t* error) { return zip_source_buffer_create(archive.data(), archive.size(), 0, error); })),
      m_archiveSize(archive.size()) {}

ZipReader::ZipReader(const std::string& path)
    : m_archive(Open([&](zip_error_t* error) { return zip_source_file_create(path.c_str(), 0, 0, error); })),
      m_archiveSize(static_cast<std::uint64_t>(File(path, File::Mode::Read).Size())) {}

std::optional<ZipReader::Entry> ZipReader::NextFile() {
  for (const auto count = static_cast<std::uint64_t>(zip_get_num_entries(m_archive.get(), 0)); m_next < count;) {
    const std::uint64_t index = m_next++;
    const char* const name = zip_get_name(m_archive.get(), index, ZIP_FL_ENC_RAW);
    if (name == nullptr) throw IoError(std::string("cannot read the zip archive: ") + zip_strerror(m_archive.get()));
    if (!std::string_view(name).ends_with('/')) return Entry{name, index};
  }
  return std::nullopt;
}

std::optional<ZipReader::Entry> ZipReader::NextFileEndingWith(std::string_view ending) {
  std::optional<Entry> entry = NextFile();
  while (entry && !entry->name.ends_with(ending)) entry = NextFile();
  return entry;
}

std::uint32_t ZipReader::SizeOf(const Entry& entry) const {
  zip_stat_t stat;
  if (zip_stat_index(m_archive.get(), entry.index, 0, &stat) != 0) ThrowDamaged(entry, zip_strerror(m_archive.get()));
  const std::uint64_t ratio = stat.comp_method == ZIP_CM_STORE ? 1 : kBestDeflateRatio;
  if (stat.comp_size > m_archiveSize || stat.size > stat.comp_size * ratio ||
      stat.size > std::numeric_limits<std::int32_t>::max()) {
    ThrowDamaged(entry, "its declared size is more than the archive can hold");
  }
  return static_cast<std::uint32_t>(stat.size);
}

bool ZipReader::Append(const Entry& entry, Bytes& into, const std::stop_token& stop) const {
  /// What one step of inflating adds, so that memory never runs more than this ahead of the bytes that came.
  static constexpr std::size_t kStep = std::size_t{64} << 10;

  const std::uint32_t claimed = SizeOf(entry);
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(m_archive.get(), entry.index, 0),
                                                                &zip_fclose);
  if (!file) ThrowDamaged(entry, zip_strerror(m_archive.get()));

  // One byte more than the claim is asked for, since only the read that finds the end compares the checksum.
  const std::size_t end = into.size() + claimed;
  zip_int64_t got = 1;
  while (got > 0 && into.size() <= end) {
    if (stop.stop_requested()) return false;
    const std::size_t have = into.size();
    into.resize(have + std::min(end + 1 - have, kStep));
    got = zip_fread(file.get(), &into[have], into.size() - have);
    into.resize(have + static_cast<std::size_t>(std::max<zip_int64_t>(got, 0)));
  }
  if (got < 0 || into.size() != end) ThrowDamaged(entry, "its data does not match its declared size and checksum");
  return true;
}

std::optional<Bytes> ZipReader::Read(const Entry& entry, const std::stop_token& stop) const {
  // Less room would be grown by doubling, and each doubling copies all that came so far: an honest entry would take
  // twice its size at its peak. The claim is bounded by what the stored bytes can inflate to.
  Bytes bytes;
  bytes.reserve(std::size_t{SizeOf(entry)} + 1);
  if (!Append(entry, bytes, stop)) return std::nullopt;
  return bytes;
}

}  // namespace quar
