#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace quar {

/// Digests as the game server spells them: 32 lower-case hexadecimal digits.
struct MD5PWD {
  /// Of the text's UTF-16LE bytes.
  static std::u16string getMd5Hash(std::u16string_view input);
  static std::u16string getByteMd5Hash(ByteView input);

  /// A last odd digit is ignored. Any other character is a `FormatError`.
  static Bytes ConvertHexToBytes(std::u16string_view value);
};

}  // namespace quar
