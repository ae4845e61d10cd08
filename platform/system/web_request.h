#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/bytes.h"
#include "platform/system/digest.h"
#include "platform/system/routine.h"

namespace quar {

class WebTransfer;
struct WebOrder;
struct WebResult;
class SavedBody;

/// What every request takes when it is made. Main thread only.
struct WebSettings {
  /// The low-speed rule: a transfer that moves less than `kLowSpeedBytes` (1 KiB) in any `kLowSpeedWindow` (30 s) of
  /// its life, counting from its start and the bytes of the body, the headers and the upload together, ends as a
  /// network error, "less than 1024 bytes moved in 30 s". A link that dies without a reset, or a server or proxy that
  /// drips a byte now and then, would otherwise hold it for ever. A slow but real link keeps well above it: a mobile
  /// link of a few KiB a second moves a hundred times as much in a window.
  static constexpr std::chrono::seconds kLowSpeedWindow{30};
  static constexpr std::int64_t kLowSpeedBytes = 1024;

  std::chrono::milliseconds lowSpeedWindow = kLowSpeedWindow;
  std::int64_t lowSpeedBytes = kLowSpeedBytes;  ///< 0 turns the rule off.
  /// A body kept in memory that grows beyond this ends as a network error, "the body is larger than N bytes": a server
  /// or portal that sends without end would otherwise take all memory. A larger body goes to a file (`ToFile`).
  static constexpr std::int64_t kMaxBodyBytes = std::int64_t{64} << 20;

  std::int64_t maxBodyBytes = kMaxBodyBytes;
  /// A PEM file of the certificate authorities that HTTPS trusts; empty for the system's store.
  std::string trustedCertificates;
};

/// One GET or POST over HTTP or HTTPS, or the read of a local file given as a "file:" URL with one or more slashes
/// or as a bare path. A request that starts on HTTPS follows redirects to HTTPS only.
///
/// The transfer runs on a thread that all requests share, so it neither blocks a frame nor waits for one. Destroying
/// the request abandons the transfer and frees its body. The request itself belongs to the main thread.
class WebRequest {
 public:
  /// Spaces and non-ASCII characters in `url` are escaped on the wire.
  explicit WebRequest(std::string url);
  WebRequest(WebRequest&&) noexcept;
  ~WebRequest();

  static WebRequest Post(std::string url, Bytes body, std::string contentType);
  /// Sends `text`, escaped, as a form body.
  static WebRequest PostForm(std::string url, std::string_view text);
  /// A GET whose body goes to a new file for `name` under `root` (a `FileReplacement`) in place of memory. The
  /// transfer's thread computes the body's MD5 digest on the way and syncs the file at the end, and only `KeepFile`
  /// puts it in place, clearing its way below `root`. A body that is not kept goes to `RemoveSoon` when the request
  /// is destroyed, or, if the process dies first, to `RemoveUnfinishedFiles`. A name that leaves `root` is an
  /// `ArgumentError`.
  static WebRequest ToFile(std::string url, std::string root, std::string name);

  static WebSettings& Settings();

  /// A limit on the whole transfer; 0 for none.
  void SetTimeout(int seconds);

  /// Starts the transfer and ends when it is over, a frame later at the earliest, or when the request is destroyed. A
  /// request is sent once, and what follows reads as empty until then.
  Routine Send();

  /// As it was given.
  const std::string& Url() const;
  bool IsDone() const;

  /// 0 when no answer came; 200 for a local file.
  int Status() const;
  bool IsHttpError() const { return Status() >= 400; }
  /// No answer, a time-out, a stall, an untrusted certificate, a redirect from HTTPS to HTTP, a body cut short or a
  /// missing local file. A body that reached the request but not its file is none: `SavedMd5` tells that.
  bool IsNetworkError() const;
  /// Empty unless one of the two errors is set.
  std::string ErrorText() const;

  /// Empty for `ToFile`.
  ByteView Body() const;
  /// Moves the body out, without a copy.
  Bytes TakeBody();
  /// The body without a byte-order mark.
  std::string Text() const;

  /// For `ToFile`, the digest of the body once all of it is on disk. Otherwise an `IoError`: the one that stopped the
  /// writing, if any.
  const Md5Digest& SavedMd5() const;
  /// For `ToFile`, renames the saved body to the target. An `IoError` leaves the target as it was. Once only.
  void KeepFile();

 private:
  /// None until the transfer is done. The result passes from the transfer to the request at the first look.
  WebResult* Result() const;
  SavedBody& Saved() const;

  std::string m_url;
  std::unique_ptr<WebOrder> m_order;        ///< Until it is sent.
  std::shared_ptr<WebTransfer> m_transfer;  ///< Once it is sent.
  mutable std::unique_ptr<WebResult> m_result;
};

}  // namespace quar
