/*
 * Sends web requests as routines and reports each outcome to a callback. The sending and posting
 * methods build a request and hand it to `Perform`, while the two for server URLs first test the
 * address and pass a bad one to `Refuse`. The methods that begin with "Start" run the routine on
 * this object; the others return it for the caller to start, for instance on `Loader()`.
 */
#include "launcher/www_loader.h"

#include "core/game_log.h"
#include "launcher/persistent_host.h"
#include "platform/system/clock.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

Handle<WWWLoader> mLoader;

// Posts stay silent in the log and the other requests warn; the callback hears of the failure
// either way.
enum class OnFailure { Warn, StaySilent };

void WarnOfFailure(const WebRequest& request, const std::string& error) {
  GameLog::LogWarning("SendUrl error,url=" + request.Url() + ",error=" + error);
}

// The request and the callback are taken by value because the routine outlives the call that made
// it, and references could dangle after the first `co_await`.
Routine Perform(WebRequest request, WebRequestDownLoadFile callBack, int timeout, OnFailure onFailure) {
  request.SetTimeout(timeout);
  co_await request.Send();
  const bool success = !request.IsHttpError() && !request.IsNetworkError();
  if (!success && onFailure == OnFailure::Warn) WarnOfFailure(request, request.ErrorText());
  // Runs after success and failure alike. The request belongs to the routine, so the callback must
  // not keep the reference.
  callBack(request, success, request.Url());
}

Routine Refuse(WebRequest request, WebRequestDownLoadFile callBack) {
  // Waiting a frame keeps the callback from running inside the call that starts the routine, so a
  // refusal arrives later, as an answer would.
  co_await NextFrame();
  WarnOfFailure(request, "not a web address");
  callBack(request, false, request.Url());
}

/// A scheme may be in either letter case.
bool IsWebAddress(std::string_view url) {
  const std::string start = LowerCase(url.substr(0, 8));
  return start.starts_with("http://") || start.starts_with("https://");
}

}  // namespace

Handle<WWWLoader> WWWLoader::Loader() { return FindOrMakeHost(mLoader, "WWWLoader"); }

Routine WWWLoader::SendUrl(std::string url, WebRequestDownLoadFile downLoadCallBack, int timeout) {
  return Perform(WebRequest(std::move(url)), std::move(downLoadCallBack), timeout, OnFailure::Warn);
}

// Without a configured server address, the notice URL has no scheme and ends in `Refuse`, so its
// callback still runs, with a failure.
Routine WWWLoader::SendServerUrl(std::string url, WebRequestDownLoadFile downLoadCallBack) {
  if (IsWebAddress(url)) return SendUrl(std::move(url), std::move(downLoadCallBack), 0);
  return Refuse(WebRequest(std::move(url)), std::move(downLoadCallBack));
}

Routine WWWLoader::SaveServerUrl(std::string url, std::string root, std::string name,
                                 WebRequestDownLoadFile downLoadCallBack) {
  if (!IsWebAddress(url)) return Refuse(WebRequest(std::move(url)), std::move(downLoadCallBack));
  return Perform(WebRequest::ToFile(std::move(url), std::move(root), std::move(name)), std::move(downLoadCallBack), 0,
                 OnFailure::Warn);
}

Routine WWWLoader::PostUrl(std::string url, std::string_view postData, WebRequestDownLoadFile downLoadCallBack,
                           int timeout) {
  return Perform(WebRequest::PostForm(std::move(url), postData), std::move(downLoadCallBack), timeout,
                 OnFailure::StaySilent);
}

Routine WWWLoader::PostUrl(std::string url, Bytes postBytes, WebRequestDownLoadFile downLoadCallBack, int timeout,
                           std::string contentType) {
  return Perform(WebRequest::Post(std::move(url), std::move(postBytes), std::move(contentType)),
                 std::move(downLoadCallBack), timeout, OnFailure::StaySilent);
}

void WWWLoader::StartLoadByWebRequest(std::string url, WebRequestDownLoadFile downLoadCallBack, int timeout) {
  StartRoutine(SendUrl(std::move(url), std::move(downLoadCallBack), timeout));
}

void WWWLoader::StartPostByWebRequest(std::string url, std::string_view postData,
                                      WebRequestDownLoadFile downLoadCallBack, int timeout) {
  StartRoutine(PostUrl(std::move(url), postData, std::move(downLoadCallBack), timeout));
}

void WWWLoader::StartPostByWebRequest(std::string url, Bytes postBytes, WebRequestDownLoadFile downLoadCallBack,
                                      int timeout, std::string contentType) {
  StartRoutine(
      PostUrl(std::move(url), std::move(postBytes), std::move(downLoadCallBack), timeout, std::move(contentType)));
}

std::string getHttpReqPlus() {
  const auto minutes = std::chrono::floor<std::chrono::minutes>(Clock::LocalNow().time_since_epoch());
  // The five-minute step within the local hour: at 10:37, 37 / 5 gives "7". The values run from 0
  // to 11 and repeat every hour.
  return std::to_string(minutes.count() % 60 / 5);
}

}  // namespace quar
