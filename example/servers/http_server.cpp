#include "example/servers/http_server.h"

#include "platform/base/errors.h"

#ifdef __SANITIZE_THREAD__
// The thread sanitizer cannot see how the prebuilt server library guards its own function-local statics.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif

namespace quar::example {

HttpServer::HttpServer(const std::function<void(httplib::Server&)>& addRoutes, std::unique_ptr<httplib::Server> server)
    : m_server(std::move(server)) {
  m_server->set_socket_options([](socket_t) {});  // The default lets another process share the port.
  m_server->set_tcp_nodelay(true);
  m_server->set_keep_alive_max_count(100000);
  m_server->set_keep_alive_timeout(1);  // Stopping waits this many seconds for an idle connection.
  addRoutes(*m_server);

  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port < 0) throw IoError("cannot listen on loopback");
  m_thread = std::jthread([this] { m_server->listen_after_bind(); });
  while (!m_server->is_running()) std::this_thread::yield();
}

HttpServer::~HttpServer() { m_server->stop(); }

}  // namespace quar::example
