// A game's code module in miniature. When the scene "Main" begins, it writes where the log goes and ends the game.

#include "core/game_log.h"
#include "core/game_out_log_tool.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes.h"
#include "platform/system/code_runtime.h"

// A header for each package that the installed headers include: pugixml, Lua, zlib and GLM.
#include "core/quar_utility.h"
#include "net/lua_binding.h"
#include "net/zlip_tool.h"
#include "platform/engine/geometry.h"

/// The example's package puts one into the scene "Main".
class ExampleGame : public quar::Script {
  void OnBegin() override {
    // The boot gave the library's log writer a file; a module with singletons of its own would find one without.
    const auto& path = quar::GameOutLogTool::Instance().getOutLogPath();
    quar::GameLog::Log("[Game] began in " + quar::Scenes::Current() + ", logging to " + path.value_or("nothing"));
    quar::Engine::Quit();
  }
};

void QuarModuleInit() { quar::Scenes::RegisterComponent<ExampleGame>(); }
