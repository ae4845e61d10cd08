#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/system/file.h"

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

/// A new file beside `path` that takes its place at `Keep`, so that at any moment `path` holds either the whole old
/// file or the whole new one. Until then `path` is untouched. A file that is never kept is removed by the destructor,
/// or, if the process dies first, by `RemoveUnfinishedFiles` at the next start. One thread at a time, whichever it is.
class FileReplacement {
 public:
  /// The directory must exist.
  explicit FileReplacement(std::string path);
  /// The file `name` beneath `root`, for a name that came from outside. The directories that it names are made where
  /// they are missing, and no step of it is followed if it is a link, so that whatever links lie under `root`, nothing
  /// outside it is written. A name that `JoinUnderRoot` refuses, or a step that is a link or no directory, is an
  /// `IoError`. `root` must exist.
  FileReplacement(const std::string& root, std::string_view name);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  void Write(ByteView bytes);
  /// Returns once everything written has reached the disk.
  void Sync();
  /// Syncs what is not yet synced and renames the file to the path. Once only.
  void Keep();

 private:
  FileReplacement(std::string path, std::unique_ptr<File> directory, std::string name);

  std::string m_path;                 ///< For messages.
  std::unique_ptr<File> m_directory;  ///< Where the file is, held open so that no later step resolves the path again.
  std::string m_name;                 ///< The file's name in it.
  std::string m_unfinished;           ///< The new file's name in it.
  File m_file;
  bool m_synced = false;
  bool m_kept = false;
};

/// Writes `bytes` through a `FileReplacement` and keeps them.
void ReplaceFile(const std::string& path, ByteView bytes);

/// Makes the renames in a directory survive a loss of power.
void SyncDirectory(const std::string& path);

/// Deletes the files of `FileReplacement`s under `root` that earlier processes left when they were killed. It never
/// fails.
void RemoveUnfinishedFiles(const std::string& root);

}  // namespace quar
