#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/bytes.h"
#include "platform/system/digest.h"
#include "platform/system/file_system.h"
#include "platform/system/web_request.h"

namespace quar {

/// A body on its way to a file beside its target. The transfer thread writes it; then it belongs to the main thread.
class SavedBody {
 public:
  explicit SavedBody(std::string target) : m_target(std::move(target)) {}
  SavedBody(const SavedBody&) = delete;
  SavedBody& operator=(const SavedBody&) = delete;
  /// Leaves a file that is not kept to the transfer thread, which removes it in its next turn: removing a large file
  /// takes many frames. If the process dies first, `RemoveUnfinishedFiles` removes it at the next start.
  ~SavedBody();

  /// False, with the file gone, once the bytes cannot be written.
  bool Add(ByteView bytes) noexcept;
  /// After the last byte: syncs the file, made even for an empty body, and finishes the digest.
  void Finish() noexcept;
  /// The transfer failed, so the file goes.
  void Discard() noexcept;
  /// True once the body can no longer be saved whole.
  bool HasFailed() const { return m_error != nullptr; }

  /// Once the file is synced; otherwise the error that says why it is not.
  const Md5Digest& Md5() const;
  /// Renames the synced file to the target.
  void Keep();

 private:
  void Open();
  void Fail() noexcept;

  std::string m_target;
  std::unique_ptr<FileReplacement> m_file;
  Md5Hasher m_hasher;
  std::optional<Md5Digest> m_md5;
  std::exception_ptr m_error;
};

/// What a `WebRequest` shares with the transfer thread. That thread only reads the first group of fields, and owns the
/// second until it sets `done`.
struct WebTransfer {
  struct Upload {
    Bytes body;
    std::string contentType;
  };

  std::string url;
  std::optional<Upload> upload;
  int timeoutSeconds = 0;
  WebSettings settings = WebRequest::Settings();

  int status = 0;
  Bytes body;
  std::string networkError;
  std::unique_ptr<SavedBody> saved;  ///< In place of `body`, for a body that goes to a file.

  std::atomic<bool> done = false;
  std::atomic<bool> abandoned = false;
};

void StartTransfer(std::shared_ptr<WebTransfer> transfer);
void AbandonTransfer(WebTransfer& transfer);

/// Writes every byte but ASCII letters, digits and those in `kept` as "%XX".
std::string PercentEncode(std::string_view text, std::string_view kept);

}  // namespace quar
