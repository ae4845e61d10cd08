#pragma once

#include <string>
#include <vector>

#include "example/servers/http_server.h"
#include "platform/base/mutex.h"

namespace quar::example {

/// Serves a directory, and remembers what was asked for.
class SiteServer {
 public:
  /// Returns true when it has answered in place of the file. It runs on the server's threads.
  using Interceptor = std::function<bool(const std::string& path, httplib::Response& response)>;

  /// Creates the directory when it is missing.
  explicit SiteServer(const std::string& directory, const Interceptor& intercept = nullptr);

  int Port() const { return m_server.Port(); }
  std::string Url() const { return m_server.Url(); }

  /// The paths asked for since the last call, in order.
  std::vector<std::string> TakeRequests() EXCLUDES(m_lock);

 private:
  Mutex m_lock;
  std::vector<std::string> m_requests GUARDED_BY(m_lock);
  HttpServer m_server;
};

}  // namespace quar::example
