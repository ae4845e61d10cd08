#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/base/errors.h"
#include "platform/base/type_name.h"
#include "platform/text/unicode.h"

// Just enough to show C++ functions and objects to Lua. It needs the C++ build of Lua, whose errors unwind our frames.
namespace quar::lua {

/// An object in Lua is a userdata that holds one of these.
template <class T>
using Box = std::shared_ptr<T>;

template <class T>
const char* NameOf() {
  static const std::string name = TypeName(typeid(T));
  return name.c_str();
}

/// A box for an object that Lua does not own.
template <class T>
Box<T> Borrow(T& object) {
  return Box<T>(Box<T>(), &object);
}

template <class T>
inline constexpr bool kIsVector = false;
template <class T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <class T>
void Push(lua_State* state, const Box<T>& object) {
  new (lua_newuserdatauv(state, sizeof(Box<T>), 0)) Box<T>(object);
  luaL_setmetatable(state, NameOf<T>());
}

/// Texts become UTF-8 strings, bytes raw strings and other arrays tables. A 64-bit integer keeps its bits.
template <class T>
void Push(lua_State* state, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    lua_pushboolean(state, value);
  } else if constexpr (std::is_integral_v<T>) {
    lua_pushinteger(state, static_cast<lua_Integer>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    lua_pushnumber(state, value);
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    Push(state, ToBytes(AsBytes(ToUtf8(value))));
  } else if constexpr (std::is_same_v<T, Bytes>) {
    lua_pushlstring(state, AsText(value).data(), value.size());
  } else {
    lua_createtable(state, static_cast<int>(value.size()), 0);
    for (lua_Integer index = 1; const typename T::value_type item : value) {
      Push(state, item);
      lua_rawseti(state, -2, index++);
    }
  }
}

/// The reverse of `Push`. Bytes may also come as a table, and nil is an empty table. An object comes by reference.
template <class T>
decltype(auto) Check(lua_State* state, int index) {
  if constexpr (std::is_same_v<T, bool>) {
    luaL_checktype(state, index, LUA_TBOOLEAN);
    return lua_toboolean(state, index) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    const lua_Integer number = luaL_checkinteger(state, index);
    luaL_argcheck(state, sizeof(T) == sizeof number || std::in_range<T>(number), index, "out of range");
    return static_cast<T>(number);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(luaL_checknumber(state, index));
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    std::size_t size = 0;
    const char* const text = luaL_checklstring(state, index, &size);
    return ToUtf16({text, size});
  } else if constexpr (kIsVector<T>) {
    T items;
    if (std::is_same_v<T, Bytes> && lua_type(state, index) == LUA_TSTRING) {
      const ByteView bytes = AsBytes({lua_tostring(state, index), static_cast<std::size_t>(lua_rawlen(state, index))});
      items.assign(bytes.begin(), bytes.end());
    } else if (!lua_isnoneornil(state, index)) {
      luaL_checktype(state, index, LUA_TTABLE);
      for (lua_Integer i = 1, count = luaL_len(state, index); i <= count; ++i, lua_pop(state, 1)) {
        lua_geti(state, index, i);
        items.push_back(Check<typename T::value_type>(state, lua_gettop(state)));
      }
    }
    return T(std::move(items));
  } else {
    const auto& box = *static_cast<Box<T>*>(luaL_checkudata(state, index, NameOf<T>()));
    luaL_argcheck(state, box != nullptr, index, "the object is gone");
    return static_cast<T&>(*box);
  }
}

/// Turns a C++ exception into a Lua error. Lua's own errors are not `std::exception`s and pass through.
int Protected(lua_State* state, auto body) {
  try {
    return body();
  } catch (const std::exception&) {
    return luaL_error(state, "%s", CurrentError().Text().c_str());
  }
}

template <class Result, class... Arguments>
int Call(lua_State* state, int first, Result (*function)(Arguments...)) {
  const auto call = [&]<int... kOffsets>(std::integer_sequence<int, kOffsets...>) {
    return function(Check<std::decay_t<Arguments>>(state, first + kOffsets)...);
  };
  constexpr std::make_integer_sequence<int, sizeof...(Arguments)> kAll;
  if constexpr (std::is_void_v<Result>) {
    call(kAll);
    return 0;
  } else {
    Push(state, call(kAll));
    return 1;
  }
}

/// A Lua function that calls `kFunction` with its arguments from the `kFirst`th on.
template <auto kFunction, int kFirst = 1>
int Function(lua_State* state) {
  return Protected(state, [state] { return Call(state, kFirst, +kFunction); });
}

/// What `object.name` and `object.name = value` do. The functions get the object, and a setter then the value.
struct Property {
  const char* name;
  lua_CFunction get;
  lua_CFunction set = nullptr;
};

struct Members {
  std::vector<luaL_Reg> functions;
  std::vector<Property> properties;
};

/// Fills in `__index` and `__newindex` of the metatable on top of the stack.
void SetMembers(lua_State* state, const Members& members);

template <class T>
void DefineObject(lua_State* state, const Members& members) {
  luaL_newmetatable(state, NameOf<T>());
  SetMembers(state, members);
  lua_pushcfunction(state, [](lua_State* collecting) {
    static_cast<Box<T>*>(luaL_checkudata(collecting, 1, NameOf<T>()))->reset();
    return 0;
  });
  lua_setfield(state, -2, "__gc");
  lua_pop(state, 1);
}

/// A global that has the static members, and makes an object when it is called.
void DefineClass(lua_State* state, const char* name, lua_CFunction construct, const Members& members);

}  // namespace quar::lua
