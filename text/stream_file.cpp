/*
 * Replaces a file and fills it through a memory buffer that is written out at 16384 bytes, on
 * closing and on destruction.
 */
#include "text/stream_file.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/system/file_system.h"
#include "platform/text/unicode.h"

namespace quar {

StreamFile::StreamFile(const std::string& strPath) {
  DeleteFile(strPath);
  mFileStream.emplace(strPath, File::Mode::CreateNew);
}

StreamFile::~StreamFile() {
  if (mFileStream) Console::Guard([this] { Flush(); });
}

void StreamFile::WriteLine(std::u16string_view strContent) {
  constexpr std::size_t kBufferSize = 16384;
  OpenFile();
  m_buffer.append(ToUtf8(strContent)).push_back('\n');
  if (m_buffer.size() >= kBufferSize) Flush();
}

void StreamFile::Close() {
  if (!mFileStream) return;
  Flush();
  mFileStream.reset();
}

File& StreamFile::OpenFile() {
  if (!mFileStream) throw InvalidOperationError("the file is closed");
  return *mFileStream;
}

// The buffer is emptied before the write, so a write that throws is not repeated by a later Close
// or by the destructor.
void StreamFile::Flush() { OpenFile().Write(AsBytes(std::exchange(m_buffer, {}))); }

}  // namespace quar
