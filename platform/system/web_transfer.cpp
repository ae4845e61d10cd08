#include "platform/system/web_transfer.h"

#include <algorithm>
#include <array>
#include <list>
#include <mutex>

#include <curl/curl.h>
#include <fmt/core.h>

#include "platform/base/errors.h"
#include "platform/base/process_wide.h"
#include "platform/system/file_system.h"
#include "platform/system/worker.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

using namespace std::chrono_literals;

using Steady = std::chrono::steady_clock;

/// A server can announce any length. Beyond this, room is made only as the bytes arrive.
constexpr curl_off_t kMaxReservation = curl_off_t{512} << 20;

/// What libcurl hands over at a time at most, and what a local file is read in.
constexpr std::int64_t kPieceSize = 256 << 10;

/// None for a URL that has a scheme other than "file", which may be in either letter case and followed by one slash or
/// more.
std::optional<std::string> LocalPathOf(std::string_view url) {
  constexpr std::string_view kFileScheme = "file:/";
  if (url.size() >= kFileScheme.size() && LowerCase(url.substr(0, kFileScheme.size())) == kFileScheme) {
    return "/" + std::string(url.substr(std::min(url.find_first_not_of('/', kFileScheme.size()), url.size())));
  }
  const std::size_t scheme = url.find("://");
  if (scheme != std::string_view::npos && scheme < url.find('/')) return std::nullopt;
  return std::string(url);
}

/// The host stays as it is, since libcurl converts international names itself.
std::string WireUrl(std::string_view url) {
  const std::size_t path = std::min(url.find_first_of("/?", url.find("://") + 3), url.size());
  return std::string(url.substr(0, path)) + PercentEncode(url.substr(path), "-._~:/?#[]@!$&'()*+,;=%");
}

/// Into memory, or piece by piece into a saved body.
void ReadLocalFile(const std::string& path, WebTransfer& transfer) {
  if (!transfer.saved) {
    transfer.body = ReadFile(path);
    return;
  }
  File file(path, File::Mode::Read);
  Bytes piece(kPieceSize);
  for (std::int64_t left = file.Size(); left > 0 && !transfer.saved->HasFailed(); left -= kPieceSize) {
    const MutableByteView into = MutableByteView(piece).first(static_cast<std::size_t>(std::min(left, kPieceSize)));
    file.Read(into);
    transfer.saved->Add(into);
  }
}

/// Hands the transfer to the request, with a saved body on disk or gone.
void Complete(WebTransfer& transfer) {
  if (SavedBody* const saved = transfer.saved.get()) {
    if (transfer.networkError.empty() && transfer.status < 400) {
      saved->Finish();
    } else {
      saved->Discard();
    }
  }
  transfer.done = true;
}

/// A transfer for as long as libcurl works on it.
class HttpTransfer {
 public:
  HttpTransfer(CURLM* multi, std::shared_ptr<WebTransfer> transfer) : m_multi(multi), m_transfer(std::move(transfer)) {
    Set(CURLOPT_URL, WireUrl(m_transfer->url).c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Or whoever sits on the network could answer in place of the server that the address names.
    Set(CURLOPT_REDIR_PROTOCOLS_STR, LowerCase(m_transfer->url).starts_with("https:") ? "https" : "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_MAXREDIRS, 32L);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_TIMEOUT, static_cast<long>(std::max(m_transfer->timeoutSeconds, 0)));
    if (const std::string& trusted = m_transfer->settings.trustedCertificates; !trusted.empty()) {
      Set(CURLOPT_CAINFO, trusted.c_str());
    }
    Set(CURLOPT_BUFFERSIZE, static_cast<long>(kPieceSize));
    Set(CURLOPT_ERRORBUFFER, m_error.data());
    Set(CURLOPT_WRITEFUNCTION, &Receive);
    Set(CURLOPT_WRITEDATA, this);
    if (const auto& upload = m_transfer->upload) {
      m_headers.reset(curl_slist_append(nullptr, ("Content-Type: " + upload->contentType).c_str()));
      Set(CURLOPT_HTTPHEADER, m_headers.get());
      Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload->body.size()));
      Set(CURLOPT_POSTFIELDS, upload->body.empty() ? "" : AsText(upload->body).data());
    }
    if (curl_multi_add_handle(m_multi, m_easy.get()) != CURLM_OK) throw IoError("cannot start the transfer");
  }
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() { curl_multi_remove_handle(m_multi, m_easy.get()); }

  CURL* Easy() const { return m_easy.get(); }
  bool IsOver() const { return m_transfer->done || m_transfer->abandoned; }

  void Finish(CURLcode result) {
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && m_transfer->saved && m_transfer->saved->HasFailed())) {
      End({});
    } else {
      End(m_error[0] != 0 ? m_error.data() : curl_easy_strerror(result));
    }
  }

  /// Ends the transfer once it has moved no byte for the stall limit.
  void Watch(Steady::time_point now) {
    if (IsOver()) return;
    if (const auto moved = Moved(); moved != m_moved) {
      m_moved = moved;
      m_lastMove = now;
    }
    if (now >= Deadline()) {
      End(fmt::format("nothing moved for {:g} s", std::chrono::duration<double>(StallLimit()).count()));
    }
  }

  Steady::time_point Deadline() const { return m_lastMove + StallLimit(); }

 private:
  void Set(CURLoption option, auto value) {
    if (const CURLcode result = curl_easy_setopt(Easy(), option, value); result != CURLE_OK) {
      throw IoError(curl_easy_strerror(result));
    }
  }

  std::chrono::milliseconds StallLimit() const { return m_transfer->settings.stallLimit; }

  /// The bytes received, sent and received as headers so far.
  std::array<curl_off_t, 3> Moved() const {
    std::array<curl_off_t, 3> moved{};
    long headers = 0;
    curl_easy_getinfo(Easy(), CURLINFO_SIZE_DOWNLOAD_T, moved.data());
    curl_easy_getinfo(Easy(), CURLINFO_SIZE_UPLOAD_T, &moved[1]);
    curl_easy_getinfo(Easy(), CURLINFO_HEADER_SIZE, &headers);
    moved[2] = headers;
    return moved;
  }

  void End(std::string networkError) {
    long status = 0;
    curl_easy_getinfo(Easy(), CURLINFO_RESPONSE_CODE, &status);
    m_transfer->status = static_cast<int>(status);
    m_transfer->networkError = std::move(networkError);
    Complete(*m_transfer);
  }

  static std::size_t Receive(char* data, std::size_t /*one*/, std::size_t size, void* context) noexcept {
    const auto& self = *static_cast<HttpTransfer*>(context);
    if (SavedBody* const saved = self.m_transfer->saved.get()) {
      return saved->Add(AsBytes({data, size})) ? size : CURL_WRITEFUNC_ERROR;
    }
    Bytes& body = self.m_transfer->body;
    try {
      if (curl_off_t announced = 0; body.empty()) {
        curl_easy_getinfo(self.Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        body.reserve(static_cast<std::size_t>(std::clamp<curl_off_t>(announced, 0, kMaxReservation)));
      }
      Append(body, AsBytes({data, size}));
      return size;
    } catch (const std::bad_alloc&) {
      return CURL_WRITEFUNC_ERROR;
    }
  }

  CURLM* m_multi;
  std::shared_ptr<WebTransfer> m_transfer;
  std::array<curl_off_t, 3> m_moved{};
  Steady::time_point m_lastMove = Steady::now();
  std::array<char, CURL_ERROR_SIZE> m_error{};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> m_headers{nullptr, &curl_slist_free_all};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_easy{curl_easy_init(), &curl_easy_cleanup};
};

/// Runs all transfers through one libcurl handle, which keeps connections open between them.
class TransferThread {
 public:
  void Start(std::shared_ptr<WebTransfer> transfer) {
    const std::scoped_lock lock(m_lock);
    m_waiting.push_back(std::move(transfer));
    Wake();
  }

  void Remove(std::unique_ptr<FileReplacement> file) {
    const std::scoped_lock lock(m_lock);
    m_removed.push_back(std::move(file));
    Wake();
  }

  void Wake() { curl_multi_wakeup(m_multi); }

 private:
  static CURLM* MakeMulti() {
    CURLM* const multi = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? curl_multi_init() : nullptr;
    if (multi == nullptr) throw IoError("cannot start libcurl");
    return multi;
  }

  std::chrono::milliseconds Turn(const std::stop_token& stop) {
    // Taken together, so that the files go after the transfers that were started before them have begun.
    auto [waiting, removed] = TakeQueued();
    for (const auto& transfer : waiting) Begin(transfer);
    removed.clear();

    int count = 0;
    curl_multi_perform(m_multi, &count);
    // Taken before the finished bodies are synced: the others may have moved meanwhile, which only the next perform
    // would count.
    const auto now = Steady::now();
    while (const CURLMsg* const message = curl_multi_info_read(m_multi, &count)) {
      std::ranges::find(m_running, message->easy_handle, &HttpTransfer::Easy)->Finish(message->data.result);
    }
    for (HttpTransfer& transfer : m_running) transfer.Watch(now);
    std::erase_if(m_running, std::mem_fn(&HttpTransfer::IsOver));

    auto wake = now + 1min;
    for (const HttpTransfer& transfer : m_running) wake = std::min(wake, transfer.Deadline());
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    const std::stop_callback waking(stop, [this] { Wake(); });
    curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
    return 0ms;
  }

  std::pair<std::vector<std::shared_ptr<WebTransfer>>, std::vector<std::unique_ptr<FileReplacement>>> TakeQueued() {
    const std::scoped_lock lock(m_lock);
    return {std::exchange(m_waiting, {}), std::exchange(m_removed, {})};
  }

  void Begin(const std::shared_ptr<WebTransfer>& transfer) {
    try {
      const auto path = LocalPathOf(transfer->url);
      if (!path) {
        m_running.emplace_back(m_multi, transfer);
        return;
      }
      ReadLocalFile(*path, *transfer);
      transfer->status = 200;
    } catch (const std::exception& error) {
      transfer->networkError = error.what();
    }
    Complete(*transfer);
  }

  CURLM* m_multi = MakeMulti();
  std::mutex m_lock;  ///< Guards `m_waiting` and `m_removed`.
  std::vector<std::shared_ptr<WebTransfer>> m_waiting;
  std::vector<std::unique_ptr<FileReplacement>> m_removed;  ///< Files of bodies that were not kept.
  std::list<HttpTransfer> m_running;
  Worker m_worker{std::bind_front(&TransferThread::Turn, this)};
};

}  // namespace

SavedBody::~SavedBody() {
  if (m_file) ProcessWide<TransferThread>().Remove(std::move(m_file));
}

bool SavedBody::Add(ByteView bytes) noexcept {
  if (HasFailed()) return false;
  try {
    if (!m_file) Open();
    m_file->Write(bytes);
    m_hasher.Add(bytes);
    return true;
  } catch (...) {
    Fail();
    return false;
  }
}

void SavedBody::Finish() noexcept {
  if (HasFailed()) return;
  try {
    if (!m_file) Open();
    m_file->Sync();
    m_md5 = m_hasher.Finish();
  } catch (...) {
    Fail();
  }
}

void SavedBody::Discard() noexcept {
  m_file.reset();
  if (!HasFailed()) m_error = std::make_exception_ptr(IoError("nothing of " + m_target + " was saved"));
}

const Md5Digest& SavedBody::Md5() const {
  if (!m_md5) std::rethrow_exception(m_error);
  return *m_md5;
}

void SavedBody::Keep() {
  Md5();
  m_file->Keep();
}

void SavedBody::Open() {
  CreateDirectories(DirectoryOf(m_target));
  m_file = std::make_unique<FileReplacement>(m_target);
}

void SavedBody::Fail() noexcept {
  m_error = std::current_exception();
  m_file.reset();
}

void StartTransfer(std::shared_ptr<WebTransfer> transfer) { ProcessWide<TransferThread>().Start(std::move(transfer)); }

void AbandonTransfer(WebTransfer& transfer) {
  transfer.abandoned = true;
  ProcessWide<TransferThread>().Wake();
}

std::string PercentEncode(std::string_view text, std::string_view kept) {
  std::string encoded;
  for (const char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (plain || kept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

}  // namespace quar
