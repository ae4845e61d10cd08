#include "example/servers/site_server.h"

#include <utility>

#include "platform/system/file_system.h"

namespace quar::example {

SiteServer::SiteServer(const std::string& directory, const Interceptor& intercept)
    : m_server([&](httplib::Server& routes) {
        CreateDirectories(directory);
        routes.set_mount_point("/", directory);
        routes.set_pre_routing_handler([this, intercept](const httplib::Request& request, httplib::Response& response) {
          {
            const MutexLock lock(m_lock);
            m_requests.push_back(request.path);
          }
          using enum httplib::Server::HandlerResponse;
          return intercept && intercept(request.path, response) ? Handled : Unhandled;
        });
      }) {}

std::vector<std::string> SiteServer::TakeRequests() {
  const MutexLock lock(m_lock);
  return std::exchange(m_requests, {});
}

}  // namespace quar::example
