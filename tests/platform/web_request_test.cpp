/*
 * Requests go to a local server or to local files, and the tests compare what comes back with what
 * was sent. They cover escaping, reuse of connections, forms, redirects, certificates and the
 * split between HTTP errors and network errors. Others check that a request is independent of the
 * frame loop and of the object that started it: it may be moved or destroyed while it runs, and it
 * finishes without frames.
 */
#include "platform/system/web_request.h"

#include <future>

#include "example/servers/http_server.h"
#include "tests/support/web_test.h"

namespace quar::test {
namespace {

using example::HttpServer;
using httplib::Request;
using httplib::Response;

using Web = WebTest;

TEST_F(Web, EscapesNamesReusesConnectionsAndReportsStatus) {
  Collected<int> ports;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/echo/.*", [&](const Request& request, Response& response) {
      ports.Add(request.remote_port);
      response.body = "\xEF\xBB\xBF" + request.path + "?" + request.get_param_value("p");
    });
  });
  // The space and the Chinese character must be escaped, while %41 is an escape already and
  // reaches the handler as A. Escaping it again would give back %41.
  const std::string url = server.Url("/echo/a b/中%41.txt?p=7");
  const WebRequest found = Get(url);
  EXPECT_EQ(found.Text(), "/echo/a b/中A.txt?7");
  EXPECT_EQ(found.Url(), url);
  EXPECT_EQ(found.ErrorText(), "");

  Get(url);
  // The server sees the same client port twice only if the second request used the first one's
  // connection.
  EXPECT_EQ(ports.All().at(0), ports.All().at(1));

  const WebRequest missing = Get(server.Url("/missing"));
  EXPECT_TRUE(missing.IsHttpError());
  EXPECT_FALSE(missing.IsNetworkError());
  EXPECT_EQ(missing.Status(), 404);
}

TEST_F(Web, PostsABodyWithItsContentTypeOrAnEscapedForm) {
  const HttpServer server([&](httplib::Server& routes) {
    routes.Post("/echo", [](const Request& request, Response& response) {
      response.body = request.get_header_value("Content-Type") + "|" + request.body;
    });
  });
  EXPECT_EQ(Get(server.Url("/echo")).Status(), 404) << "a request without a body is a GET";
  EXPECT_EQ(Finish(WebRequest::Post(server.Url("/echo"), Hex("00 FF 0A"), "application/octet-stream")).Text(),
            std::string("application/octet-stream|\0\xFF\n", 28));
  // The form is escaped as a whole, with its = and & signs; a space becomes %20 and not a plus,
  // and ~ stays as it is.
  EXPECT_EQ(Finish(WebRequest::PostForm(server.Url("/echo"), "a=1&b=中 ~")).Text(),
            "application/x-www-form-urlencoded|a%3D1%26b%3D%E4%B8%AD%20~");
  // A line break in the content type would let its value add a header of its own.
  EXPECT_THROW(WebRequest::Post(server.Url("/echo"), {}, "text/plain\r\nX-Injected: 1"), ArgumentError);
}

TEST_F(Web, ARequestMayMoveWhileItRunsAndEndsItsRoutineWhenDestroyed) {
  std::promise<void> release;
  // A future can be taken from a promise only once, so it is shared and each handler that waits
  // holds a copy.
  const HttpServer server([&, released = release.get_future().share()](httplib::Server& routes) {
    routes.Get("/here", [](const Request&, Response& response) { response.body = "here"; });
    routes.Get("/stalled", [released](const Request&, Response&) { released.wait(); });
  });
  std::optional<WebRequest> moving(server.Url("/here"));
  const auto routine = host->StartRoutine(moving->Send());
  // The routine was started from the old object, yet it must go on and deliver its result to the
  // new one.
  const WebRequest moved = std::move(*moving);
  moving.reset();
  ASSERT_TRUE(RunUntil([&] { return routine->IsDone(); }));
  EXPECT_EQ(moved.Text(), "here");

  auto stalled = std::make_optional<WebRequest>(server.Url("/stalled"));
  const auto waiting = host->StartRoutine(stalled->Send());
  Engine::RunFrame(0);
  stalled.reset();
  Engine::RunFrame(0);
  // The server has still not answered; destroying the request alone ended the routine.
  EXPECT_TRUE(waiting->IsDone());
  release.set_value();
}

TEST_F(Web, ReadsLocalFilesLiterally) {
  // Read as a URL, the percent sign and the hash would change this name, so local paths must be
  // taken as they stand.
  const std::string path = Path("中 100%#1.txt");
  WriteFile(path, "local");
  for (const std::string& url :
       {path, "file:" + path, "file://" + path, "FILE:///" + path, "file://" + path.substr(1)}) {
    EXPECT_EQ(Get(url).Text(), "local") << url;
  }
  for (const std::string& url : {Path("missing"), Path("storage"), std::string(), "ftp://127.0.0.1" + path}) {
    EXPECT_TRUE(Get(url).IsNetworkError()) << url;
  }
}

TEST_F(Web, FollowsRedirectsOnlyToTheWebAndNoticesAShortBody) {
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/here", [](const Request&, Response& response) { response.body = "here"; });
    routes.Get("/moved", [](const Request&, Response& response) { response.set_redirect("/here"); });
    routes.Get("/file", [](const Request&, Response& response) { response.set_redirect("file:///etc/passwd"); });
    // Announces 100 bytes, sends 3 and breaks off, which must not pass for a complete body.
    routes.Get("/short", [](const Request&, Response& response) {
      response.set_content_provider(100, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write("abc", 3);
        return false;
      });
    });
  });
  EXPECT_EQ(Get(server.Url("/moved")).Text(), "here");
  EXPECT_TRUE(Get(server.Url("/file")).IsNetworkError());
  EXPECT_TRUE(Get(server.Url("/short")).IsNetworkError());
}

TEST_F(Web, NeitherBlocksFramesNorNeedsThem) {
  std::promise<void> release;
  const HttpServer server([&, released = release.get_future().share()](httplib::Server& routes) {
    routes.Get("/stalled", [released](const Request&, Response&) { released.wait(); });
    routes.Get("/large", [](const Request&, Response& response) { response.body.assign(8 << 20, 'x'); });
  });
  WebRequest abandoned(server.Url("/stalled"));
  const auto waiting = host->StartRoutine(abandoned.Send());
  WebRequest limited(server.Url("/stalled"));
  limited.SetTimeout(1);
  EXPECT_TRUE(Finish(std::move(limited)).IsNetworkError());

  WebRequest large(server.Url("/large"));
  host->StartRoutine(large.Send());
  // No frame runs during this wait, so the transfer has to complete by itself.
  EXPECT_TRUE(WaitUntil([&] { return large.IsDone(); }));
  EXPECT_EQ(large.Body().size(), 8U << 20);
  EXPECT_FALSE(waiting->IsDone());
  release.set_value();
}

TEST_F(Web, RefusesACertificateThatNobodyVouchesFor) {
  // The certificate is new and is not entered in the settings as trusted, so the handshake fails
  // before any route matters.
  const HttpServer server([](httplib::Server&) {}, TestCertificate().Server());
  const WebRequest request = Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
  EXPECT_TRUE(request.IsNetworkError());
  EXPECT_THAT(request.ErrorText(), HasSubstr("self-signed certificate"));
}

}  // namespace
}  // namespace quar::test
