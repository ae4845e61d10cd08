#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include <fmt/core.h>

#include "platform/errors.h"
#include "platform/string_tools.h"

namespace quar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnfinishedPrefix = ".quar-unfinished-";

/// Begins the names of this process's unfinished files. Process ids repeat from boot to boot, so it is random.
const std::string kOwnUnfinishedPrefix = fmt::format("{}{:08x}-", kUnfinishedPrefix, std::random_device()());
std::atomic<unsigned> s_replacements = 0;

void Check(const std::error_code& code, std::string_view action, const std::string& path) {
  if (code) throw IoError(fmt::format("cannot {} {}: {}", action, path, code.message()));
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

Bytes ReadFile(const std::string& path) {
  File file(path, File::Mode::Read);
  Bytes bytes(static_cast<std::size_t>(file.Size()));
  file.Read(bytes);
  return bytes;
}

void DeleteFile(const std::string& path) {
  std::error_code code;
  if (FileExists(path)) fs::remove(path, code);
  Check(code, "delete", path);
}

void CreateDirectories(const std::string& path) {
  std::error_code code;
  if (!path.empty()) fs::create_directories(path, code);
  Check(code, "create", path);
}

std::string DirectoryOf(const std::string& path) { return fs::path(path).parent_path(); }

std::string JoinPath(std::string_view directory, std::string_view name) {
  return fmt::format("{}{}{}", directory, directory.empty() || directory.ends_with('/') ? "" : "/", name);
}

std::optional<std::string> JoinUnderRoot(std::string_view root, std::string_view name) {
  const std::string path = ReplaceAll(name, "\\", "/");
  const auto steps = SplitAt(path, "/");
  const bool absolute = steps.front().empty() || (steps.front().size() == 2 && steps.front().ends_with(':'));
  const bool directory = steps.back().empty() || steps.back() == ".";
  if (absolute || directory || std::ranges::count(steps, "..") > 0 || std::ranges::count(name, '\0') > 0) return {};
  return JoinPath(root, name);
}

FileReplacement::FileReplacement(std::string path)
    : m_path(std::move(path)),
      m_unfinished(JoinPath(DirectoryOf(m_path), kOwnUnfinishedPrefix + std::to_string(s_replacements++))),
      m_file(m_unfinished, File::Mode::CreateNew) {}

FileReplacement::~FileReplacement() {
  std::error_code ignored;
  if (!m_kept) fs::remove(m_unfinished, ignored);
}

void FileReplacement::Write(ByteView bytes) {
  m_synced = false;
  m_file.Write(bytes);
}

void FileReplacement::Sync() {
  m_file.Sync();
  m_synced = true;
}

void FileReplacement::Keep() {
  if (m_kept) throw InvalidOperationError("the file has been kept already");
  if (!m_synced) Sync();
  std::error_code code;
  fs::rename(m_unfinished, m_path, code);
  Check(code, "replace", m_path);
  m_kept = true;
}

void ReplaceFile(const std::string& path, ByteView bytes) {
  FileReplacement replacement(path);
  replacement.Write(bytes);
  replacement.Keep();
}

void SyncDirectory(const std::string& path) { File(path, File::Mode::Read).Sync(); }

void RemoveUnfinishedFiles(const std::string& root) {
  std::vector<fs::path> leftovers;
  std::error_code code;
  for (fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, code), end;
       !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename();
    if (name.starts_with(kUnfinishedPrefix) && !name.starts_with(kOwnUnfinishedPrefix)) leftovers.push_back(*entry);
  }
  for (const fs::path& leftover : leftovers) fs::remove(leftover, code);
}

}  // namespace quar
