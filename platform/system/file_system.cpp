#include "platform/system/file_system.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <span>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/errors.h"
#include "platform/text/string_tools.h"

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

/// For a system call that returns 0 unless it failed.
void CheckCall(int result, std::string_view action, const std::string& path) {
  if (result != 0) Check(std::error_code(errno, std::generic_category()), action, path);
}

/// Opens the directory `steps` beneath `root`, making each step that is missing. Each step is opened in the one before
/// it without following a link, so a link planted anywhere under `root` cannot lead out of it.
std::unique_ptr<File> OpenBeneath(const std::string& root, std::span<const std::string_view> steps) {
  auto directory = std::make_unique<File>(root, File::Mode::Directory);
  std::string path = root;
  for (const std::string_view name : steps) {
    if (name.empty() || name == ".") continue;
    const std::string step(name);
    path = JoinPath(path, step);
    const int made = mkdirat(directory->Descriptor(), step.c_str(), 0777);
    CheckCall(made != 0 && errno == EEXIST ? 0 : made, "create", path);
    directory = std::make_unique<File>(*directory, step, path, File::Mode::Directory);
  }
  return directory;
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
    : FileReplacement(
          path, std::make_unique<File>(DirectoryOf(path).empty() ? "." : DirectoryOf(path), File::Mode::Directory),
          fs::path(path).filename()) {}

FileReplacement::FileReplacement(const std::string& root, std::string_view name)
    : FileReplacement(
          [&] {
            auto path = JoinUnderRoot(root, name);
            if (!path) throw IoError(fmt::format("cannot write {}: the name does not stay under {}", name, root));
            return std::move(*path);
          }(),
          [&] {
            const auto steps = SplitAt(name, "/");
            return OpenBeneath(root, std::span(steps).first(steps.size() - 1));
          }(),
          std::string(SplitAt(name, "/").back())) {}

FileReplacement::FileReplacement(std::string path, std::unique_ptr<File> directory, std::string name)
    : m_path(std::move(path)),
      m_directory(std::move(directory)),
      m_name(std::move(name)),
      m_unfinished(kOwnUnfinishedPrefix + std::to_string(s_replacements++)),
      m_file(*m_directory, m_unfinished, JoinPath(m_directory->Path(), m_unfinished), File::Mode::CreateNew) {}

FileReplacement::~FileReplacement() {
  if (!m_kept) unlinkat(m_directory->Descriptor(), m_unfinished.c_str(), 0);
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
  CheckCall(renameat(m_directory->Descriptor(), m_unfinished.c_str(), m_directory->Descriptor(), m_name.c_str()),
            "replace", m_path);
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
