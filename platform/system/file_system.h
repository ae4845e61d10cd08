#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// The steps of a name from outside, joined by "/" without empty and "." steps: "./a//b" gives "a/b". None where
/// `JoinUnderRoot` refuses the name. Two names with the same steps name the same file under any root.
std::optional<std::string> PlainRelativePath(std::string_view name);

/// True when a step of `name` is one that `RemoveUnfinishedFiles` takes for a leftover, so that no file stored under
/// it outlives the next start.
bool IsLeftoverName(std::string_view name);

/// What a replacement beneath a root does with what stands where its path needs a folder (a file or a link) or where
/// its file goes (a folder).
enum class InTheWay {
  /// It is an `IoError` of the replacement, and nothing is changed there: for a folder that belongs to someone else.
  Refuse,
  /// It stays untouched until `Keep`, which renames it aside and hands it to `RemoveSoon`: for storage whose shape
  /// follows a list from outside.
  Clear,
};

/// A new file that takes the place of `path` at `Keep`, so that at any moment `path` holds either the whole old file or
/// the whole new one. Until then `path` is untouched. A file that is never kept is removed by the destructor, or, if
/// the process dies first, by `RemoveUnfinishedFiles` at a later start. The process holds the file's lock while it is
/// open, so no other process's clean-up takes it. One thread at a time, whichever it is.
class FileReplacement {
 public:
  /// Beside `path`, whose directory must exist.
  explicit FileReplacement(std::string path);
  /// The file `name` beneath `root`, for a name that came from outside; `root` is made when missing. A name that
  /// `PlainRelativePath` refuses is an `ArgumentError`. Each folder step is opened in the one before it without
  /// following a link, and the file is written and renamed relative to the open folder, so that whatever links lie
  /// under `root`, nothing outside it is written or removed; a link where the file goes is replaced, never written
  /// through. With `Refuse` the missing folders are made at once and the new file is written where it goes; with
  /// `Clear` it is written in the deepest folder of its path that already stands, and `Keep` clears the way and makes
  /// the missing folders.
  FileReplacement(const std::string& root, std::string_view name, InTheWay inTheWay);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  void Write(ByteView bytes);
  /// Returns once everything written has reached the disk.
  void Sync();
  /// Syncs what is not yet synced and renames the file to the path, after clearing its way with `Clear`. An `IoError`
  /// leaves the path as it was, but what stood in its way may be gone. Once only.
  void Keep();

 private:
  std::string m_path;                       ///< For messages.
  std::shared_ptr<const File> m_root;       ///< With `Clear` only: where `Keep` walks `m_folders` again.
  std::vector<std::string> m_folders;       ///< The folder steps beneath the root, with `Clear`.
  std::shared_ptr<const File> m_directory;  ///< Where the new file is, held open so that no step resolves again.
  std::string m_name;                       ///< The file's name in the folder where it goes.
  std::string m_unfinished;                 ///< The new file's name in `m_directory`.
  std::unique_ptr<File> m_file;
  bool m_synced = false;
  bool m_kept = false;
};

/// Writes `bytes` through a `FileReplacement` and keeps them.
void ReplaceFile(const std::string& path, ByteView bytes);

/// Makes the renames in a directory survive a loss of power.
void SyncDirectory(const std::string& path);

/// Removes an unkept replacement on a thread of its own, so that the caller does not wait on the disk; what a `Clear`
/// moves aside goes the same way. What the process leaves when it ends is the next clean-up's. It never fails.
void RemoveSoon(std::unique_ptr<FileReplacement> unkept);

/// Deletes the unfinished files of `FileReplacement`s under `root`, and what they moved aside, that no open file
/// still holds: what killed processes left. Those of running processes, this one's and another player's on the
/// same storage, stay. It never fails.
void RemoveUnfinishedFiles(const std::string& root);

}  // namespace quar
