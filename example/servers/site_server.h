#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "example/servers/http_server.h"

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
  std::vector<std::string> TakeRequests();

 private:
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  HttpServer m_server;
};

}  // namespace quar::example
