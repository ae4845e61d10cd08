-- Downloaded as "LuaScripts.bytes". It sends one message, and the game gives it the answer.
local GREETING, HERO = 0x0202, 0x7000000000000001

local message = LuaNetStructBase()
message.cmd = GREETING
message:ResetStream()
message:WriteInt64(HERO)
message:WriteStringEx("greetings from Lua")
message:Send()

function OnAnswer(body)
  local answer = LuaNetStructBase(body)
  LuaNetStructBase.LoadBytes(body, 2)
  assert(answer.cmd == GREETING and answer:ReadInt64() == HERO)
  return ('"%s" came back'):format(answer:ReadStringEx())
end
