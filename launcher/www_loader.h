#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/system/delegate.h"
#include "platform/system/web_request.h"

namespace quar {

/// Called once, on the main thread. `bSuccess` means neither an HTTP error nor a network error. The request is
/// released when the call returns, so read it there.
using WebRequestDownLoadFile = Delegate<void(WebRequest& request, bool bSuccess, const std::string& strUrl)>;

/// Runs web requests that outlive a scene. It never retries, and when it is destroyed its callbacks are never called.
/// A time-out is in seconds, with 0 for none. Main thread only.
class WWWLoader : public Script {
 public:
  static Handle<WWWLoader> Loader();

  // Routines, to be started on any component or driven by another routine.
  /// A GET. It logs a warning when it fails.
  static Routine SendUrl(std::string url, WebRequestDownLoadFile downLoadCallBack, int timeout);
  /// A GET without a time-out of an address built from settings that a server sent, which must be a web address: one
  /// that begins with "http://" or "https://" in any letter case. Any other would be read from the device, so it fails
  /// a frame later as a network error would, with the warning of `SendUrl`, and reads nothing: the callback gets false
  /// and a request that was never sent, whose status, body and error text are empty.
  static Routine SendServerUrl(std::string url, WebRequestDownLoadFile downLoadCallBack);
  /// The same, with the body saved for `name` under `root` (`WebRequest::ToFile`) in place of memory.
  static Routine SaveServerUrl(std::string url, std::string root, std::string name,
                               WebRequestDownLoadFile downLoadCallBack);
  /// A form POST.
  static Routine PostUrl(std::string url, std::string_view postData, WebRequestDownLoadFile downLoadCallBack,
                         int timeout);

  void StartLoadByWebRequest(std::string url, WebRequestDownLoadFile downLoadCallBack, int timeout = 0);
  void StartPostByWebRequest(std::string url, std::string_view postData, WebRequestDownLoadFile downLoadCallBack,
                             int timeout = 0);
  void StartPostByWebRequest(std::string url, Bytes postBytes, WebRequestDownLoadFile downLoadCallBack, int timeout = 0,
                             std::string contentType = "application/json");

 private:
  /// A POST of exactly `postBytes`.
  static Routine PostUrl(std::string url, Bytes postBytes, WebRequestDownLoadFile downLoadCallBack, int timeout,
                         std::string contentType = "application/json");
};

/// "0" to "11", moving on every five minutes. As a query it keeps caches from serving a document for longer.
std::string getHttpReqPlus();

}  // namespace quar
