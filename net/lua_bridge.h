#pragma once

#include "net/net_struct.h"

struct lua_State;

namespace quar {

/// Makes `LuaNetStructBase` and `stLuaMsgPack` globals of a Lua 5.4 state, with the members that they have in C++:
///
///     local message = LuaNetStructBase()
///     message.cmd = 0x1234
///     message:ResetStream()
///     message:WriteInt(7)
///     message:Send()
///
///     LuaNetStructBase.LoadBytes(body, 2)
///     print(message:ReadInt(), message.leftSize)
///
/// Texts are UTF-8 strings, bytes are raw strings, other arrays are tables, and 64-bit values keep all their bits. An
/// exception, or a number that does not fit its field, is a Lua error. Link the C++ build of Lua.
void OpenLuaBridge(lua_State* state);

/// For the game's own Lua functions: the message of either class at `index`, or else a Lua error.
NetStruct& CheckLuaMessage(lua_State* state, int index);

}  // namespace quar
