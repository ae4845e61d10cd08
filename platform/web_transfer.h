#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/bytes.h"
#include "platform/web_request.h"

namespace quar {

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

  std::atomic<bool> done = false;
  std::atomic<bool> abandoned = false;
};

void StartTransfer(std::shared_ptr<WebTransfer> transfer);
void AbandonTransfer(WebTransfer& transfer);

/// Writes every byte but ASCII letters, digits and those in `kept` as "%XX".
std::string PercentEncode(std::string_view text, std::string_view kept);

}  // namespace quar
