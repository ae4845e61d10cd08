#include "net/lua_binding.h"

namespace quar::lua {
namespace {

/// Its upvalues are the table of functions and the table of getters.
int Index(lua_State* state) {
  lua_pushvalue(state, 2);
  if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pushvalue(state, 2);
  if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TNIL) return 1;
  lua_pushvalue(state, 1);
  lua_call(state, 1, 1);
  return 1;
}

/// Its upvalue is the table of setters.
int NewIndex(lua_State* state) {
  lua_pushvalue(state, 2);
  if (lua_rawget(state, lua_upvalueindex(1)) == LUA_TNIL) {
    return luaL_error(state, "'%s' cannot be set", luaL_tolstring(state, 2, nullptr));
  }
  lua_pushvalue(state, 1);
  lua_pushvalue(state, 3);
  lua_call(state, 2, 0);
  return 0;
}

template <class Entry>
void PushTable(lua_State* state, const std::vector<Entry>& entries, lua_CFunction Entry::* function) {
  lua_newtable(state);
  for (const Entry& entry : entries) {
    if (entry.*function == nullptr) continue;
    lua_pushcfunction(state, entry.*function);
    lua_setfield(state, -2, entry.name);
  }
}

}  // namespace

void SetMembers(lua_State* state, const Members& members) {
  PushTable(state, members.functions, &luaL_Reg::func);
  PushTable(state, members.properties, &Property::get);
  lua_pushcclosure(state, Index, 2);
  lua_setfield(state, -2, "__index");
  PushTable(state, members.properties, &Property::set);
  lua_pushcclosure(state, NewIndex, 1);
  lua_setfield(state, -2, "__newindex");
}

void DefineClass(lua_State* state, const char* name, lua_CFunction construct, const Members& members) {
  lua_newtable(state);
  lua_newtable(state);
  SetMembers(state, members);
  lua_pushcfunction(state, construct);
  lua_setfield(state, -2, "__call");
  lua_setmetatable(state, -2);
  lua_setglobal(state, name);
}

}  // namespace quar::lua
