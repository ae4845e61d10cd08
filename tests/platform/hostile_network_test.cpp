/*
 * Transfers run against local servers that stall, trickle, never end, redirect or answer with
 * errors, and against a disk that refuses the body. The tests look at three results together: the
 * kind of error the request reports, the text of that error, and the files left in the target
 * folder. A body for a file is first written beside its target and replaces it only on KeepFile;
 * one that is not kept must vanish. Limits on speed and size are lowered through the shared
 * settings before the requests start.
 */
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "example/servers/http_server.h"
#include "platform/system/file_system.h"
#include "platform/system/web_transfer.h"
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
  WebRequest saved = Finish(WebRequest::ToFile(server.Url("/new"), Path("d"), "target"));
  EXPECT_EQ(saved.SavedMd5(), Md5(AsBytes(body)));
  EXPECT_THAT(saved.Body(), IsEmpty());
  EXPECT_EQ(ReadText(Path("d/target")), "old");
  // The old target and the finished but not yet kept body lie side by side.
  EXPECT_THAT(FilesUnder(Path("d")), SizeIs(2));
  saved.KeepFile();
  EXPECT_EQ(ReadText(Path("d/target")), body);
  EXPECT_THAT(FilesUnder(Path("d")), ElementsAre("target"));

  // A local path works as a source too, and the target's name may contain a folder. These requests
  // are temporaries, so their bodies are dropped unkept at the end of each statement.
  for (const std::string& source : {server.Url("/new"), Path("d/target")}) {
    EXPECT_EQ(Finish(WebRequest::ToFile(source, Path("e"), "f/target")).SavedMd5(), Md5(AsBytes(body))) << source;
  }
  const WebRequest missing = Finish(WebRequest::ToFile(server.Url("/missing"), Path("e"), "f/target"));
  EXPECT_TRUE(missing.IsHttpError());
  // An error page is not saved as if it were the file, so there is no digest to ask for.
  EXPECT_THROW(missing.SavedMd5(), IoError);
  EXPECT_TRUE(WaitUntil([&] { return FilesUnder(Path("e")).empty(); })) << "a body that is not kept is removed";
}

TEST_F(HostileNetwork, ABodyThatIsNotKeptGoesSoonWhateverTheTransferThreadDoes) {
  WriteFile(Path("source"), "new");
  std::vector<WebRequest> unkept;
  for (const char* name : {"a", "b/c", "d"})
    unkept.push_back(Finish(WebRequest::ToFile(Path("source"), Path("d"), name)));
  ASSERT_THAT(FilesUnder(Path("d")), SizeIs(3));
  // Reading a pipe that has no writer holds the transfer thread.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  WebRequest held(Path("pipe"));
  host->StartRoutine(held.Send());
  unkept.clear();
  EXPECT_TRUE(WaitUntil([&] { return FilesUnder(Path("d")).empty(); }));
  // Opening the writing end lets the blocked reader go on, and closing it at once gives that
  // reader the end of the file, which frees the transfer thread.
  close(open(Path("pipe").c_str(), O_WRONLY));
}

TEST_F(HostileNetwork, ABodyAsksForItsDigestOnlyOnceItIsOver) {
  const SavedBody body(Path("d"), "x");
  EXPECT_THROW(body.Md5(), InvalidOperationError);
  // A name that leads out of the folder is refused when the request is made, before anything is
  // sent.
  EXPECT_THROW(WebRequest::ToFile(Path("source"), Path("d"), "../x"), ArgumentError);
}

TEST_F(HostileNetwork, ABodyThatCannotBeSavedIsNoNetworkError) {
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/new", [&](const Request&, Response& response) { response.body = "new"; });
  });
  WriteFile(Path("taken"), "a file, not a folder");
  const WebRequest request = Finish(WebRequest::ToFile(server.Url("/new"), Path("taken"), "target"));
  // The server did answer, so the status stays 200; the failure to store the body shows only when
  // the digest is asked for.
  EXPECT_FALSE(request.IsNetworkError());
  EXPECT_EQ(request.Status(), 200);
  EXPECT_THROW(request.SavedMd5(), IoError);
}

TEST_F(HostileNetwork, ATransferThatMovesTooLittleIsGivenUpAndASlowLinkIsNot) {
  // The product's rule is 1 KiB in 30 s; here the window is a thirtieth of that, and so is the amount.
  WebRequest::Settings().lowSpeedWindow = 1s;
  WebRequest::Settings().lowSpeedBytes = 34;
  // Keeps the handler of the half-sent body waiting, so that its connection stays open but silent.
  Gate gate;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/half", [&](const Request&, Response& response) { HalfThenSilence(response, 100000, gate.Passage()); });
    // A byte every 100 ms: something always moves, but far too little.
    routes.Get("/drip", [](const Request&, Response& response) { Trickle(response, 60, 1, 100ms); });
    // A link of about 2 KiB a second, as a weak mobile signal gives, for 3 s.
    routes.Get("/slow", [](const Request&, Response& response) { Trickle(response, 6000, 100, 50ms); });
  });
  // This one moves plenty at first and then nothing, so the rule has to look at each window and
  // not at an average since the start.
  WebRequest half = WebRequest::ToFile(server.Url("/half"), Path("d"), "half");
  WebRequest drip(server.Url("/drip"));
  host->StartRoutine(half.Send());
  host->StartRoutine(drip.Send());
  const WebRequest slow = Finish(WebRequest(server.Url("/slow")));
  EXPECT_EQ(slow.Text(), std::string(6000, 't'));
  EXPECT_EQ(slow.ErrorText(), "");

  EXPECT_TRUE(WaitUntil([&] { return half.IsDone() && drip.IsDone(); }));
  gate.Open();  // Or the server would wait for its handler for ever.
  for (const WebRequest* given : {&half, &drip}) {
    EXPECT_TRUE(given->IsNetworkError()) << given->Url();
    EXPECT_EQ(given->ErrorText(), "less than 34 bytes moved in 1 s") << given->Url();
  }
  // What had arrived of the half body is removed when the transfer is given up.
  EXPECT_THAT(FilesUnder(Path("d")), IsEmpty());
}

TEST_F(HostileNetwork, NoLeastAmountTurnsTheLowSpeedRuleOff) {
  WebRequest::Settings().lowSpeedWindow = 100ms;
  // One byte in each window of 100 ms would be too little for any rule that asks for more, but
  // nothing falls below zero.
  WebRequest::Settings().lowSpeedBytes = 0;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/drip", [](const Request&, Response& response) { Trickle(response, 5, 1, 100ms); });
  });
  const WebRequest drip = Finish(WebRequest(server.Url("/drip")));
  EXPECT_EQ(drip.ErrorText(), "");
  EXPECT_EQ(drip.Text().size(), 5U);
}

TEST_F(HostileNetwork, ASlowLinkBehindARedirectWithALargeBodyIsNotGivenUp) {
  // Each response of a redirect chain counts its body afresh, and the first here moves more than the slow link
  // behind it does in a window.
  WebRequest::Settings().lowSpeedWindow = 1s;
  WebRequest::Settings().lowSpeedBytes = 34;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/moved", [](const Request&, Response& response) {
      response.set_redirect("/slow");
      Trickle(response, 100000, 50000, 100ms);
    });
    routes.Get("/slow", [](const Request&, Response& response) { Trickle(response, 6000, 100, 50ms); });
  });
  // The count falls back to zero after the redirect. Measured against the 100000 bytes of the
  // first response, the 6000 of the second would look like no progress for all of their 3 s.
  const WebRequest slow = Finish(WebRequest(server.Url("/moved")));
  EXPECT_EQ(slow.ErrorText(), "");
  EXPECT_EQ(slow.Body().size(), 6000);
}

TEST_F(HostileNetwork, ABodyForMemoryThatNeverEndsIsGivenUpAtItsLimit) {
  WebRequest::Settings().maxBodyBytes = 1 << 20;
  const HttpServer server([&](httplib::Server& routes) {
    routes.Get("/endless", [](const Request&, Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
        // No length is announced here, so the limit must be found by counting: 16 pieces of 65536
        // bytes make exactly 1048576, and the next one is too many.
        const std::string piece(1 << 16, 'e');
        return sink.write(piece.data(), piece.size());
      });
    });
    // At 100 bytes a second the limit would be reached after almost three hours, so this body has
    // to be refused for its announced size.
    routes.Get("/claimed", [](const Request&, Response& response) { Trickle(response, 2 << 20, 100, 1s); });
    routes.Get("/whole", [](const Request&, Response& response) { response.body = std::string(1 << 20, 'w'); });
  });
  for (const char* path : {"/endless", "/claimed"}) {
    const WebRequest request = Get(server.Url(path));
    EXPECT_TRUE(request.IsNetworkError()) << path;
    EXPECT_EQ(request.ErrorText(), "the body is larger than 1048576 bytes") << path;
    EXPECT_THAT(request.Body(), IsEmpty()) << path;
  }
  // A body of exactly the limit is accepted; the local file below is one byte longer and is not.
  EXPECT_EQ(Get(server.Url("/whole")).Body().size(), std::size_t{1} << 20);
  // A local file too, which would otherwise be read whole whatever its size.
  WriteFile(Path("large"), std::string((1 << 20) + 1, 'l'));
  const WebRequest local = Get(Path("large"));
  EXPECT_TRUE(local.IsNetworkError());
  EXPECT_EQ(local.ErrorText(), "the body is larger than 1048576 bytes");
  EXPECT_THAT(local.Body(), IsEmpty());
  EXPECT_EQ(Finish(WebRequest::ToFile(server.Url("/whole"), Path("d"), "f")).SavedMd5(),
            Md5(AsBytes(std::string(1 << 20, 'w'))))
      << "a body for a file has no such limit";
}

TEST_F(HostileNetwork, HttpsFollowsRedirectsToHttpsOnly) {
  const TestCertificate certificate;
  certificate.Write(Path("trusted.pem"));
  WebRequest::Settings().trustedCertificates = Path("trusted.pem");
  // Declared before the server whose handler fills it, so that it outlives that server.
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
  const WebRequest downgraded = Finish(WebRequest::ToFile(secureUrl + "/down", Path("d"), "file"));
  EXPECT_TRUE(downgraded.IsNetworkError());
  EXPECT_THROW(downgraded.SavedMd5(), IoError);
  EXPECT_THAT(FilesUnder(Path("d")), IsEmpty());
  // The redirect is not merely reported as an error: the plain server was never asked.
  EXPECT_THAT(plainRequests.All(), IsEmpty());

  const HttpServer upgrading([&](httplib::Server& routes) {
    routes.Get("/up", [&](const Request&, Response& response) { response.set_redirect(secureUrl + "/here"); });
  });
  EXPECT_EQ(Finish(WebRequest(upgrading.Url("/up"))).Text(), "secure") << "plain HTTP may go anywhere on the web";
}

}  // namespace
}  // namespace quar::test
