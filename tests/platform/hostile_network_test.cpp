#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "example/servers/http_server.h"
#include "platform/system/file_system.h"
#include "tests/support/web_test.h"

namespace quar::test {
namespace {

using example::HttpServer;
using httplib::Request;
using httplib::Response;

using HostileNetwork = WebTest;

TEST_F(HostileNetwork, ASavedBodyTakesTheTargetsPlaceOnlyWhenKept) {
  const std::string body(300000, 'n');
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/new", [&](const Request&, Response& response) { response.body = body; });
  });
  WriteFile(Path("d/target"), "old");
  WebRequest saved = Finish(WebRequest::ToFile(server.Url("/new"), Path("d/target")));
  EXPECT_EQ(saved.SavedMd5(), Md5(AsBytes(body)));
  EXPECT_THAT(saved.Body(), IsEmpty());
  EXPECT_EQ(ReadText(Path("d/target")), "old");
  EXPECT_THAT(FilesUnder(Path("d")), SizeIs(2));
  saved.KeepFile();
  EXPECT_EQ(ReadText(Path("d/target")), body);
  EXPECT_THAT(FilesUnder(Path("d")), ElementsAre("target"));

  for (const std::string& source : {server.Url("/new"), Path("d/target")}) {
    EXPECT_EQ(Finish(WebRequest::ToFile(source, Path("e/f/target"))).SavedMd5(), Md5(AsBytes(body))) << source;
  }
  const WebRequest missing = Finish(WebRequest::ToFile(server.Url("/missing"), Path("e/f/target")));
  EXPECT_TRUE(missing.IsHttpError());
  EXPECT_THROW(missing.SavedMd5(), IoError);
  EXPECT_TRUE(WaitUntil([&] { return FilesUnder(Path("e")).empty(); })) << "a body that is not kept is removed";
}

TEST_F(HostileNetwork, ABodyThatIsNotKeptIsRemovedOffTheMainThread) {
  WriteFile(Path("source"), "new");
  std::optional<WebRequest> unkept = Finish(WebRequest::ToFile(Path("source"), Path("d/target")));
  ASSERT_THAT(FilesUnder(Path("d")), SizeIs(1));
  // Reading a pipe that has no writer holds the transfer thread.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  WebRequest held(Path("pipe"));
  host->StartRoutine(held.Send());
  unkept.reset();
  EXPECT_THAT(FilesUnder(Path("d")), SizeIs(1)) << "the main thread does not wait on the disk";
  close(open(Path("pipe").c_str(), O_WRONLY));
  EXPECT_TRUE(WaitUntil([&] { return FilesUnder(Path("d")).empty(); }));
}

TEST_F(HostileNetwork, ABodyThatCannotBeSavedIsNoNetworkError) {
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/new", [&](const Request&, Response& response) { response.body = "new"; });
  });
  WriteFile(Path("taken"), "a file, not a folder");
  const WebRequest request = Finish(WebRequest::ToFile(server.Url("/new"), Path("taken/target")));
  EXPECT_FALSE(request.IsNetworkError());
  EXPECT_EQ(request.Status(), 200);
  EXPECT_THROW(request.SavedMd5(), IoError);
}

TEST_F(HostileNetwork, AQuietTransferIsGivenUpAndASlowOneThatMovesIsNot) {
  WebRequest::Settings().stallLimit = 1s;
  Gate gate;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/half", [&](const Request&, Response& response) { HalfThenSilence(response, 1000, gate.Passage()); });
    routes.Get("/slow", [](const Request&, Response& response) { Trickle(response, 30, 100ms); });
  });
  WebRequest half = WebRequest::ToFile(server.Url("/half"), Path("d/half"));
  host->StartRoutine(half.Send());
  const WebRequest slow = Finish(WebRequest(server.Url("/slow")));
  EXPECT_EQ(slow.Text(), std::string(30, 't'));
  EXPECT_EQ(slow.ErrorText(), "");

  EXPECT_TRUE(WaitUntil([&] { return half.IsDone(); }));
  gate.Open();  // Or the server would wait for its handler for ever.
  EXPECT_TRUE(half.IsNetworkError());
  EXPECT_EQ(half.ErrorText(), "nothing moved for 1 s");
  EXPECT_THAT(FilesUnder(Path("d")), IsEmpty());
}

TEST_F(HostileNetwork, HttpsFollowsRedirectsToHttpsOnly) {
  const TestCertificate certificate;
  certificate.Write(Path("trusted.pem"));
  WebRequest::Settings().trustedCertificates = Path("trusted.pem");
  Collected<std::string> plainRequests;
  const HttpServer plain([&](httplib::Server& routes) {
    routes.Get(".*", [&](const Request& request, Response& response) {
      plainRequests.Add(request.path);
      response.body = "plain";
    });
  });
  const HttpServer secure(
      [&](httplib::Server& routes) {
        routes.Get("/here", [](const Request&, Response& response) { response.body = "secure"; });
        routes.Get("/moved", [](const Request&, Response& response) { response.set_redirect("/here"); });
        routes.Get("/down", [&](const Request&, Response& response) { response.set_redirect(plain.Url("/file")); });
      },
      certificate.Server());
  const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.Port());

  EXPECT_EQ(Finish(WebRequest(secureUrl + "/moved")).Text(), "secure");
  const WebRequest downgraded = Finish(WebRequest::ToFile(secureUrl + "/down", Path("d/file")));
  EXPECT_TRUE(downgraded.IsNetworkError());
  EXPECT_THROW(downgraded.SavedMd5(), IoError);
  EXPECT_THAT(FilesUnder(Path("d")), IsEmpty());
  EXPECT_THAT(plainRequests.All(), IsEmpty());

  const HttpServer upgrading([&](httplib::Server& routes) {
    routes.Get("/up", [&](const Request&, Response& response) { response.set_redirect(secureUrl + "/here"); });
  });
  EXPECT_EQ(Finish(WebRequest(upgrading.Url("/up"))).Text(), "secure") << "plain HTTP may go anywhere on the web";
}

}  // namespace
}  // namespace quar::test
