// A small game that uses each of Quar's services once. It is a code module: the player downloads it inside
// "gcode.pak", calls `QuarModuleInit`, and then enters the scene "Main", which holds an `ExampleGame`.

#include <fmt/core.h>
#include <lua.hpp>

#include "assets/file_stream_manager.h"
#include "assets/game_config_data.h"
#include "assets/quar_vertex_helper.h"
#include "assets/thread_manager.h"
#include "core/game_log.h"
#include "core/locked_queue.h"
#include "core/msg_listener.h"
#include "launcher/launch_info.h"
#include "launcher/remote_config.h"
#include "map/map_load.h"
#include "map/path_finding_manager.h"
#include "map/path_utility.h"
#include "net/lua_bridge.h"
#include "net/lua_net_struct_base.h"
#include "net/my_tcp_client.h"
#include "net/record.h"
#include "platform/system/code_runtime.h"
#include "platform/system/file_system.h"
#include "text/string_helper.h"

namespace game {

using namespace quar;

/// A row of "heroes.cfg".
struct HeroConfig : ConfigBaseData {
  std::uint32_t id = 0;
  std::u16string name;
  float speed = 0;
  static constexpr std::tuple kProperties{&HeroConfig::id, &HeroConfig::name, &HeroConfig::speed};

  std::uint32_t dataKey() const override { return id; }
};

/// A message to the game server, which sends it back.
struct stChat : Message<stChat> {
  static constexpr std::uint16_t __value = 0x0101;
  std::uint8_t channel = 0;
  std::u16string text;
  static constexpr std::tuple kFields{&stChat::channel, CppStructString{&stChat::text, 64}};
};

constexpr std::uint16_t kNews = 1;  ///< On the message bus, with one text.

void Tell(const Value& news) { MsgNotifyManager::Instance().MsgNotify(kNews, {news}); }

void Check(bool right, const char* what) {
  if (!right) throw Error(std::string("wrong result: ") + what);
}

Routine Until(std::function<bool()> condition) {
  while (!condition()) co_await NextFrame();
}

/// The downloaded copy of a file if there is one, else the package's.
Bytes Load(const std::string& name) { return ReadFile(LaunchInfo::GetABPath(name)); }

void ReadTable() {
  GameConfigData<HeroConfig> heroes;
  heroes.SetRawData(Share(Load("heroes.cfg")), false, "heroes");
  const auto hero = heroes.GetData(7);
  Check(hero && hero->name == u"花木兰" && heroes.TotalCount() == 1, "table");
  Tell(StringHelper::Combine(u"table: hero 7 is ", hero->name, u", speed ", hero->speed));
}

Routine UnpackLevel() {
  const auto unpack = std::make_shared<ExtractThreadEvent>();
  const auto outcome = std::make_shared<LockedQueue<bool>>();
  unpack->args = {LaunchInfo::OutsideABPath(), "level.pak", LaunchInfo::OutsideGetPathSuffix("level")};
  unpack->finishCb = [outcome](bool success) { outcome->Push(success); };  // Runs on the worker.
  ThreadManager::Instance().AddThreadEvent(unpack);

  co_await Until([&] { return outcome->Size() > 0; });
  Check(outcome->TryPop() == true, "asset pack");
  Tell("assets: unpacked level.pak on a worker");
}

/// A worker parses an atlas; the main thread then makes its texture and answers whoever asked.
void HandAtlasToMainThread(const std::shared_ptr<PVR>& atlas, const std::shared_ptr<LoadPVRThreadEvent>& load,
                           const std::string& /*name*/) {
  load->doneCb = [atlas](ThreadEvent& done) {
    atlas->CreateTexture();
    dynamic_cast<LoadPVRThreadEvent&>(done).InvokeCallback(atlas);
  };
  ThreadManager::Instance().OnThreadEventDone(load);
}

Routine BuildMesh() {
  std::shared_ptr<PVR> atlas;
  ThreadManager::Instance().AddPVRLoad(LaunchInfo::OutsideGetPathSuffix("level/"), "ui", "ui", "icons.pvr",
                                       [&](const std::shared_ptr<PVR>& loaded, const Args&) { atlas = loaded; },
                                       LoadOptions::Default, {});
  co_await Until([&] { return atlas != nullptr; });

  QuarVertexHelper builder;
  const auto mesh = std::make_shared<Mesh>();
  Material material;
  builder.PushSprite({atlas->GetSpriteInfo("sword"), atlas->GetSpriteInfo("shield")});
  builder.FillMesh(mesh, material);
  builder.Dispose();
  Check(mesh->Vertices().size() == 8 && material.GetTexture("_MainTex") == atlas->pvrTexture, "mesh");
  Tell(fmt::format("mesh: 2 sprites of an atlas make {} triangles", mesh->Triangles().size() / 3));
}

std::shared_ptr<GameMapInfo> ReadMap(Bytes file) {
  MapLoad stream(file, 0, static_cast<int>(file.size()));
  auto map = std::make_shared<GameMapInfo>();
  Bytes flags;
  stream.ReadFloat(map->usWidth);
  stream.ReadFloat(map->usHeight);
  stream.ReadFloat(map->usWorldWidth);
  stream.ReadFloat(map->usWorldHeight);
  stream.ReadUserData(flags);
  for (const std::uint8_t flag : flags) map->grids.push_back({flag});
  map->InitBaseInfo();
  Check(std::ssize(map->grids) == std::int64_t{map->Columns()} * map->Rows(), "map stream");
  return map;
}

Routine FindPath() {
  const auto map = ReadMap(Load("level/town.map"));
  PathUtility::SetCurMapGridInfo(map);
  auto& finder = PathFindingManager::Instance();
  finder.Init(0, true);

  bool answered = false;
  const auto goal = std::make_shared<GridPos>(map->Columns() - 1, map->Rows() - 1);
  finder.StartPathFind(std::make_shared<GridPos>(0, 0), goal, Vector3(0), 0, [&] { answered = true; });
  co_await Until([&] { return answered; });

  const PathQueue& path = *finder.ResultPathQueue();
  Check(path.TryEndPop()->Equal(*goal), "path");
  Tell(fmt::format("path: {} cells", path.Count()));
  std::string picture;
  for (const MapGridInfo& cell : map->grids) picture += cell.Passes(Nav) ? '.' : '#';
  for (const GridRef& cell : path.Corners()) picture.at(static_cast<std::size_t>(cell->index)) = '*';
  const auto columns = static_cast<std::size_t>(map->Columns());
  for (std::size_t row = 0; row < picture.size(); row += columns) Tell("  " + picture.substr(row, columns));
}

/// The connection to the game server, with what it receives handed over to the main thread.
struct Connection {
  Connection() {
    client.OnMsgParse = [this](MyTcpClient&, const Bytes& body) { inbox.Push(body); };
    LuaNetStructBase::SetSendDelegate({&client, &MyTcpClient::Send});
    client.Connect();
  }
  ~Connection() { LuaNetStructBase::SetSendDelegate(nullptr); }

  Routine Receive(Bytes& body) {
    co_await Until([this] { return inbox.Size() > 0 || !client.Connected(); });
    body = inbox.TryPop().value_or(Bytes());
  }

  LockedQueue<Bytes> inbox;
  MyTcpClient client{RemoteConfig::GetUpdaterConfig("GameServer", "Host"),
                     Parse<int>(RemoteConfig::GetUpdaterConfig("GameServer", "Port")), 8192};
};

Routine Chat(Connection& server, bool compress) {
  stChat chat;
  chat.text = u"你好, server";
  server.client.Send(chat, compress);

  Bytes body;
  co_await server.Receive(body);
  Check(stChat::From(body).text == chat.text, "chat");
  Tell(StringHelper::Combine(u"net: \"", chat.text, u"\" came back ", compress ? u"compressed" : u"plain"));
}

Routine RunScript(Connection& server) {
  const std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), &lua_close);
  luaL_openlibs(lua.get());
  OpenLuaBridge(lua.get());
  const Bytes script = Load("LuaScripts.bytes");
  Check(luaL_dostring(lua.get(), std::string(AsText(script)).c_str()) == LUA_OK, "script");

  Bytes body;
  co_await server.Receive(body);
  lua_getglobal(lua.get(), "OnAnswer");
  lua_pushlstring(lua.get(), AsText(body).data(), body.size());
  Check(lua_pcall(lua.get(), 1, 1, 0) == LUA_OK && lua_isstring(lua.get(), -1), "script's answer");
  Tell(std::string("lua: ") + lua_tostring(lua.get(), -1));
}

Routine Play() {
  try {
    ReadTable();
    co_await UnpackLevel();
    co_await BuildMesh();
    co_await FindPath();

    Connection server;
    co_await Until([&] { return server.client.Connected(); });
    co_await Chat(server, false);
    co_await Chat(server, true);
    co_await RunScript(server);
    Tell("the end");
  } catch (...) {
    GameLog::LogError("[Game] " + CurrentError().Text());
  }
  Engine::Quit();
}

class ExampleGame : public ComponentMsgListener {
 public:
  ExampleGame() : ComponentMsgListener({kNews}) {}

  void OnMsgArrived(std::uint16_t /*type*/, Args& args) override {
    GameLog::Log("[Game] " + ToUtf8(args.at(0).ToString()));
  }

 protected:
  void OnBegin() override {
    QuarEngineLog::sLogHandler = [](const std::string& message, QuarLogType) { GameLog::Log(message); };
    ThreadManager::Instance().PVRLoadedDelegate = HandAtlasToMainThread;
    ThreadManager::Instance().Init(2);
    StartRoutine(Play());
  }

  // The threads' results reach the main thread only through these.
  void OnFrame() override {
    FileStreamManager::Instance().ProcessMsg();
    ThreadManager::Instance().ProcessMsg();
    PathFindingManager::Instance().OnUpdate();
  }
};

}  // namespace game

void QuarModuleInit() { quar::Scenes::RegisterComponent<game::ExampleGame>(); }
