#include "platform/system/web_request.h"

#include "platform/base/errors.h"
#include "platform/system/web_transfer.h"
#include "platform/text/unicode.h"

namespace quar {

WebRequest::WebRequest(std::string url) : m_transfer(std::make_shared<WebTransfer>()) {
  m_transfer->url = std::move(url);
}

WebRequest::~WebRequest() {
  if (m_transfer && m_sent && !IsDone()) AbandonTransfer(*m_transfer);
}

WebRequest WebRequest::Post(std::string url, Bytes body, std::string contentType) {
  if (contentType.find_first_of("\r\n") != std::string::npos) throw ArgumentError("a content type must be one line");
  WebRequest request(std::move(url));
  request.m_transfer->upload = {std::move(body), std::move(contentType)};
  return request;
}

WebRequest WebRequest::PostForm(std::string url, std::string_view text) {
  return Post(std::move(url), ToBytes(AsBytes(PercentEncode(text, "-._~"))), "application/x-www-form-urlencoded");
}

WebRequest WebRequest::ToFile(std::string url, std::string target) {
  WebRequest request(std::move(url));
  request.m_transfer->saved = std::make_unique<SavedBody>(std::move(target));
  return request;
}

WebSettings& WebRequest::Settings() {
  static WebSettings settings;
  return settings;
}

void WebRequest::SetTimeout(int seconds) {
  if (!m_sent) m_transfer->timeoutSeconds = seconds;
}

Routine WebRequest::Send() {
  if (std::exchange(m_sent, true)) throw InvalidOperationError("the request has been sent already");
  // From here on the routine needs only the transfer, so the request may be moved, or destroyed to end it.
  const std::shared_ptr<const WebTransfer> transfer = m_transfer;
  StartTransfer(m_transfer);
  do {
    co_await NextFrame();
  } while (!transfer->done && !transfer->abandoned);
}

const std::string& WebRequest::Url() const { return m_transfer->url; }
bool WebRequest::IsDone() const { return m_transfer->done; }
int WebRequest::Status() const { return IsDone() ? m_transfer->status : 0; }
bool WebRequest::IsNetworkError() const { return IsDone() && !m_transfer->networkError.empty(); }

std::string WebRequest::ErrorText() const {
  if (IsNetworkError()) return m_transfer->networkError;
  return IsHttpError() ? "HTTP " + std::to_string(Status()) : "";
}

ByteView WebRequest::Body() const { return IsDone() ? m_transfer->body : ByteView(); }
Bytes WebRequest::TakeBody() { return IsDone() ? std::move(m_transfer->body) : Bytes(); }
std::string WebRequest::Text() const { return std::string(AsText(WithoutUtf8Bom(Body()))); }

const Md5Digest& WebRequest::SavedMd5() const { return Saved().Md5(); }
void WebRequest::KeepFile() { Saved().Keep(); }

SavedBody& WebRequest::Saved() const {
  if (!m_transfer->saved) throw InvalidOperationError("the request keeps its body in memory");
  if (!IsDone()) throw IoError("the body of " + Url() + " is not saved yet");
  return *m_transfer->saved;
}

}  // namespace quar
