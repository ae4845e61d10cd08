#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

namespace quar::example {

/// An HTTP server on a free loopback port. It serves from construction to destruction, on threads of its own.
class HttpServer {
 public:
  /// `addRoutes` runs before the first request.
  explicit HttpServer(const std::function<void(httplib::Server&)>& addRoutes,
                      std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>());
  ~HttpServer();

  int Port() const { return m_port; }
  std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  std::unique_ptr<httplib::Server> m_server;
  int m_port;
  std::jthread m_thread;
};

}  // namespace quar::example
