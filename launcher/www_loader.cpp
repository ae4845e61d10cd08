#include "launcher/www_loader.h"

#include "core/game_log.h"
#include "launcher/persistent_host.h"
#include "platform/clock.h"

namespace quar {
namespace {

Handle<WWWLoader> mLoader;

enum class OnFailure { Warn, StaySilent };

Routine Perform(WebRequest request, WebRequestDownLoadFile callBack, int timeout, OnFailure onFailure) {
  request.SetTimeout(timeout);
  co_await request.Send();
  const bool success = !request.IsHttpError() && !request.IsNetworkError();
  if (!success && onFailure == OnFailure::Warn) {
    GameLog::LogWarning("SendUrl error,url=" + request.Url() + ",error=" + request.ErrorText());
  }
  callBack(request, success, request.Url());
}

}  // namespace

Handle<WWWLoader> WWWLoader::Loader() { return FindOrMakeHost(mLoader, "WWWLoader"); }

Routine WWWLoader::SendUrl(std::string url, WebRequestDownLoadFile downLoadCallBack, int timeout) {
  return Perform(WebRequest(std::move(url)), std::move(downLoadCallBack), timeout, OnFailure::Warn);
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
  return std::to_string(minutes.count() % 60 / 5);
}

}  // namespace quar
