#include <lua.hpp>

#include "example/servers/tcp_server.h"
#include "net/lua_bridge.h"
#include "net/lua_msg_pack.h"
#include "net/lua_net_struct_base.h"
#include "net/my_tcp_client.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

Collected<Bytes> s_frames;

struct Lua : EngineTest {
  Lua() {
    luaL_openlibs(state.get());
    OpenLuaBridge(state.get());
    lua_register(state.get(), "frame", [](lua_State* script) {
      s_frames.Add(ToBytes(CheckLuaMessage(script, 1).GetSendData(false)));
      return 0;
    });
  }

  /// The script's error; empty when it ran to its end.
  std::string Run(const std::string& script, ByteView body = {}) const {
    lua_pushlstring(state.get(), AsText(body).data(), body.size());
    lua_setglobal(state.get(), "body");
    return luaL_dostring(state.get(), script.c_str()) == LUA_OK ? "" : lua_tostring(state.get(), -1);
  }

  std::unique_ptr<lua_State, decltype(&lua_close)> state{luaL_newstate(), &lua_close};
};

TEST_F(Lua, AScriptSendsAMessageAndReadsTheAnswer) {
  const example::TcpServer server(example::Echo);
  Collected<Bytes> answers;
  MyTcpClient client("127.0.0.1", server.Port(), 64);
  client.OnMsgParse = [&](MyTcpClient&, const Bytes& body) { answers.Add(body); };
  client.Connect();
  ASSERT_TRUE(WaitUntil([&] { return client.Connected(); }));
  LuaNetStructBase::SetSendDelegate({&client, &MyTcpClient::Send});

  ASSERT_EQ(Run(R"(
    samples = {{"Boolean", true}, {"Short", -2}, {"UShort", 65535}, {"Int", -3}, {"UInt", 0xFFFFFFFF},
               {"Int64", math.mininteger + 1}, {"UInt64", 0xFEDCBA9876543211}, {"Float", 1.5}, {"Double", 0.1}}
    local message = LuaNetStructBase()
    message.cmd = 0x1234
    message:ResetStream()
    for _, sample in ipairs(samples) do
      message["Write" .. sample[1]](message, sample[2])
      local array = LuaNetStructBase["New" .. sample[1] .. "s"](2)
      array[2] = sample[2]
      message["Write" .. sample[1] .. "s"](message, array)
    end
    message:WriteInts(nil)
    message:WriteString("中", 6)
    message:WriteStringEx("a😀")
    message:WriteBytes("\0\255")
    message:Send())"),
            "");
  ASSERT_TRUE(answers.WaitFor(1));
  EXPECT_EQ(Run(R"(
    local message = LuaNetStructBase(body)
    assert(message.cmd == 0x1234)
    LuaNetStructBase.LoadBytes(body, 2)
    for _, sample in ipairs(samples) do
      assert(message["Read" .. sample[1]](message) == sample[2], sample[1])
      assert(message["Read" .. sample[1] .. "s"](message, 2)[2] == sample[2], sample[1])
    end
    assert(message:ReadString(6) == "中" and message:ReadStringEx() == "a😀" and message.leftSize == 2)
    assert(message:ReadBytes(3) == "\0\255\0" and message:ReadInt() == 0))",
                answers.All()[0]),
            "");
}

TEST_F(Lua, TheStreamStaysUntilItIsReset) {
  ASSERT_EQ(Run(R"(
    local message = LuaNetStructBase()
    message:Send()
    LuaNetStructBase.SetSendDelegate(function(sent, compress) kept = sent; assert(compress); frame(sent) end)
    message.cmd = 0x1234
    message:WriteInt(7)
    message:Send()
    LuaNetStructBase.sSharedBytes:WriteShort(-1)
    message:WriteByteArray(LuaNetStructBase.sSharedBytes)
    message:WriteBytes(LuaNetStructBase.NewBytes(1))
    coroutine.wrap(function() message:Send() end)())"),
            "");
  EXPECT_THAT(s_frames.All(),
              ElementsAre(Hex("0A000000 0000 3412 07000000 00000000"), Hex("0A000000 0000 3412 07000000 FFFF 00 00")));
  EXPECT_THAT(Run("return kept.cmd"), HasSubstr("the object is gone"));

  state.reset();
  LuaNetStructBase().Send();
  EXPECT_EQ(s_frames.Size(), 2U) << "the script's sender went with its state";
}

TEST_F(Lua, ErrorsArriveAsLuaErrors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"m:WriteString('long', 2)", "ArgumentError"},
      {"m:ReadInts(-1)", "OutOfRangeError"},
      {"m:ReadDoubles(0x7FFFFFFF)", "OutOfRangeError"},
      {"m:ReadBytes(0x7FFFFFFF)", "OutOfRangeError"},
      {"LuaNetStructBase('x')", "OutOfRangeError"},
      {"m:WriteByte(256)", "out of range"},
      {"m:WriteShorts({1, 'x'})", "number expected"},
      {"m.leftSize = 1", "cannot be set"},
      {"m.Send(stLuaMsgPack())", "LuaNetStructBase expected"},
      {"LuaNetStructBase.SetSendDelegate(function() error('offline') end) m:Send()", "offline"}};
  for (const auto& [script, error] : cases)
    EXPECT_THAT(Run(std::string("m = LuaNetStructBase() ") + script), HasSubstr(error));
}

TEST_F(Lua, APackIsSentAsItIsAndThenScrambledWithinItsPayload) {
  ASSERT_EQ(Run(R"(
    local pack = stLuaMsgPack()
    pack.flag = 1
    pack.data.items, pack.data.count = "\1\2\3\4", 3
    frame(pack)
    assert(stLuaMsgPack.encKey == 0x7E)
    stLuaMsgPack.encStart, stLuaMsgPack.encEnd = -5, 272
    frame(pack)
    local data = pack.data
    pack = nil
    collectgarbage()
    assert(stLuaMsgPack.encKey == 16 and data.items == "\17\18\19\4"))"),
            "");
  EXPECT_THAT(s_frames.All(), ElementsAre(Hex("12000000 0000 060A 01 0000 0000 03000000 010203 00000000"),
                                          Hex("12000000 0000 060A 01 FBFF 1001 03000000 010203 00000000")));
}

TEST_F(Lua, AReceivedPackLandsInTheSharedArray) {
  Bytes body = Hex("060A 02 FDFF 0100 DC050000");
  body.resize(11 + 1500, 'x');
  EXPECT_EQ(Run(R"(
    local pack = stLuaMsgPack.sMsgPackParser
    pack:ParseMsg(body)
    assert(pack.flag == 2 and pack.data.count == 1500 and stLuaMsgPack.encStart == -3 and stLuaMsgPack.encKey == 254)
    assert(#stLuaMsgPack.sMsgBytes == 2048 and stLuaMsgPack.sMsgBytes:byte(1500) == 120))",
                body),
            "");

  for (const int count : {1501, -1, 0x7FFFFFFF}) {
    StoreLittle(&body[7], count);
    EXPECT_THROW(stLuaMsgPack{body}, OutOfRangeError);
  }
  EXPECT_EQ(stLuaMsgPack::sMsgLength, 1500);
}

}  // namespace
}  // namespace quar::test
