#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/file.h"

namespace quar {

/// Writes a new UTF-8 text file line by line. Lines are buffered, and only `Close` can report that the last of them
/// failed. File errors are `IoError`s. An instance that is never closed writes its last lines when it is destroyed, and
/// a failure then is only logged. A lone surrogate is written as U+FFFD.
class StreamFile {
 public:
  /// Deletes whatever file was there.
  explicit StreamFile(const std::string& strPath);
  ~StreamFile();

  /// After `Close` it is an `InvalidOperationError`.
  void WriteLine(std::u16string_view strContent);
  /// A second `Close` does nothing, so that a caller may close again on its way out.
  void Close();

 private:
  File& OpenFile();
  void Flush();

  std::optional<File> mFileStream;
  std::string m_buffer;
};

}  // namespace quar
