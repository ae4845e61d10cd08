/*
 * Reads a version list from XML and writes one, refusing entries that could not be stored side by
 * side. `ParserResVersionList` checks the form of each ID, then compares it with the entries
 * before it through `StoredPaths`, and only then adds it. `Clash` and `Add` both work on the
 * lower-case path from `Key`, so they have to go on sharing it.
 */
#include "launcher/version_list.h"

#include <fmt/core.h>

#include "launcher/xml_parser.h"
#include "platform/system/file_system.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

// Returning `std::nullopt_t` lets a caller warn and answer none in one statement.
std::nullopt_t NotAList(std::string_view warning) {
  GameLog::LogWarning(warning);
  return std::nullopt;
}

}  // namespace

/// Phone storage may not tell letter case apart, so "A.bin" and "a.bin" may be one file there.
std::optional<std::string> StoredPaths::Key(std::string_view id) {
  const auto plain = PlainRelativePath(id);
  if (!plain) return std::nullopt;
  return LowerCase(*plain);
}

std::optional<std::string> StoredPaths::Clash(std::string_view id) const {
  const auto plain = Key(id);
  if (!plain) return std::nullopt;
  if (const auto file = m_files.find(*plain); file != m_files.end()) return file->second;
  // `id` would be a file where an earlier entry needs a folder: "x" after "x/y".
  if (const auto folder = m_folders.find(*plain); folder != m_folders.end()) return folder->second;
  // The reverse case: for "a/b/c" this looks for a stored file "a/b" and then "a".
  for (std::string up = DirectoryOf(*plain); !up.empty(); up = DirectoryOf(up)) {
    if (const auto file = m_files.find(up); file != m_files.end()) return file->second;
  }
  return std::nullopt;
}

void StoredPaths::Add(const std::string& id) {
  const auto plain = Key(id);
  if (!plain) return;
  m_files.emplace(*plain, id);
  // "a/b/c" notes the folders "a/b" and "a". `emplace` keeps the ID that came first, which is the
  // one `Clash` then names.
  for (std::string up = DirectoryOf(*plain); !up.empty(); up = DirectoryOf(up)) m_folders.emplace(up, id);
}

std::optional<VersionList> ParserResVersionList(std::string_view strContent) {
  if (strContent.empty()) return NotAList("ParserResVersionList error");
  const std::size_t start = strContent.find('<');
  if (start == std::string_view::npos) return NotAList("ParserResVersionList Content error");
  const auto root = XMLParser().Parse(strContent.substr(start));
  if (root->Children("VersionAssets").empty()) return NotAList("ParserResVersionList Parser no node error");

  VersionList list;
  StoredPaths stored;
  for (const auto& assets : root->Children("VersionAssets")) {
    for (const auto& asset : assets->Children("VersionAsset")) {
      const std::string id = asset->Attribute("ID");
      // Has to come before `Clash`, which answers none for an ID that is no plain relative path
      // and so would let it pass.
      if (!PlainRelativePath(id) || IsLeftoverName(id))
        throw ArgumentError("the version list names \"" + id + "\", no file of the storage");
      if (const auto earlier = stored.Clash(id)) {
        throw ArgumentError(*earlier == id ? "the version list names " + id + " twice"
                                           : "the version list names both " + *earlier + " and " + id);
      }
      // Added only after the check, or each ID would clash with itself.
      stored.Add(id);
      const std::string path = asset->Attribute("Path");
      const std::string md5 = asset->Attribute("Md5");
      list.Add(id, {id, path, md5});
    }
  }
  return list;
}

std::string VersionListText(std::span<const LibVersionData> files) {
  std::string text = "<?xml version=\"1.0\"?>\n<VersionAssets>\n";
  for (const auto& [idField, pathField, md5Field] : files) {
    for (const std::string& value : {idField, pathField, md5Field}) {
      // Values are written between double quotes without escaping, so a double quote inside would
      // end the attribute early.
      if (value.find_first_of("\"'") != std::string::npos) throw ArgumentError("a version list cannot hold " + value);
    }
    text += fmt::format(R"(  <VersionAsset ID="{}" Md5="{}" Path="{}"/>{})", idField, md5Field, pathField, '\n');
  }
  return text + "</VersionAssets>\n";
}

}  // namespace quar
