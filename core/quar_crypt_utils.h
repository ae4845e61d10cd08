#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace quar {

/// Scrambles bytes with a fixed substitution table, behind a head that marks them as scrambled. It hides them from a
/// casual look and no more. Any thread may use it.
class QuarCryptUtils {
 public:
  static constexpr std::string_view FLAG_NAME = "QuarCryptKey";

  static Bytes Encode(ByteView bytes);
  static bool IsEncrypted(ByteView bytes);
  /// Bytes without the head come back as they are.
  static Bytes Decode(Bytes bytes);

  /// The scrambled UTF-8 of the text, in Base64.
  static std::u16string EncodeString(std::u16string_view str);
  /// Also takes the URL-safe alphabet. What is not Base64 is a `FormatError`.
  static std::u16string DecodeString(std::u16string_view str);

  /// The table is fixed, so this does nothing.
  static void SetKeyTable(std::u16string_view /*keystr*/) {}
};

}  // namespace quar
