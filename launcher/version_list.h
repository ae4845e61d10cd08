#pragma once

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

/// None, with a warning, for a text that is not a version list at all. A repeated ID, an attribute without a value and
/// a text that the XML reader rejects all throw.
std::optional<VersionList> ParserResVersionList(std::string_view strContent);

/// The text of a list of these files, in this order, which `ParserResVersionList` reads back as they are. The reader
/// decodes no entities, so a value that holds a quote cannot be written and is an `ArgumentError`; no list that was
/// read holds one.
std::string VersionListText(std::span<const LibVersionData> files);

}  // namespace quar
