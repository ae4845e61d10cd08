#include "platform/system/web_transfer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <list>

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

std::string BodyTooLarge(const WebSettings& settings) {
  return fmt::format("the body is larger than {} bytes", settings.maxBodyBytes);
}

/// Into memory, within the limit of a body kept there, or piece by piece into a saved body.
void ReadLocalFile(const std::string& path, const WebSettings& settings, WebResult& result) {
  File file(path, File::Mode::Read);
  std::int64_t left = file.Size();
  if (!result.saved) {
    if (left > settings.maxBodyBytes) throw IoError(BodyTooLarge(settings));
    result.body.resize(static_cast<std::size_t>(left));
    file.Read(result.body);
    return;
  }
  Bytes piece(kPieceSize);
  result.saved->Expect(static_cast<std::uint64_t>(left));
  for (; left > 0 && !result.saved->HasFailed(); left -= kPieceSize) {
    const MutableByteView into = MutableByteView(piece).first(static_cast<std::size_t>(std::min(left, kPieceSize)));
    file.Read(into);
    result.saved->Add(into);
  }
}

WebResult NewResult(const WebOrder& order) {
  WebResult result;
  if (const auto& target = order.target) result.saved = std::make_unique<SavedBody>(target->root, target->name);
  return result;
}

/// Hands the result to the request, with a saved body on disk or gone.
void Complete(WebTransfer& transfer, WebResult result) {
  if (SavedBody* const saved = result.saved.get()) {
    if (result.networkError.empty() && result.status < 400) {
      saved->Finish();
    } else {
      saved->Discard();
    }
  }
  transfer.Hand(std::move(result));
}

/// The low-speed rule over a sliding window: the totals moved, noted at each turn. Marks closer together than a
/// thirty-second of the window are merged into the later one, so that a fast transfer keeps few; that can only count
/// bytes as later than they came, never cut a transfer that kept to the rule.
class SpeedWatch {
 public:
  SpeedWatch(const WebSettings& settings, Steady::time_point start)
      : m_window(settings.lowSpeedWindow), m_least(settings.lowSpeedBytes), m_marks{{start, 0}} {}

  void Note(Steady::time_point now, std::int64_t total) {
    if (total == m_marks.back().total) return;
    if (m_marks.size() >= 2 && now - m_marks[m_marks.size() - 2].at < m_window / 32) {
      m_marks.back() = {now, total};
    } else {
      m_marks.push_back({now, total});
    }
    // The first mark stays the last one at or before the window's start.
    while (m_marks.size() >= 2 && m_marks[1].at <= now - m_window) m_marks.pop_front();
  }

  /// When the last window will hold too little, if nothing more moves; never while the rule asks for no bytes.
  Steady::time_point Deadline() const {
    const std::int64_t total = m_marks.back().total;
    const auto first = std::ranges::find_if(m_marks, [&](const Mark& mark) { return mark.total > total - m_least; });
    return first == m_marks.end() ? Steady::time_point::max() : first->at + m_window;
  }

  std::string Failure() const {
    return fmt::format("less than {} bytes moved in {:g} s", m_least, std::chrono::duration<double>(m_window).count());
  }

 private:
  struct Mark {
    Steady::time_point at;
    std::int64_t total;
  };

  std::chrono::milliseconds m_window;
  std::int64_t m_least;
  std::deque<Mark> m_marks;
};

/// A transfer for as long as libcurl works on it.
class HttpTransfer {
 public:
  HttpTransfer(CURLM* multi, std::shared_ptr<WebTransfer> transfer, WebResult result)
      : m_multi(multi), m_transfer(std::move(transfer)), m_result(std::move(result)) {
    const WebOrder& order = m_transfer->Order();
    Set(CURLOPT_URL, WireUrl(order.url).c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Or whoever sits on the network could answer in place of the server that the address names.
    Set(CURLOPT_REDIR_PROTOCOLS_STR, LowerCase(order.url).starts_with("https:") ? "https" : "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_MAXREDIRS, 32L);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_TIMEOUT, static_cast<long>(std::max(order.timeoutSeconds, 0)));
    if (const std::string& trusted = order.settings.trustedCertificates; !trusted.empty()) {
      Set(CURLOPT_CAINFO, trusted.c_str());
    }
    Set(CURLOPT_BUFFERSIZE, static_cast<long>(kPieceSize));
    Set(CURLOPT_ERRORBUFFER, m_error.data());
    Set(CURLOPT_WRITEFUNCTION, &Receive);
    Set(CURLOPT_WRITEDATA, this);
    if (const auto& upload = order.upload) {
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
  bool IsOver() const { return m_over || m_transfer->IsAbandoned(); }

  void Finish(CURLcode result) {
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && m_result.saved && m_result.saved->HasFailed())) {
      End({});
    } else if (result == CURLE_WRITE_ERROR && m_tooLarge) {
      m_result.body = {};
      End(BodyTooLarge(m_transfer->Order().settings));
    } else {
      End(m_error[0] != 0 ? m_error.data() : curl_easy_strerror(result));
    }
  }

  /// Ends the transfer once it breaks the low-speed rule.
  void Watch(Steady::time_point now) {
    if (IsOver()) return;
    m_speed.Note(now, Moved());
    if (now >= Deadline()) End(m_speed.Failure());
  }

  Steady::time_point Deadline() const { return m_speed.Deadline(); }

 private:
  void Set(CURLoption option, auto value) {
    if (const CURLcode result = curl_easy_setopt(Easy(), option, value); result != CURLE_OK) {
      throw IoError(curl_easy_strerror(result));
    }
  }

  /// The bytes received, sent and received as headers so far. libcurl counts the body and the upload of each response
  /// of a redirect chain afresh, so a count that falls has begun again, and all of it is new.
  std::int64_t Moved() {
    curl_off_t received = 0;
    curl_off_t sent = 0;
    long headers = 0;
    curl_easy_getinfo(Easy(), CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(Easy(), CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(Easy(), CURLINFO_HEADER_SIZE, &headers);
    for (auto [count, last] :
         {std::pair{std::int64_t{received}, &m_received}, std::pair{std::int64_t{sent}, &m_sent}}) {
      m_moved += count >= *last ? count - *last : count;
      *last = count;
    }
    m_moved += std::max<std::int64_t>(headers - std::exchange(m_headersReceived, headers), 0);
    return m_moved;
  }

  void End(std::string networkError) {
    long status = 0;
    curl_easy_getinfo(Easy(), CURLINFO_RESPONSE_CODE, &status);
    m_result.status = static_cast<int>(status);
    m_result.networkError = std::move(networkError);
    m_over = true;
    Complete(*m_transfer, std::move(m_result));
  }

  static std::size_t Receive(char* data, std::size_t /*one*/, std::size_t size, void* context) noexcept {
    auto& self = *static_cast<HttpTransfer*>(context);
    curl_off_t announced = 0;
    if (!std::exchange(self.m_receiving, true)) {
      curl_easy_getinfo(self.Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      announced = std::clamp<curl_off_t>(announced, 0, kMaxReservation);
    }
    if (SavedBody* const saved = self.m_result.saved.get()) {
      if (announced > 0) saved->Expect(static_cast<std::uint64_t>(announced));
      return saved->Add(AsBytes({data, size})) ? size : CURL_WRITEFUNC_ERROR;
    }
    Bytes& body = self.m_result.body;
    const std::int64_t most = self.m_transfer->Order().settings.maxBodyBytes;
    if (std::max<std::int64_t>(announced, static_cast<std::int64_t>(body.size() + size)) > most) {
      self.m_tooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
    try {
      if (announced > 0) body.reserve(static_cast<std::size_t>(announced));
      Append(body, AsBytes({data, size}));
      return size;
    } catch (const std::bad_alloc&) {
      return CURL_WRITEFUNC_ERROR;
    }
  }

  CURLM* m_multi;
  std::shared_ptr<WebTransfer> m_transfer;
  WebResult m_result;  ///< Built here, and handed over at the end.
  bool m_receiving = false;
  bool m_over = false;
  bool m_tooLarge = false;   ///< A body for memory outgrew its limit.
  std::int64_t m_moved = 0;  ///< Across the whole redirect chain.
  std::int64_t m_received = 0;
  std::int64_t m_sent = 0;
  std::int64_t m_headersReceived = 0;
  SpeedWatch m_speed{m_transfer->Order().settings, Steady::now()};
  std::array<char, CURL_ERROR_SIZE> m_error{};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> m_headers{nullptr, &curl_slist_free_all};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_easy{curl_easy_init(), &curl_easy_cleanup};
};

/// Runs all transfers through one libcurl handle, which keeps connections open between them.
class TransferThread {
 public:
  void Start(std::shared_ptr<WebTransfer> transfer) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_waiting.push_back(std::move(transfer));
    Wake();
  }

  void Wake() { curl_multi_wakeup(m_multi); }

 private:
  static CURLM* MakeMulti() {
    CURLM* const multi = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? curl_multi_init() : nullptr;
    if (multi == nullptr) throw IoError("cannot start libcurl");
    return multi;
  }

  std::chrono::milliseconds Turn(const std::stop_token& stop) EXCLUDES(m_lock) {
    for (const auto& transfer : TakeWaiting()) Begin(transfer);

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
    curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)), nullptr);
    return 0ms;
  }

  std::vector<std::shared_ptr<WebTransfer>> TakeWaiting() EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return std::exchange(m_waiting, {});
  }

  void Begin(const std::shared_ptr<WebTransfer>& transfer) {
    WebResult result = NewResult(transfer->Order());
    try {
      const auto path = LocalPathOf(transfer->Order().url);
      if (!path) {
        m_running.emplace_back(m_multi, transfer, std::move(result));
        return;
      }
      ReadLocalFile(*path, transfer->Order().settings, result);
      result.status = 200;
    } catch (const std::exception& error) {
      result.networkError = error.what();
    }
    Complete(*transfer, std::move(result));
  }

  CURLM* m_multi = MakeMulti();
  Mutex m_lock;
  std::vector<std::shared_ptr<WebTransfer>> m_waiting GUARDED_BY(m_lock);
  std::list<HttpTransfer> m_running;  ///< The transfer thread's own.
  Worker m_worker{std::bind_front(&TransferThread::Turn, this)};
};

}  // namespace

SavedBody::~SavedBody() {
  if (m_file) RemoveSoon(std::move(m_file));
}

void SavedBody::Expect(std::uint64_t size) {
  try {
    m_gathered.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, kGathered)));
    // NOLINTNEXTLINE(bugprone-empty-catch): the room is only a hint, and the body grows anyway.
  } catch (const std::bad_alloc&) {
  }
}

bool SavedBody::Add(ByteView bytes) noexcept {
  if (HasFailed()) return false;
  try {
    m_hasher.Add(bytes);
    // Written before the room runs out, so that the room never grows beyond what was made for it.
    if (m_gathered.size() + bytes.size() > kGathered) Flush();
    Append(m_gathered, bytes);
    return true;
  } catch (...) {
    Fail();
    return false;
  }
}

void SavedBody::Finish() noexcept {
  if (HasFailed()) return;
  try {
    Flush();
    m_file->Sync();
    m_md5 = m_hasher.Finish();
  } catch (...) {
    Fail();
  }
}

// On the transfer thread, so the file is gone by the time the request is done.
void SavedBody::Discard() noexcept {
  m_gathered = {};
  m_file.reset();
  if (!HasFailed()) m_error = std::make_exception_ptr(IoError("nothing of " + m_name + " was saved"));
}

const Md5Digest& SavedBody::Md5() const {
  if (m_md5) return *m_md5;
  if (m_error) std::rethrow_exception(m_error);
  throw InvalidOperationError("the body of " + m_name + " is not saved yet");
}

void SavedBody::Keep() {
  Md5();
  if (!m_file) throw InvalidOperationError("the body of " + m_name + " has been kept already");
  m_file->Keep();
  m_file.reset();
}

/// Opens the file at the first write, so that a body that fails early leaves nothing on disk.
void SavedBody::Flush() {
  if (!m_file) m_file = std::make_unique<FileReplacement>(m_root, m_name, InTheWay::Clear);
  m_file->Write(m_gathered);
  m_gathered.clear();
}

void SavedBody::Fail() noexcept {
  m_error = std::current_exception();
  m_gathered = {};
  m_file.reset();
}

void WebTransfer::Hand(WebResult result) {
  {
    const MutexLock lock(m_lock);
    m_result = std::move(result);
  }
  m_done = true;
}

std::optional<WebResult> WebTransfer::Take() {
  const MutexLock lock(m_lock);
  return std::exchange(m_result, std::nullopt);
}

void StartTransfer(std::shared_ptr<WebTransfer> transfer) { ProcessWide<TransferThread>().Start(std::move(transfer)); }

void AbandonTransfer(WebTransfer& transfer) {
  transfer.Abandon();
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
