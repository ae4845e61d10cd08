/*
 * Carries requests to a worker thread and pack entries back to the main thread. Each worker turn
 * takes one request, performs it and marks it finished; the entries of a pack are posted one by
 * one, and `ProcessMsg` passes them to the handlers of their request. A plain read or write posts
 * nothing: the requester waits for `finished` and then looks at the request itself. Used buffers
 * return on a third queue, to be freed by the worker.
 */
#include "assets/file_stream_manager.h"

#include <istream>

#include "assets/zip_pack.h"
#include "core/game_log.h"
#include "platform/base/memory_stream.h"
#include "platform/system/file_system.h"

namespace quar {
namespace {

std::string TargetPath(const AsyncFileOperate& operate) {
  // A `LoadPath` of "a/b" with a `resName` of "c" gives "a/bc", so a plain request must bring its
  // own separator.
  return operate.zipName.empty() ? operate.LoadPath + operate.resName : JoinPath(operate.LoadPath, operate.zipName);
}

/// A memory stream, the form the boot gives the code pack in, passes its bytes on without a copy.
Bytes ReadRest(std::istream& stream) {
  if (auto* const memory = dynamic_cast<MemoryStream*>(&stream)) return memory->TakeRest();
  Bytes bytes;
  while (stream.peek() != std::istream::traits_type::eof()) {
    const std::size_t have = bytes.size();
    // The stream may report nothing ready although `peek` has just seen a byte, so at least one is
    // asked for.
    const std::streamsize ready = std::max<std::streamsize>(stream.rdbuf()->in_avail(), 1);
    bytes.resize(have + static_cast<std::size_t>(ready));
    stream.read(reinterpret_cast<char*>(&bytes[have]), ready);
  }
  if (stream.fail()) throw IoError("cannot read the stream");
  return bytes;
}

void ReadPlain(AsyncFileOperate& operate) {
  constexpr std::size_t kShortestFile = 8;
  const std::string path = TargetPath(operate);
  if (!FileExists(path)) return;
  Bytes bytes = ReadFile(path);
  operate.errorcode = bytes.size() < kShortestFile ? AsyncFileOperate::kTooShort : 0;
  if (operate.errorcode == 0) operate.bytes = std::move(bytes);
}

// Empty `bytes` leave an existing file as it is. The error code must be 0 on entry, since any
// other value also prevents the write.
void Write(AsyncFileOperate& operate) {
  if (operate.bytes.empty()) return;
  const std::string path = TargetPath(operate);
  try {
    CreateDirectories(DirectoryOf(path));
  } catch (const IoError&) {
    operate.errorcode = AsyncFileOperate::kNoDirectory;
  }
  if (operate.errorcode == 0) ReplaceFile(path, operate.bytes);
}

}  // namespace

FileStreamManager::FileStreamManager(std::chrono::milliseconds pause)
    : m_thread(std::make_unique<Worker>([this, pause](const std::stop_token& stop) {
        OnThreadRun(stop);
        return pause;
      })) {}

void FileStreamManager::AddFileOperate(std::shared_ptr<AsyncFileOperate> operate) {
  if (!operate) throw MissingArgumentError("operate");
  // Cleared before the push: once queued, the request may finish at any moment, and a later reset
  // would wipe that out.
  operate->finished = false;
  m_queue.Push(std::move(operate));
}

void FileStreamManager::ProcessMsg() {
  m_asyncFileOperates.Deliver([this](AsyncFileOperateCallback& result) {
    if (const auto target = result.target) {
      target->progress(result);
      // With a stored count of 3, `callback` runs at entry 3, and again at a fourth if there is
      // one. A single-entry read is numbered 0 and gets only `progress`.
      if (result.curNum >= 1 && result.curNum >= result.maxNum) target->callback(result);
    }
    // Without a thread nobody would empty that queue, so the buffer is then freed here.
    if (m_thread && result.bytes.capacity() > 0) m_returned.Push(std::move(result.bytes));
  });
}

void FileStreamManager::OnThreadRun(const std::stop_token& stop) {
  FreeReturned();
  const auto operate = m_queue.TryPop().value_or(nullptr);
  if (!operate) return;
  try {
    if (!operate->IsRead) {
      Write(*operate);
    } else if (operate->zipName.empty()) {
      ReadPlain(*operate);
    } else {
      ReadPack(operate, stop);
    }
  } catch (...) {
    GameLog::LogError("FileStreamManager -> " + TargetPath(*operate) + ": " + CurrentError().Text());
  }
  // Outside the `try`, so a request that failed is finished too.
  operate->finished = true;
}

void FileStreamManager::ReadPack(const std::shared_ptr<AsyncFileOperate>& operate, const std::stop_token& stop) {
  const std::string path = TargetPath(*operate);
  if (!operate->stream && !FileExists(path)) return;
  ZipPack pack(operate->stream ? ReadRest(*operate->stream) : ReadFile(path));
  ZipReader& archive = pack.Archive();

  if (!operate->zipReadAll) {
    const auto entry = archive.NextFileEndingWith(operate->resName);
    if (auto bytes = entry ? archive.Read(*entry, stop) : std::nullopt) {
      OnAsyncFileOperateDone({std::move(*bytes), entry->name, operate});
    }
    return;
  }
  int number = 0;
  for (auto entry = archive.NextFile(); entry; entry = archive.NextFile()) {
    // A whole pack is read in one turn, so delivered buffers are freed between entries instead of
    // piling up until its end.
    FreeReturned();
    auto bytes = archive.Read(*entry, stop);
    if (!bytes) return;
    OnAsyncFileOperateDone({std::move(*bytes), entry->name, operate, ++number, pack.StoredCount()});
  }
}

}  // namespace quar
