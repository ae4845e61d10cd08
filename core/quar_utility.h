#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/value.h"

namespace quar {

/// Small functions for game code. Nothing here logs: errors reach the caller. Only the two operations on the script
/// key share state; the rest may be used by any thread.
class QuarUtility {
 public:
  // Text to number. Empty text gives the default, or 0; bad text is a `FormatError` or an `OverflowError`.
  static int ToInt32(std::u16string_view str, int defaultvalue);
  /// 0 for a text that begins with "-".
  static std::uint32_t ToUInt32(std::u16string_view str);
  /// 0 for a text that begins with "-".
  static std::uint16_t ToUShort(std::u16string_view str);
  static std::int64_t ToInt64(std::u16string_view str);
  static std::uint64_t ToUInt64(std::u16string_view str);
  static std::uint8_t ToByte(std::u16string_view str);
  static std::int16_t ToShort(std::u16string_view str);
  static float ToSingle(std::u16string_view str, float value);
  /// True only for "1" and "TRUE".
  static bool ToBoolean(std::u16string_view str) { return str == u"1" || str == u"TRUE"; }

  // XML attributes. One that is absent or empty gives the default, or 0.
  static std::optional<std::u16string> ReadXMLStringValue(pugi::xml_node node, const std::string& attName);
  /// True only for "1".
  static bool ReadXMLBoolValue(pugi::xml_node node, const std::string& attName);
  static std::uint32_t ReadXMLUintValue(pugi::xml_node node, const std::string& attName);
  static int ReadXMLIntValue(pugi::xml_node node, const std::string& attName);
  /// `formbase` is 2, 8, 10 or 16. Outside base 10 the digits are the bit pattern, so "ffffffff" is -1.
  static int XmlNodeToInt32(pugi::xml_node node, const std::string& attribue, int defaultret, int formbase);
  static std::uint32_t XmlNodeToUInt32(pugi::xml_node node, const std::string& attribue, std::uint32_t defaultret,
                                       int formbase);
  /// Whether the number is above 0.
  static bool XmlNodeToBool(pugi::xml_node node, const std::string& attribue, int defaultret, int formbase);
  static std::u16string XmlNodeToString(pugi::xml_node node, const std::string& attribue);
  /// Here an empty attribute is a `FormatError`.
  static float XmlNodeToFloat(pugi::xml_node node, const std::string& attribue, float fDefault);

  /// 32 lower-case digits. A text is hashed as GB2312.
  static std::u16string GetMD5Hash(std::u16string_view str);
  static std::u16string GetMD5Hash(ByteView bytes);
  /// The digest of `pwbytes` followed by the digest of `passwd`.
  static Md5Digest GetPasswordMD5Hash(std::u16string_view passwd, ByteView pwbytes);
  static void SetEncodeKey(std::int64_t onlyId, int level);
  /// The check value that the server expects with a script message. Without a key it is an `InvalidOperationError`.
  static std::u16string EncodeScriptMsg(std::u16string_view msg);
  /// A hash that is the same on every device, in decimal.
  static std::u16string GetHashCode(std::u16string_view str);

  /// Appends the byte's value in decimal.
  static void AppendChar(std::u16string& sb, std::uint8_t sub) { sb += TextOf(sub); }
  /// 258 gives "2_1_0_0_0_0_0_0".
  static std::u16string ReadLongToStr(std::int64_t value);
  /// The lower half in hexadecimal, then "_" and the upper half unless that is 0.
  static std::u16string ReadLongToStr2(std::int64_t value);
  static std::u16string Int64ToString(std::int64_t value) { return TextOf(value); }
  static std::int64_t ToInt64(int value) { return value; }
  static int ToInt(std::int64_t value) { return static_cast<int>(value); }

  static bool IsNullOrEmpty(std::u16string_view str) { return str.empty(); }
  static bool IsNotNullAndEmpty(std::u16string_view value, bool bDefault = false) { return !value.empty() || bDefault; }
  /// Fills "{0}" placeholders; "{{" and "}}" are braces. Any other brace is a `FormatError`.
  static std::u16string FormatString(std::u16string_view format, const Args& args);
  /// `split` is a regular expression.
  static std::vector<std::u16string> Split(std::u16string_view str, std::u16string_view split);
  /// The character at `index`, or "0" beyond the end.
  static std::u16string GetStringValue(std::u16string_view str, int index);
  static bool StartsWith(std::u16string_view str, std::optional<std::u16string_view> strcheck);
  static bool EndsWith(std::u16string_view str, std::u16string_view strcheck) { return str.ends_with(strcheck); }
  /// Whether an element is equal to `item` as the invariant culture compares texts: case and accents count, but
  /// canonically equivalent forms, such as "é" as one character and as "e" with a combining accent, are equal.
  static bool Contains(std::span<const std::u16string> array, std::u16string_view item);
  static void ToLower(std::u16string& str);

  /// UTF-8. `size` is cut to the length of the whole array, not to what follows `offset`.
  static std::u16string GetFixedSizeString(ByteView bytes, int offset, int size);
  /// UTF-16LE.
  static std::u16string ToUnicode(ByteView bytes) { return FromUtf16Bytes(bytes); }
  static Bytes RemoveUTF8Bom(Bytes bytes);
  static std::u16string ToUTF8(ByteView bytes) { return ToUtf16(AsText(WithoutUtf8Bom(bytes))); }
  static std::u16string RemoveBomHead(std::u16string_view str) { return ToUTF8(AsBytes(ToUtf8(str))); }
  static void WriteBytes(MutableByteView bytes, ByteView source, int index);

  template <class T>
  static void Add(std::vector<T>& list, std::type_identity_t<std::vector<T>> args) {
    list.insert(list.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  }

  /// Creates everything before the last "/", or the whole path when it has none.
  static void CreateNeedPathDir(const std::string& path);

  // Seconds since 1970-01-01 00:00 UTC.
  static double TimeStamp();
  static std::int64_t GetTimestamp();
  /// With the local offset of 1970, whatever the date. Outside the years 1 to 9999 it is an `OutOfRangeError`.
  static LocalTime GetDateTimeBySeconds(double seconds);
  /// `format` is that of `FormatTime`.
  static std::u16string GetTimeFormat(std::uint32_t banendtime, std::u16string_view format);

  // Cells of a grid, where a diagonal step counts as one.
  static int GetDistance(int sx, int sy, int dx, int dy);
  static bool IsInRange(int sx, int sy, int cx, int cy, int range);
  /// Whether the cells share a row, a column or a diagonal.
  static bool IsOnSameLine(int sx, int sy, int dx, int dy);

  // The server's HTML-like markup, turned into the engine's rich text. Server texts write "/n", not a backslash.
  /// Font tags become colour tags with double quotes. The size and every space are dropped.
  static std::u16string FormatXMLString(std::u16string_view targetstr);
  /// Font tags become colour tags, links and underlines end a colour, and "<br>" becomes a line break.
  static std::u16string ParseXMLString(std::u16string_view targetstr);
  static std::u16string ParseMarqueeMsg(std::u16string_view targetStr) { return ParseXMLString(targetStr); }
  /// Font tags become properly nested colour and size tags. The flag has no effect.
  static std::u16string ReplaceHtmlTags(std::u16string_view msg, bool bNoBreakingSpace);
  /// Spaces become no-break spaces.
  static std::u16string ReplaceSpace(std::u16string_view text);

  /// From 10000 on in units of 万, rounded up.
  static std::u16string NumtoTenTh(float num);
  /// Empty above 10.
  static std::u16string ChangeNumberToChinese(std::uint32_t num);
  /// From 10000 on in units of 万, cut to `precise` decimals, three at most.
  static std::u16string FormatCountByTenThousand(std::uint32_t count, int precise);
};

}  // namespace quar
