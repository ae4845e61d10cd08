#pragma once

#include <string>

#include "platform/base/bytes.h"

namespace quar {

/// An open file without buffering. Every failure is an `IoError` that names the path.
class File {
 public:
  enum class Mode {
    Read,
    CreateNew,  ///< Fails when the file exists.
    Append,     ///< Creates the file when it is missing.
    Directory,  ///< Read only; the directory in which the second constructor opens.
  };

  File(std::string path, Mode mode);
  /// `name`, a single step, in the open `directory`; a link there is an error rather than followed. `path` names the
  /// file in messages.
  File(const File& directory, const std::string& name, std::string path, Mode mode);
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  std::int64_t Size() const;

  /// Fills all of `into`; a file that ends first is an error.
  void Read(MutableByteView into);
  void Write(ByteView bytes);

  /// Returns once everything written has reached the disk.
  void Sync();

  const std::string& Path() const { return m_path; }
  /// For the calls that work beneath a directory. It stays the file's.
  int Descriptor() const { return m_descriptor; }

  /// Takes the advisory lock that other processes see, for as long as the file is open, waiting while another holds
  /// it. It guards unfinished files from the start-up clean-up of a second player on the same storage.
  void Lock();
  /// The same without waiting: false while another open file holds the lock.
  bool TryLock();
  /// True while `name` in the open `directory` is this open file, and not one made in its place, a link or nothing.
  bool IsAt(const File& directory, const std::string& name) const;

 private:
  std::string m_path;
  int m_descriptor;
};

}  // namespace quar
