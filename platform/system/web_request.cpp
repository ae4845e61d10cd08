#include "platform/system/web_request.h"

#include "platform/base/errors.h"
#include "platform/system/file_system.h"
#include "platform/system/web_transfer.h"
#include "platform/text/unicode.h"

namespace quar {

WebRequest::WebRequest(std::string url) : m_url(url), m_order(std::make_unique<WebOrder>()) {
  m_order->url = std::move(url);
  m_order->settings = Settings();
}

WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest::~WebRequest() {
  if (m_transfer && !m_transfer->IsDone()) AbandonTransfer(*m_transfer);
}

WebRequest WebRequest::Post(std::string url, Bytes body, std::string contentType) {
  if (contentType.find_first_of("\r\n") != std::string::npos) throw ArgumentError("a content type must be one line");
  WebRequest request(std::move(url));
  request.m_order->upload = {std::move(body), std::move(contentType)};
  return request;
}

WebRequest WebRequest::PostForm(std::string url, std::string_view text) {
  return Post(std::move(url), ToBytes(AsBytes(PercentEncode(text, "-._~"))), "application/x-www-form-urlencoded");
}

WebRequest WebRequest::ToFile(std::string url, std::string root, std::string name) {
  if (!PlainRelativePath(name)) throw ArgumentError("the name " + name + " does not stay under " + root);
  WebRequest request(std::move(url));
  request.m_order->target = {std::move(root), std::move(name)};
  return request;
}

WebSettings& WebRequest::Settings() {
  static WebSettings settings;
  return settings;
}

void WebRequest::SetTimeout(int seconds) {
  if (m_order) m_order->timeoutSeconds = seconds;
}

Routine WebRequest::Send() {
  if (m_transfer) throw InvalidOperationError("the request has been sent already");
  m_transfer = std::make_shared<WebTransfer>(std::move(*std::exchange(m_order, nullptr)));
  // From here on the routine needs only the transfer, so the request may be moved, or destroyed to end it.
  const std::shared_ptr<const WebTransfer> transfer = m_transfer;
  StartTransfer(m_transfer);
  do {
    co_await NextFrame();
  } while (!transfer->IsDone() && !transfer->IsAbandoned());
}

const std::string& WebRequest::Url() const { return m_url; }
bool WebRequest::IsDone() const { return m_transfer && m_transfer->IsDone(); }

WebResult* WebRequest::Result() const {
  if (!m_result && IsDone()) {
    std::optional<WebResult> taken = m_transfer->Take();
    if (!taken) throw InvalidOperationError("the result of a transfer has been taken already");
    m_result = std::make_unique<WebResult>(std::move(*taken));
  }
  return m_result.get();
}

int WebRequest::Status() const { return Result() ? Result()->status : 0; }
bool WebRequest::IsNetworkError() const { return Result() && !Result()->networkError.empty(); }

std::string WebRequest::ErrorText() const {
  if (IsNetworkError()) return Result()->networkError;
  return IsHttpError() ? "HTTP " + std::to_string(Status()) : "";
}

ByteView WebRequest::Body() const { return Result() ? ByteView(Result()->body) : ByteView(); }
Bytes WebRequest::TakeBody() { return Result() ? std::move(Result()->body) : Bytes(); }
std::string WebRequest::Text() const { return std::string(AsText(WithoutUtf8Bom(Body()))); }

const Md5Digest& WebRequest::SavedMd5() const { return Saved().Md5(); }
void WebRequest::KeepFile() { Saved().Keep(); }

SavedBody& WebRequest::Saved() const {
  WebResult* const result = Result();
  if (result == nullptr) {
    if (m_order && !m_order->target) throw InvalidOperationError("the request keeps its body in memory");
    throw IoError("the body of " + Url() + " is not saved yet");
  }
  if (!result->saved) throw InvalidOperationError("the request keeps its body in memory");
  return *result->saved;
}

}  // namespace quar
