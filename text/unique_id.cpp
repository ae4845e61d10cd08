#include "text/unique_id.h"

#include "core/game_log.h"
#include "platform/engine/value.h"

namespace quar {

std::u16string UniqueID::ToString(std::uint64_t data) {
  return TextOf(data >> mBlankSize) + u'-' + TextOf(data & mBlank);
}

std::uint64_t UniqueID::FromString(std::u16string_view val) {
  const std::size_t dash = val.find(u'-');
  if (dash == std::u16string_view::npos) return 0;
  try {
    const auto ident = Parse<std::uint32_t>(val.substr(0, dash));
    return ToULong(ident, Parse<std::uint32_t>(val.substr(dash + 1)));
  } catch (const Error&) {
    GameLog::LogError("[UniqueID]FromString error,val=" + ToUtf8(val) + ",exception=" + CurrentError().Text());
    return 0;
  }
}

}  // namespace quar
