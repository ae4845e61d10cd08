#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/file.h"

// Whole files and paths. Failures are `IoError`s.
namespace quar {

/// False for a directory.
bool FileExists(const std::string& path);
Bytes ReadFile(const std::string& path);

/// A missing file is no error.
void DeleteFile(const std::string& path);

/// With missing parents. An empty path does nothing.
void CreateDirectories(const std::string& path);

/// Everything before the last "/".
std::string DirectoryOf(const std::string& path);

/// Puts a "/" between the two unless `directory` is empty or ends with one.
std::string JoinPath(std::string_view directory, std::string_view name);

/// The path of a file whose name came from outside. None unless the name surely stays under `root`: it must not be
/// absolute, hold a ".." step (with either kind of slash) or a zero byte, or name a directory.
std::optional<std::string> JoinUnderRoot(std::string_view root, std::string_view name);

/// Writes beside `path`, syncs and renames, so that at any moment `path` holds either the whole old file or the whole
/// new one. When `write` throws, nothing changes. The directory must exist.
void ReplaceFile(const std::string& path, const std::function<void(File&)>& write);
void ReplaceFile(const std::string& path, ByteView bytes);

/// Makes the renames in a directory survive a loss of power.
void SyncDirectory(const std::string& path);

/// Deletes what `ReplaceFile` left under `root` in earlier processes that were killed. It never fails.
void RemoveUnfinishedFiles(const std::string& root);

}  // namespace quar
