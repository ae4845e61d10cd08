/*
 * Runs the client against real servers on the loopback address and checks what its handlers and
 * its log report. Serve starts a server and then opens a client for its port; the server plays a
 * test's script on a connection and then echoes, so what the client sends comes back as a message.
 * The handlers set by Open add to one shared event list, which a test waits on, because they may
 * run on the client's own threads. Connect must have completed before a message is sent, or the
 * message is lost.
 */
#include <future>

#include <asio/read.hpp>
#include <asio/write.hpp>

#include "core/quar_engine_log.h"
#include "example/servers/tcp_server.h"
#include "net/frame_layout.h"
#include "net/my_tcp_client.h"
#include "platform/base/mutex.h"
#include "tests/net/blob_message.h"
#include "tests/net/context_switches.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using example::TcpServer;
using Socket = TcpServer::Socket;

// Writes raw bytes, so a test can also send a malformed frame. "02000000 0000 6162" is the
// little-endian length 2, two more header bytes and the body "ab".
void Say(Socket& socket, const std::string& hex) { asio::write(socket, asio::buffer(Hex(hex))); }

// Lingering for zero seconds makes the close drop unsent data and reset the connection instead of
// ending it in order. The release takes the descriptor away from asio, which would otherwise close
// it a second time.
void Reset(Socket& socket) {
  socket.set_option(asio::socket_base::linger(true, 0));
  ::close(socket.release());
}

/// The body of the next frame, which must be plain, with its padding.
Bytes ReadFrame(Socket& socket) {
  std::array<std::uint8_t, frame::kHeaderSize> header{};
  asio::read(socket, asio::buffer(header));
  // The first four header bytes are a signed length. A negative one would become a huge size here,
  // so this reads only frames whose length is not negative.
  Bytes body(static_cast<std::size_t>(LoadLittle<std::int32_t>(header.data())));
  asio::read(socket, asio::buffer(body));
  return body;
}

/// A deadlock would keep the test from ending, so a test that finds one ends the process.
void EndUnless(bool done, const char* failure) {
  // _Exit runs no destructors, which could wait for the stuck threads. It need not flush stdout
  // either, hence the flush before it.
  if (done) return;
  ADD_FAILURE() << failure;
  std::fflush(stdout);
  std::_Exit(1);
}

struct TcpClient : EngineTest {
  /// `serve` gets the number of the connection, from 1. When it returns, an open connection becomes an echo.
  void Serve(const std::function<void(Socket&, int)>& serve = [](Socket&, int) {}, int bufferSize = 1024) {
    // The count lives in the server's copy of this function and goes on across connections, so the
    // first reconnect is number 2.
    server.emplace([serve, connections = 0](Socket& socket) mutable {
      serve(socket, ++connections);
      example::Echo(socket);
    });
    Open("127.0.0.1", server->Port(), bufferSize);
  }

  void Open(const std::string& host, int port, int bufferSize = 1024) {
    // The new client is built before the assignment destroys the former one. A test that assigns a
    // handler with = replaces the recording below, while += keeps it.
    client = std::make_unique<MyTcpClient>(host, port, bufferSize);
    client->OnConnected = [this](MyTcpClient&) { events.Add("connected"); };
    client->OnDisConnected = [this](MyTcpClient&) { events.Add("closed"); };
    client->OnMsgParse = [this](MyTcpClient&, const Bytes& body) { events.Add(std::string(AsText(body))); };
  }

  // Waits for `count` events but returns the whole list, which may hold more by then. A wait that
  // fails marks the test as failed and still returns what came.
  std::vector<std::string> Events(std::size_t count) const {
    EXPECT_TRUE(events.WaitFor(count));
    return events.All();
  }

  static void Send(MyTcpClient& to, const std::string& body, bool compress = false) {
    BlobMessage message(BytesOf(body));
    to.Send(message, compress);
  }

  // Declared first and so destroyed last: the client goes before the server, and both before the
  // list that the handlers add to.
  Collected<std::string> events;
  std::optional<TcpServer> server;
  std::unique_ptr<MyTcpClient> client;
};

TEST_F(TcpClient, JoinsFramesThatArriveByteByByte) {
  Serve([](Socket& socket, int) { Say(socket, "02000000 0000 6162  02000000 0000 6364"); }, 1);
  // This is sent before there is a connection and must vanish. Had it been kept, its echo would
  // show up among the events below.
  Send(*client, "no");
  client->Connect();
  client->Connect();
  ASSERT_THAT(Events(3), ElementsAre("connected", "ab", "cd"));
  Send(*client, std::string(99, 'z'), true);
  EXPECT_EQ(Events(4).back(), std::string(99, 'z'));
  // Both calls of Connect reach the first line, but only one reaches the second, so a repeated
  // call starts no second connection.
  EXPECT_EQ(CountLogged("Connect 1,address=127.0.0.1,port="), 2);
  EXPECT_EQ(CountLogged("Connect 2,address=127.0.0.1,port="), 1);
}

TEST_F(TcpClient, LosesNothingThroughAPeerThatReadsSlowly) {
  constexpr std::size_t kMessages = 6000;
  // Six digits and 4 to 6396 letters make each body unique and vary its length: message 1 is
  // "100001" and 12 letters.
  const auto bodyOf = [](std::size_t i) { return std::to_string(100000 + i) + std::string(4 + i % 800 * 8, 'x'); };
  std::promise<void> mostlyQueued;
  // The server reads nothing until message 4000 is queued. By then more than 8 MB of uncompressed
  // bodies have been sent, so frames pile up in the client.
  Serve([&](Socket&, int) { mostlyQueued.get_future().wait(); }, 8192);
  client->Connect();
  Events(1);
  for (std::size_t i = 0; i < kMessages; ++i) {
    Send(*client, bodyOf(i), i % 3 == 0);
    if (i == kMessages * 2 / 3) mostlyQueued.set_value();
  }
  // One more than the messages, for "connected" at the front.
  const auto received = Events(kMessages + 1);
  for (std::size_t i = 0; i < kMessages; ++i) ASSERT_TRUE(received.at(i + 1) == bodyOf(i)) << i;
}

TEST_F(TcpClient, ALogHandlerThatSendsHangsNoOtherThreadThatSends) {
  Serve();
  std::atomic<int> greetings = 0;
  // Counts only the greetings, since the heartbeats are echoed too. The log handler sends one
  // greeting for each successful connect, so round 3 is over when the count is 3.
  client->OnMsgParse = [&](MyTcpClient&, const Bytes& body) { greetings += AsText(body) == "hi" ? 1 : 0; };
  // This sends from inside the client's own logging. If the client held a lock there that Send
  // needs, or that the heartbeat thread waits for, the round would never end.
  QuarEngineLog::sLogHandler += [&](const std::string& line, QuarLogType) {
    if (line.starts_with("[MyTcpClient]Connect suc")) Send(*client, "hi");
  };
  std::jthread heartbeats([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) Send(*client, "hb");
  });
  for (int round = 1; round <= 50; ++round) {
    client->Connect();
    EndUnless(WaitUntil([&] { return greetings == round; }), "the client hangs");
    client->CloseSocket(SocketError::TypeNotFound);
  }
}

TEST_F(TcpClient, SendsWhileAMessageHandlerWaits) {
  std::promise<void> heard;
  Serve([&](Socket& socket, int) {
    Say(socket, "02000000 0000 676F");
    // Drops the large frame that comes first, and stops at the heartbeat.
    while (AsText(ReadFrame(socket)) != "hb") {
    }
    heard.set_value();
  });
  std::promise<void> started;
  std::promise<void> release;
  client->OnMsgParse = [&, released = release.get_future().share()](MyTcpClient&, const Bytes&) {
    started.set_value();
    released.wait_for(60s);  // Longer than the test waits for the heartbeat.
  };
  client->Connect();
  ASSERT_EQ(started.get_future().wait_for(30s), std::future_status::ready);

  // More than the socket takes at once, so that the heartbeat waits for the completions of the first.
  BlobMessage large(Bytes(16 << 20));
  client->Send(large, false);
  Send(*client, "hb");
  EXPECT_EQ(heard.get_future().wait_for(30s), std::future_status::ready);
  release.set_value();
  // The server's script and the message handler refer to promises of this test, so both objects
  // must go before the test's locals do. The handler was released first, so that nothing has to
  // sit out its long wait.
  client.reset();
  server.reset();
}

TEST_F(TcpClient, TheHandlersOfAClientNeverOverlapAndTakeTheBytesInOrder) {
  constexpr int kConnections = 20;
  constexpr std::uint16_t kMessages = 300;
  Serve([](Socket& socket, int connection) {
    // The bodies are the numbers 0 to 299, so a swapped or repeated message shows. A reset may
    // discard the last ones, hence the test checks their order and not how many came.
    for (std::uint16_t i = 0; i < kMessages; ++i) {
      Bytes frame = Hex("02000000 0000 0000");
      StoreLittle(frame.data() + frame::kHeaderSize, i);
      asio::write(socket, asio::buffer(frame));
    }
    // The client's sends fail now and then, and its send completions close the connection.
    connection % 2 == 0 ? Reset(socket) : socket.close();
  });
  std::atomic<bool> inside = false;
  std::atomic<int> overlaps = 0;
  std::atomic<int> closes = 0;
  // These two have no lock: handlers that never overlap need none, and the test reads the list
  // only after the client is gone.
  std::uint16_t next = 0;
  std::vector<std::uint16_t> disorder;
  const auto handle = [&](const std::function<void()>& work) {
    // The exchange returns the former value, so a handler that enters while another is inside
    // counts as an overlap. The yield gives a second thread time to get in.
    overlaps += inside.exchange(true) ? 1 : 0;
    std::this_thread::yield();
    work();
    inside = false;
  };
  client->OnConnected = [&](MyTcpClient&) { handle([&] { next = 0; }); };
  client->OnMsgParse = [&](MyTcpClient&, const Bytes& body) {
    handle([&] {
      // Records the number after the one that was due: if 6 arrives in place of 4, the list gets
      // 5.
      if (LoadLittle<std::uint16_t>(body.data()) != next++) disorder.push_back(next);
    });
  };
  client->OnDisConnected = [&](MyTcpClient& closed) {
    handle([&] {
      // Reconnects from inside the close handler until the twentieth close, which ends the chain.
      if (++closes < kConnections) closed.Connect();
    });
  };
  client->Connect();
  // Sending on while waiting makes failed sends compete with failed receives to close the same
  // connection.
  EXPECT_TRUE(WaitUntil([&] {
    Send(*client, std::string(5000, 'x'));
    return closes == kConnections;
  }));
  client.reset();
  EXPECT_EQ(overlaps, 0);
  EXPECT_THAT(disorder, IsEmpty());
}

TEST_F(TcpClient, AWarmSendAllocatesNothing) {
  Serve();
  client->Connect();
  Events(1);
  BlobMessage message(Bytes(64 << 10, 'x'));
  std::size_t allocations = 0;
  for (std::size_t round = 1; round <= 6; ++round) {
    const std::size_t count = AllocationsOf([&] { client->Send(message, false); }).count;
    // The first three rounds may grow buffers; only rounds 4 to 6 count. Each round waits for its
    // echo, so no earlier send is pending when the next one starts.
    if (round > 3) allocations += count;
    ASSERT_TRUE(events.WaitFor(round + 1));
  }
  EXPECT_EQ(allocations, 0U);
}

TEST_F(TcpClient, ARefusedConnectClosesWithItsCodeAndReConnectGoesElsewhere) {
  asio::io_context io;
  // Bound to a free port but not listening, so a connect to it is refused, and no other process
  // can take the port meanwhile.
  const Socket notListening(io, {asio::ip::address_v4::loopback(), 0});
  Serve();
  Open("127.0.0.1", notListening.local_endpoint().port());
  client->Connect();
  EXPECT_THAT(Events(1), ElementsAre("closed"));
  EXPECT_EQ(CountLogged(",SocketError =ConnectionRefused"), 1);
  EXPECT_EQ(CountLogged("errorCode=ConnectionRefused"), 1);

  // An empty host and port 0 are turned away before the second log line. The valid address after
  // them leads to a connection.
  client->ReConnect("", 1);
  client->ReConnect("127.0.0.1", 0);
  EXPECT_EQ(CountLogged("ReConnect 2"), 0);
  client->ReConnect("127.0.0.1", server->Port());
  EXPECT_THAT(Events(2), ElementsAre("closed", "connected"));
}

TEST_F(TcpClient, EachFailureClosesOnceWithItsCodeAndTheHandlerCanReconnect) {
  // The first connection ends without data, the second claims a body of 2147483647 bytes, the
  // third brings a message that makes the handler throw, and the fourth stays open.
  Serve([](Socket& socket, int connection) {
    if (connection == 1) socket.close();
    if (connection == 2) Say(socket, "FFFFFF7F 0000");
    if (connection == 3) Say(socket, "02000000 0000 2121  02000000 0000 6162");
    if (connection == 4) Say(socket, "02000000 0000 6364");
  });
  // Added behind the recording handler, so "closed" is listed before the reconnect can add
  // "connected".
  client->OnDisConnected += [](MyTcpClient& closed) { closed.Connect(); };
  client->OnMsgParse += [](MyTcpClient&, const Bytes& body) {
    if (body[0] == '!') throw FormatError("bad message");
  };
  client->Connect();
  // "!!" is recorded before the second handler throws. The "ab" that the third connection sent
  // right behind it is missing, since nothing more is delivered once the handler has failed.
  EXPECT_THAT(Events(10), ElementsAre("connected", "closed", "connected", "closed", "connected", "!!", "closed",
                                      "connected", "ab", "cd"));
  EXPECT_TRUE(client->Connected());
  for (const char* line : {"EndReceiveAsync not data, num=0,errorCode=Success", "errorCode=NoData", "packet is -1",
                           "errorCode=ProtocolOption", "msg =FormatError: bad message", "errorCode=NoRecovery"}) {
    EXPECT_EQ(CountLogged(line), 1) << line;
  }
}

TEST_F(TcpClient, ADisconnectHandlerThatThrowsOnTheClientsThreadIsLogged) {
  Serve([](Socket& socket, int connection) {
    if (connection == 1) socket.close();
  });
  client->OnDisConnected += [](MyTcpClient&) { throw FormatError("bad close"); };
  client->Connect();
  ASSERT_TRUE(WaitForLog("msg =FormatError: bad close"));
  // The exception from the close handler is logged, but it starts no second close: the code of the
  // first one appears once.
  EXPECT_EQ(CountLogged("e [MyTcpClient]EndReceiveAsync error,ip=127.0.0.1,port="), 1);
  EXPECT_EQ(CountLogged("errorCode=NoData"), 1);

  // Removes the recording handler along with the throwing one, so later closes leave no event.
  client->OnDisConnected = nullptr;
  client->Connect();
  EXPECT_THAT(Events(3), ElementsAre("connected", "closed", "connected"));
  Send(*client, "ab");
  EXPECT_EQ(Events(4).back(), "ab");
}

TEST_F(TcpClient, AConnectHandlerAndADisconnectHandlerThatBothThrowLeaveTheHandlersRunning) {
  Serve();
  client->OnConnected += [](MyTcpClient&) { throw FormatError("bad open"); };
  client->OnDisConnected += [](MyTcpClient&) { throw FormatError("bad close"); };
  client->Connect();
  ASSERT_TRUE(WaitForLog("msg =FormatError: bad close"));
  // The failing connect handler makes the client close, which runs the failing close handler. The
  // recording handlers came first in both, so "connected" and "closed" are in the list already.
  EXPECT_EQ(CountLogged("msg =FormatError: bad open"), 1);

  client->OnConnected = [this](MyTcpClient&) { events.Add("connected"); };
  client->OnDisConnected = nullptr;
  client->Connect();
  EXPECT_THAT(Events(3), ElementsAre("connected", "closed", "connected"));
  Send(*client, "ab");
  EXPECT_EQ(Events(4).back(), "ab");
}

TEST_F(TcpClient, LateCompletionsOfAClosedSocketLeaveTheNextAlone) {
  Serve();
  for (std::size_t round = 1; round <= 50; ++round) {
    client->Connect();
    ASSERT_EQ(Events(round).back(), "connected");
    BlobMessage unfinished(Bytes(1 << 20));
    // Keeps echoes out of the list, where each round may add just its "connected". Closing with
    // TypeNotFound raises no event, so 50 rounds leave 50 entries.
    client->OnMsgParse = nullptr;
    client->Send(unfinished, false);
    client->CloseSocket(SocketError::TypeNotFound);
  }
  client->Connect();
  ASSERT_TRUE(events.WaitFor(51));
  client->CloseSocket(SocketError(1234));
  // The second close finds nothing to close: 51 connects and a single "closed" make 52 events.
  client->CloseSocket(SocketError(1234));
  EXPECT_THAT(events.All(), testing::AllOf(SizeIs(52), Contains("closed").Times(1)));
  // Known codes are logged by name; 1234 has none and is logged as a number.
  EXPECT_THAT(Log().back(), testing::EndsWith("errorCode=1234,socket="));
}

TEST_F(TcpClient, AConnectClosedBeforeItCompletesLeavesTheNextAlone) {
  Serve();
  for (int round = 1; round <= 20; ++round) {
    client->Connect();
    client->CloseSocket(SocketError::NoData);
    // The event is there as soon as CloseSocket returns, so no wait is needed. Whether "connected"
    // came before it differs from round to round, hence the count of one kind only.
    ASSERT_EQ(std::ranges::count(events.All(), "closed"), round);
  }
  client->Connect();
  // For the same reason the number of events is unknown here, and the test looks at the last one
  // instead.
  ASSERT_TRUE(WaitUntil([&] { return events.All().back() == "connected" && client->Connected(); }));
  Send(*client, "ab");
  EXPECT_TRUE(WaitUntil([&] { return events.All().back() == "ab"; }));
  EXPECT_EQ(std::ranges::count(events.All(), "closed"), 20);
}

TEST_F(TcpClient, SurvivesAResetWhileSending) {
  Serve([](Socket& socket, int) {
    std::array<char, 1> first{};
    asio::read(socket, asio::buffer(first));
    Reset(socket);
  });
  client->Connect();
  // Without this wait the loop below could find the client not yet connected and end at once.
  Events(1);
  while (client->Connected()) Send(*client, std::string(100000, 'x'));
  EXPECT_THAT(Events(2), ElementsAre("connected", "closed"));
}

TEST_F(TcpClient, CanBeDestroyedAtAnyMomentAlsoFromItsHandler) {
  Serve([](Socket& socket, int) { Say(socket, "02000000 0000 6162  02000000 0000 6364"); });
  for (int round = 0; round < 50; ++round) {
    Open("127.0.0.1", server->Port());
    client->Connect();
    // Even rounds leave a 1 MiB send under way when the next Open destroys the client; odd rounds
    // destroy it while it may still be connecting.
    if (round % 2 == 0) {
      ASSERT_TRUE(WaitUntil([&] { return client->Connected(); }));
      Send(*client, std::string(1 << 20, 'x'));
    }
  }
  client.reset();
  EXPECT_THAT(events.All(), Not(Contains("closed")));

  std::promise<void> started;
  Open("127.0.0.1", server->Port());
  client->OnMsgParse = [&](MyTcpClient&, const Bytes&) {
    // Holds the handler back until Connect has returned on the test's thread, which would
    // otherwise still be using the client.
    started.get_future().wait();
    client.reset();
    // Uses the handler's captures after its client is gone, so the running handler must outlive
    // the client that called it.
    events.Add("destroyed");
  };
  client->Connect();
  started.set_value();
  EXPECT_TRUE(WaitUntil([&] { return std::ranges::count(events.All(), "destroyed") == 1; }));
}

TEST_F(TcpClient, EachLineThatItWritesMayDestroyIt) {
  // `lines` are the log lines on which the client is destroyed, one per run. A null `serve` aims
  // the client at a port where nobody listens, and `run` brings the lines about.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::function<void(Socket&)> serve;
    std::function<void(TcpClient&)> run;
  };
  const auto connect = [](TcpClient& test) { test.client->Connect(); };
  const std::vector<Case> cases{
      {"a refused connect", {"Connect 1,", "Connect 2,", "Connect suc", "CloseSocket"}, nullptr, connect},
      {"a peer that closes",
       {"EndReceiveAsync not data", "CloseSocket"},
       [](Socket& socket) { socket.close(); },
       connect},
      {"a game that closes",
       {"CloseSocket"},
       example::Echo,
       [](TcpClient& test) {
         test.client->Connect();
         ASSERT_TRUE(WaitUntil([&] { return test.client->Connected(); }));
         test.client->CloseSocket(SocketError::NoData);
       }},
      {"a frame out of range",
       {"GetPackets error", "EndReceiveAsync packet is -1", "CloseSocket"},
       [](Socket& socket) { Say(socket, "FFFFFF7F 0000"); },
       connect},
      {"a handler that throws",
       {"EndReceiveAsync error", "CloseSocket"},
       [](Socket& socket) { Say(socket, "02000000 0000 2121"); },
       [](TcpClient& test) {
         test.client->OnMsgParse = [](MyTcpClient&, const Bytes&) { throw FormatError("bad message"); };
         test.client->Connect();
       }},
      {"a host that does not resolve",
       {"ReConnect 1", "ReConnect 2", "ParseAddress error"},
       nullptr,
       [](TcpClient& test) { test.client->ReConnect(std::string(300, 'x'), 1); }},
  };

  Mutex lock;
  std::string doomedOn;  // The line on which the handler destroys the client, once.
  QuarEngineLog::sLogHandler += [&](const std::string& line, QuarLogType) {
    MutexLock held(lock);
    if (doomedOn.empty() || !line.starts_with("[MyTcpClient]" + doomedOn)) return;
    // Cleared first, so that further lines do not destroy the client again. The lock is given up
    // before the reset, because a line logged during it would ask for the same lock.
    doomedOn.clear();
    held.Unlock();
    client.reset();
    events.Add("destroyed");
  };
  asio::io_context io;
  const Socket notListening(io, {asio::ip::address_v4::loopback(), 0});
  for (const Case& test : cases) {
    for (const std::string& line : test.lines) {
      SCOPED_TRACE(std::string(test.what) + " destroys it on " + line);
      if (test.serve) server.emplace([serve = test.serve](Socket& socket) { serve(socket); });
      Open("127.0.0.1", test.serve ? server->Port() : notListening.local_endpoint().port());
      {
        const MutexLock held(lock);
        // Set only after Open, so the handler destroys this run's client and not one still being
        // built.
        doomedOn = line;
      }
      // The list grows over all runs, so a run has succeeded when it holds one more than before.
      const auto destroyed = std::ranges::count(events.All(), "destroyed");
      test.run(*this);
      ASSERT_TRUE(WaitUntil([&] { return std::ranges::count(events.All(), "destroyed") > destroyed; }));
    }
  }
}

TEST_F(TcpClient, ALogHandlerThatThrowsOnEveryLineLeavesEachFailureItsOwnCode) {
  struct Case {
    std::function<void(Socket&)> serve;
    const char* code;
  };
  // The three malformed lengths are 2147483647, -6 and -7, each little-endian. They must end in
  // the same code even though logging them throws.
  const std::vector<Case> cases{
      {[](Socket& socket) { socket.close(); }, "errorCode=NoData"},
      {[](Socket& socket) { Say(socket, "FFFFFF7F 0000"); }, "errorCode=ProtocolOption"},
      {[](Socket& socket) { Say(socket, "FAFFFFFF 0000"); }, "errorCode=ProtocolOption"},
      {[](Socket& socket) { Say(socket, "F9FFFFFF 8000"); }, "errorCode=ProtocolOption"},
  };
  QuarEngineLog::sLogHandler += [](const std::string&, QuarLogType) { throw FormatError("a log handler failed"); };
  std::size_t count = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.code);
    server.emplace([serve = test.serve](Socket& socket) { serve(socket); });
    Open("127.0.0.1", server->Port());
    const int before = CountLogged(test.code);
    client->Connect();
    // Every case adds exactly two events to the list, so only its last two entries belong to the
    // current case.
    count += 2;
    const std::vector<std::string> all = Events(count);
    ASSERT_THAT(std::vector(all.end() - 2, all.end()), ElementsAre("connected", "closed"));
    EXPECT_EQ(CountLogged(test.code), before + 1);
  }
}

TEST_F(TcpClient, ReceivingWaitsOnlyForTheBytesAndThenOncePerMessage) {
  constexpr int kMessages = 16;
  // With its header, a frame takes at least 257 receives of 4096 bytes, and its end does not fall
  // on a buffer's end.
  constexpr std::size_t kBody = (1 << 20) + 2;
  Bytes frame(frame::kHeaderSize + kBody, 'x');
  StoreLittle(frame.data(), static_cast<std::int32_t>(kBody));
  frame[4] = frame[5] = 0;
  std::atomic<pid_t> serverThread = 0;
  std::promise<void> go;
  Serve(
      [&](Socket& socket, int) {
        serverThread = gettid();
        // Holds the data back until the waits so far have been counted, so connecting is not part
        // of the result.
        go.get_future().wait();
        for (int i = 0; i < kMessages; ++i) asio::write(socket, asio::buffer(frame));
      },
      4096);
  std::atomic<int> received = 0;
  client->OnMsgParse = [&](MyTcpClient&, const Bytes& body) { received += body.size() == kBody ? 1 : 0; };
  client->Connect();
  ASSERT_TRUE(WaitUntil([&] { return client->Connected() && serverThread != 0; }));

  // Each receive takes 4 KiB, so a thread that woke for each would wait hundreds of times a message.
  const std::int64_t before = ContextSwitches({gettid(), serverThread}, /*waitsOnly=*/true);
  go.set_value();
  ASSERT_TRUE(WaitUntil([&] { return received == kMessages; }));
  const std::int64_t waits = ContextSwitches({gettid(), serverThread}, /*waitsOnly=*/true) - before;
  // That is 128 waits for 16 messages; one for each receive would be more than 4000.
  EXPECT_LE(waits, 8 * kMessages);
}

TEST_F(TcpClient, ASendWaitsForNoMessageThatIsStillBeingFramed) {
  Serve();
  TcpServer otherServer(example::Echo);
  auto other = std::make_unique<MyTcpClient>("127.0.0.1", otherServer.Port(), 1024);
  // Shared with the handlers, because `client` belongs to the fixture and outlives this test's
  // locals.
  const auto answered = std::make_shared<std::atomic<int>>(0);
  const auto count = [answered](MyTcpClient&, const Bytes& body) { *answered += AsText(body) == "hb" ? 1 : 0; };
  client->OnMsgParse = count;
  other->OnMsgParse = count;
  client->Connect();
  other->Connect();
  ASSERT_TRUE(WaitUntil([&] { return client->Connected() && other->Connected(); }));

  // A record whose writer takes as long as the test likes, as the writing and compressing of a large one would.
  struct Slow : BlobMessage {
    Slow() : BlobMessage(Bytes(1000, 'y')) {}
    // Called while Send builds the frame. It reports that framing has begun and then holds that
    // thread until the test sets `done`. A promise takes one value, so a Slow serves for a single
    // send.
    void GetData() override {
      writing.set_value();
      done.get_future().wait();
      BlobMessage::GetData();
    }
    std::promise<void> writing;
    std::promise<void> done;
  } slow;
  std::jthread framing([&] { client->Send(slow, true); });
  slow.writing.get_future().wait();
  // Sent from another thread, so that a Send that blocks fails the test instead of hanging it. The
  // second client shows that the wait is not shared between clients either.
  auto sends = std::async(std::launch::async, [&] {
    Send(*client, "hb");
    Send(*other, "hb");
  });
  const bool answeredWhileFraming = WaitUntil([&] { return *answered == 2; });
  // Set before the result is checked, so the framing thread and any blocked send can finish
  // whatever the outcome.
  slow.done.set_value();
  EXPECT_TRUE(answeredWhileFraming);
  sends.wait();
}

TEST_F(TcpClient, AnUnresolvedHostLeavesItUnusableButHarmless) {
  Serve();
  // A DNS name has at most 255 octets, so this one cannot resolve.
  Open(std::string(300, 'x'), server->Port());
  const std::size_t logged = Log().size();
  client->Connect();
  EXPECT_EQ(Log().size(), logged);
  // Even a valid address does not revive a client whose first one failed to resolve.
  client->ReConnect("127.0.0.1", server->Port());
  Send(*client, "no");
  client->CloseSocket(SocketError::NoData);
  EXPECT_FALSE(client->Connected());
  EXPECT_THAT(events.All(), IsEmpty());
  EXPECT_EQ(CountLogged("e [MyTcpClient]ParseAddress error"), 1);

  // No address parser reads "127.1", so it is looked up as a name, which the resolver answers without a hosts file.
  Open("127.1", server->Port());
  EXPECT_EQ(CountLogged("e [MyTcpClient]ParseAddress error"), 1);
  client->Connect();
  EXPECT_THAT(Events(1), ElementsAre("connected"));
}

}  // namespace
}  // namespace quar::test
