#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include "launcher/dictionary_ex.h"

namespace quar {

/// One file of a version list.
struct LibVersionData {
  std::string idField;  ///< Its path under the version's folder on the server, and under the storage on the device.
  std::string pathField;
  std::string md5Field;  ///< In the form of `NewCoreLoader::GetMd5`.
};

/// By ID, in the document's order.
using VersionList = DictionaryEx<std::string, LibVersionData>;

/// The files that some list entries store, and the folders on their way, so that another entry can be told apart:
/// two IDs may name one stored file ("./x" and "x", or "X" and "x" on storage that does not tell letter case apart), or
/// a file where a folder must be ("x" and "x/y").
class StoredPaths {
 public:
  /// The ID of an entry added before that `id` clashes with, or none. An ID that names no file under the storage
  /// (`PlainRelativePath`) clashes with nothing.
  std::optional<std::string> Clash(std::string_view id) const;
  void Add(const std::string& id);

 private:
  /// The file that `id` stores, in lower case; none for an ID that names no file under the storage.
  static std::optional<std::string> Key(std::string_view id);

  std::map<std::string, std::string, std::less<>> m_files;    ///< The IDs by the files they store.
  std::map<std::string, std::string, std::less<>> m_folders;  ///< The first ID under each folder.
};

/// None, with a warning, for a text that is not a version list at all. An attribute without a value and a text that
/// the XML reader rejects throw. So does, as an `ArgumentError` that names the entry, a list that no update could
/// follow to its end: one with an ID that names no file under the storage (empty, absolute, with a ".." step, or with a
/// step named as the unfinished files of a replacement, which the next start removes), or with an entry that clashes
/// with an earlier one (`StoredPaths`), such as a repeated ID.
std::optional<VersionList> ParserResVersionList(std::string_view strContent);

/// The text of a list of these files, in this order, which `ParserResVersionList` reads back as they are. The reader
/// decodes no entities, so a value that holds a quote cannot be written and is an `ArgumentError`; no list that was
/// read holds one.
std::string VersionListText(std::span<const LibVersionData> files);

}  // namespace quar
