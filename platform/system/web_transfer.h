#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/bytes.h"
#include "platform/base/mutex.h"
#include "platform/system/digest.h"
#include "platform/system/file_system.h"
#include "platform/system/web_request.h"

namespace quar {

/// A body on its way to a file. The transfer thread fills it; from the hand-over at `done` on it belongs to the main
/// thread. Up to `kGathered` bytes are gathered in memory and written at once before the sync, since each small write
/// costs the disk; a larger body streams to the file in pieces of that size, so memory stays bounded.
class SavedBody {
 public:
  static constexpr std::size_t kGathered = std::size_t{2} << 20;

  /// `name` must stay under `root` (see `FileReplacement`).
  SavedBody(std::string root, std::string name) : m_root(std::move(root)), m_name(std::move(name)) {}
  SavedBody(const SavedBody&) = delete;
  SavedBody& operator=(const SavedBody&) = delete;
  /// A file that is not kept goes to `RemoveSoon`, since removing a large file takes many frames.
  ~SavedBody();

  /// The length that the server announced, so that room for a small body is made once.
  void Expect(std::uint64_t size);
  /// False, with the file gone, once the bytes cannot be written.
  bool Add(ByteView bytes) noexcept;
  /// After the last byte: writes what is gathered, syncs the file, made even for an empty body, and finishes the
  /// digest.
  void Finish() noexcept;
  /// The transfer failed, so the file goes, as it does when the bytes cannot be written.
  void Discard() noexcept;
  /// True once the body can no longer be saved whole.
  bool HasFailed() const { return m_error != nullptr; }

  /// Once the file is synced. Otherwise the error that says why it is not, or an `InvalidOperationError` before
  /// `Finish` or `Discard`.
  const Md5Digest& Md5() const;
  /// Puts the synced file in place of the target, clearing its way (`FileReplacement::Keep`). Once only.
  void Keep();

 private:
  void Flush();
  void Fail() noexcept;

  std::string m_root;
  std::string m_name;
  Bytes m_gathered;
  std::unique_ptr<FileReplacement> m_file;
  Md5Hasher m_hasher;
  std::optional<Md5Digest> m_md5;
  std::exception_ptr m_error;
};

/// What a request asks for. It is made on the main thread before the transfer starts and never changes after: the
/// transfer thread only reads it.
struct WebOrder {
  struct Upload {
    Bytes body;
    std::string contentType;
  };
  /// For a body that goes to a file: the file `name` under `root`.
  struct Target {
    std::string root;
    std::string name;
  };

  std::string url;
  std::optional<Upload> upload;
  std::optional<Target> target;
  int timeoutSeconds = 0;
  WebSettings settings;
};

/// What a transfer hands back. The transfer thread alone builds it, and gives it up once, whole, at the end.
struct WebResult {
  int status = 0;  ///< 0 when no answer came.
  Bytes body;      ///< Empty for a body that goes to a file.
  std::string networkError;
  std::unique_ptr<SavedBody> saved;  ///< For a body that goes to a file.
};

/// The meeting point of a `WebRequest` and the transfer thread. The order is fixed at construction; the result
/// passes from the transfer thread to the request under the lock, at most once.
class WebTransfer {
 public:
  explicit WebTransfer(WebOrder order) : m_order(std::move(order)) {}

  const WebOrder& Order() const { return m_order; }

  /// Transfer thread: the end of the transfer.
  void Hand(WebResult result) EXCLUDES(m_lock);
  /// Main thread: true once `Hand` has run.
  bool IsDone() const { return m_done; }
  /// Main thread: the result, once, after `IsDone`.
  std::optional<WebResult> Take() EXCLUDES(m_lock);

  /// Main thread: nobody waits for the result any more.
  void Abandon() { m_abandoned = true; }
  bool IsAbandoned() const { return m_abandoned; }

 private:
  const WebOrder m_order;
  Mutex m_lock;
  std::optional<WebResult> m_result GUARDED_BY(m_lock);
  std::atomic<bool> m_done = false;
  std::atomic<bool> m_abandoned = false;
};

void StartTransfer(std::shared_ptr<WebTransfer> transfer);
/// Ends a running transfer soon; its result is dropped on the transfer thread.
void AbandonTransfer(WebTransfer& transfer);

/// Writes every byte but ASCII letters, digits and those in `kept` as "%XX".
std::string PercentEncode(std::string_view text, std::string_view kept);

}  // namespace quar
