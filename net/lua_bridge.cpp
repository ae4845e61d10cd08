#include "net/lua_bridge.h"

#include "net/lua_binding.h"
#include "net/lua_msg_pack.h"
#include "net/lua_net_struct_base.h"

namespace quar {
namespace {

using lua::Function;
using Base = LuaNetStructBase;
using Payload = ZeroArrayStruct<std::uint8_t>;

template <class T, auto kField>
lua::Property Field(const char* name) {
  using Type = std::remove_reference_t<decltype(std::declval<T&>().*kField)>;
  return {name, Function<[](T& object) { return object.*kField; }>,
          Function<[](T& object, Type value) { object.*kField = std::move(value); }>};
}

template <auto* kVariable>
lua::Property Static(const char* name) {
  using Type = std::remove_pointer_t<decltype(kVariable)>;
  return {name, Function<[] { return *kVariable; }>, Function<[](Type value) { *kVariable = std::move(value); }, 2>};
}

template <auto* kObject>
lua::Property StaticObject(const char* name) {
  return {name, Function<[] { return lua::Borrow(*kObject); }>};
}

/// `Class()`, or `Class(bytes)` for a received body.
template <class T>
int Construct(lua_State* state) {
  if (lua_isnoneornil(state, 2)) return Function<[] { return std::make_shared<T>(); }>(state);
  return Function<[](const Bytes& body) { return std::make_shared<T>(body); }, 2>(state);
}

/// A Lua function as the sender. The state owns this, so the sender is gone once the state is closed.
struct ScriptSender {
  void Send(NetStruct& message, bool compress) const {
    lua_getfield(state, LUA_REGISTRYINDEX, kFunctionKey);
    lua::Push(state, lua::Borrow(dynamic_cast<Base&>(message)));
    auto& lent = *static_cast<lua::Box<Base>*>(lua_touserdata(state, -1));
    lua_pushvalue(state, -1);
    lua_insert(state, -3);  // Below the call, so that the box outlives it.
    lua_pushboolean(state, compress);
    const bool failed = lua_pcall(state, 2, 0, 0) != LUA_OK;
    lent.reset();
    const std::string error = failed && lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, failed ? 2 : 1);
    if (failed) throw InvalidOperationError("the script's sender failed: " + error);
  }

  static constexpr const char* kKey = "quar.sender";
  static constexpr const char* kFunctionKey = "quar.send";
  lua_State* state;  ///< The main thread, since a coroutine may be collected.
};

int SetSendDelegate(lua_State* state) {
  if (!lua_isnoneornil(state, 1)) luaL_checktype(state, 1, LUA_TFUNCTION);
  lua_settop(state, 1);
  lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  const auto sender = std::make_shared<ScriptSender>(ScriptSender{lua_tothread(state, -1)});
  Base::SetSendDelegate(lua_isnil(state, 1) ? nullptr : Base::NetMsgSend(sender, &ScriptSender::Send));

  lua::Push(state, sender);
  lua_setfield(state, LUA_REGISTRYINDEX, ScriptSender::kKey);
  lua_settop(state, 1);
  lua_setfield(state, LUA_REGISTRYINDEX, ScriptSender::kFunctionKey);
  return 0;
}

template <Number T>
constexpr lua_CFunction kWrite = Function<[](ByteArray& buffer, T value) { buffer.Write(value); }>;
template <Number T>
constexpr lua_CFunction kRead = Function<[](ByteArray& buffer) { return buffer.Read<T>(); }>;

/// Enough of a `ByteArray` to fill the scratch buffer and to look at the two streams.
void DefineByteArray(lua_State* state) {
  const lua::Members members = {
      {{"WriteByte", kWrite<std::uint8_t>},
       {"ReadByte", kRead<std::uint8_t>},
       {"WriteBoolean", kWrite<bool>},
       {"ReadBoolean", kRead<bool>},
       {"WriteShort", kWrite<std::int16_t>},
       {"ReadShort", kRead<std::int16_t>},
       {"WriteUShort", kWrite<std::uint16_t>},
       {"ReadUShort", kRead<std::uint16_t>},
       {"WriteInt", kWrite<std::int32_t>},
       {"ReadInt", kRead<std::int32_t>},
       {"WriteUInt", kWrite<std::uint32_t>},
       {"ReadUInt", kRead<std::uint32_t>},
       {"WriteInt64", kWrite<std::int64_t>},
       {"ReadInt64", kRead<std::int64_t>},
       {"WriteUInt64", kWrite<std::uint64_t>},
       {"ReadUInt64", kRead<std::uint64_t>},
       {"WriteFloat", kWrite<float>},
       {"ReadFloat", kRead<float>},
       {"WriteDouble", kWrite<double>},
       {"ReadDouble", kRead<double>},
       {"WriteBytes", Function<[](ByteArray& buffer, const Bytes& bytes) { buffer.WriteBytes(bytes); }>},
       {"GetAllBytes", Function<[](ByteArray& buffer) { return buffer.GetAllBytes(); }>}},
      {{"length", Function<[](ByteArray& buffer) { return buffer.length(); }>,
        Function<[](ByteArray& buffer, int length) { buffer.SetLength(length); }>},
       {"position", Function<[](ByteArray& buffer) { return buffer.position(); }>,
        Function<[](ByteArray& buffer, int position) { buffer.SetPosition(position); }>}}};
  lua::DefineObject<ByteArray>(state, members);
}

// The stream operations are static in C++, and scripts call them on a message.
#define METHOD(name) {#name, Function<Base::name, 2>}
#define STATIC(name) {#name, Function<Base::name>}

void DefineNetStructBase(lua_State* state) {
  const lua::Members members = {{METHOD(PackMsg),
                                 METHOD(ResetStream),
                                 METHOD(WriteByteArray),
                                 METHOD(WriteByte),
                                 METHOD(ReadByte),
                                 METHOD(WriteBytes),
                                 METHOD(ReadBytes),
                                 METHOD(WriteString),
                                 METHOD(ReadString),
                                 METHOD(WriteStringEx),
                                 METHOD(ReadStringEx),
                                 METHOD(WriteBoolean),
                                 METHOD(ReadBoolean),
                                 METHOD(WriteBooleans),
                                 METHOD(ReadBooleans),
                                 METHOD(WriteShort),
                                 METHOD(ReadShort),
                                 METHOD(WriteShorts),
                                 METHOD(ReadShorts),
                                 METHOD(WriteUShort),
                                 METHOD(ReadUShort),
                                 METHOD(WriteUShorts),
                                 METHOD(ReadUShorts),
                                 METHOD(WriteInt),
                                 METHOD(ReadInt),
                                 METHOD(WriteInts),
                                 METHOD(ReadInts),
                                 METHOD(WriteUInt),
                                 METHOD(ReadUInt),
                                 METHOD(WriteUInts),
                                 METHOD(ReadUInts),
                                 METHOD(WriteInt64),
                                 METHOD(ReadInt64),
                                 METHOD(WriteInt64s),
                                 METHOD(ReadInt64s),
                                 METHOD(WriteUInt64),
                                 METHOD(ReadUInt64),
                                 METHOD(WriteUInt64s),
                                 METHOD(ReadUInt64s),
                                 METHOD(WriteFloat),
                                 METHOD(ReadFloat),
                                 METHOD(WriteFloats),
                                 METHOD(ReadFloats),
                                 METHOD(WriteDouble),
                                 METHOD(ReadDouble),
                                 METHOD(WriteDoubles),
                                 METHOD(ReadDoubles),
                                 {"Send", Function<[](Base& message) { message.Send(); }>},
                                 {"GetData", Function<[](Base& message) { message.GetData(); }>}},
                                {Field<Base, &Base::cmd>("cmd"), {"leftSize", Function<Base::leftSize>}}};
  lua::DefineObject<Base>(state, members);

  // A table, unlike other bytes: a script makes this array in order to fill it.
  constexpr auto kNewBytes = [](int len) {
    const Bytes zeros = Base::NewBytes(len);
    return std::vector<int>(zeros.begin(), zeros.end());
  };
  const lua::Members statics = {
      {STATIC(LoadBytes),
       STATIC(NewChars),
       STATIC(NewBooleans),
       STATIC(NewShorts),
       STATIC(NewUShorts),
       STATIC(NewInts),
       STATIC(NewUInts),
       STATIC(NewInt64s),
       STATIC(NewUInt64s),
       STATIC(NewFloats),
       STATIC(NewDoubles),
       {"NewBytes", Function<kNewBytes>},
       {"SetSendDelegate", SetSendDelegate}},
      {StaticObject<&Base::writeStream>("writeStream"), StaticObject<&Base::readStream>("readStream"),
       StaticObject<&Base::sSharedBytes>("sSharedBytes")}};
  lua::DefineClass(state, "LuaNetStructBase", Construct<Base>, statics);
}

#undef METHOD
#undef STATIC

/// The payload shares its pack's lifetime.
int PayloadOf(lua_State* state) {
  Payload& payload = lua::Check<stLuaMsgPack>(state, 1).data;
  lua::Push(state, lua::Box<Payload>(*static_cast<lua::Box<stLuaMsgPack>*>(lua_touserdata(state, 1)), &payload));
  return 1;
}

void DefineMsgPack(lua_State* state) {
  using Pack = stLuaMsgPack;
  lua::DefineObject<Payload>(
      state, {{}, {Field<Payload, &Payload::count>("count"), Field<Payload, &Payload::items>("items")}});

  const lua::Members members = {
      {{"ParseMsg", Function<[](Pack& pack, const Bytes& bytes) { pack.ParseMsg(bytes); }>},
       {"GetData", Function<[](Pack& pack) { pack.GetData(); }>}},
      {Field<Pack, &Pack::cmd>("cmd"), Field<Pack, &Pack::flag>("flag"), {"data", PayloadOf}}};
  lua::DefineObject<Pack>(state, members);

  const lua::Members statics = {{},
                                {Static<&Pack::encStart>("encStart"),
                                 Static<&Pack::encEnd>("encEnd"),
                                 Static<&Pack::encKey>("encKey"),
                                 Static<&Pack::sMsgBytes>("sMsgBytes"),
                                 Static<&Pack::sMsgLength>("sMsgLength"),
                                 StaticObject<&Pack::sMsgPackParser>("sMsgPackParser"),
                                 {"__value", Function<[] { return Pack::__value; }>}}};
  lua::DefineClass(state, "stLuaMsgPack", Construct<Pack>, statics);
}

}  // namespace

void OpenLuaBridge(lua_State* state) {
  lua::DefineObject<ScriptSender>(state, {});
  DefineByteArray(state);
  DefineNetStructBase(state);
  DefineMsgPack(state);
}

NetStruct& CheckLuaMessage(lua_State* state, int index) {
  if (luaL_testudata(state, index, lua::NameOf<stLuaMsgPack>()) != nullptr)
    return lua::Check<stLuaMsgPack>(state, index);
  return lua::Check<Base>(state, index);
}

}  // namespace quar
