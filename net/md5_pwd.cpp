/*
 * Turns text or bytes into an MD5 string, and hexadecimal text back into the bytes it spells.
 */
#include "net/md5_pwd.h"

#include "platform/system/digest.h"
#include "platform/text/number_text.h"

namespace quar {

std::u16string MD5PWD::getMd5Hash(std::u16string_view input) { return getByteMd5Hash(AsUtf16Bytes(input)); }
std::u16string MD5PWD::getByteMd5Hash(ByteView input) { return ToUtf16(Md5Hex(input)); }

Bytes MD5PWD::ConvertHexToBytes(std::u16string_view value) {
  const auto digit = [value](std::size_t at) { return Parse<std::uint8_t>(value.substr(at, 1), 16); };
  Bytes bytes(value.size() / 2);
  // The digit at the even place is the upper half: "1f" gives 1 << 4 | 15 = 31.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
  return bytes;
}

}  // namespace quar
