#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/optional_text.h"
#include "platform/base/bytes.h"
#include "platform/engine/value.h"
#include "platform/system/clock.h"
#include "platform/system/digest.h"

namespace quar {

/// Small functions for game code. Nothing here logs: errors reach the caller. Only the two operations on the script
/// key share state; the rest may be used by any thread.
class QuarUtility {
 public:
  // A text passed as a null pointer is a missing one: it gives the default where one is named, and is a
  // `MissingArgumentError` elsewhere.

  // Text to number. Empty text gives the default, or 0; bad text is a `FormatError` or an `OverflowError`.
  static int ToInt32(OptionalTextView str, int defaultvalue);
  /// 0 for a text that begins with "-".
  static std::uint32_t ToUInt32(OptionalTextView str);
  /// 0 for a text that begins with "-".
  static std::uint16_t ToUShort(OptionalTextView str);
  static std::int64_t ToInt64(OptionalTextView str);
  static std::uint64_t ToUInt64(OptionalTextView str);
  static std::uint8_t ToByte(OptionalTextView str);
  static std::int16_t ToShort(OptionalTextView str);
  static float ToSingle(OptionalTextView str, float value);
  /// True only for "1" and "TRUE".
  static bool ToBoolean(OptionalTextView str) { return str == u"1" || str == u"TRUE"; }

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
  static std::u16string GetMD5Hash(RequiredTextView str);
  static std::u16string GetMD5Hash(ByteView bytes);
  /// The digest of `pwbytes` followed by the digest of `passwd`.
  static Md5Digest GetPasswordMD5Hash(RequiredTextView passwd, ByteView pwbytes);
  static void SetEncodeKey(std::int64_t onlyId, int level);
  /// The check value that the server expects with a script message. Without a key it is an `InvalidOperationError`.
  static std::u16string EncodeScriptMsg(RequiredTextView msg);
  /// A hash that is the same on every device, in decimal.
  static std::u16string GetHashCode(RequiredTextView str);

  /// Appends the byte's value in decimal.
  static void AppendChar(std::u16string& sb, std::uint8_t sub) { sb += TextOf(sub); }
  /// 258 gives "2_1_0_0_0_0_0_0".
  static std::u16string ReadLongToStr(std::int64_t value);
  /// The lower half in hexadecimal, then "_" and the upper half unless that is 0.
  static std::u16string ReadLongToStr2(std::int64_t value);
  static std::u16string Int64ToString(std::int64_t value) { return TextOf(value); }
  static std::int64_t ToInt64(int value) { return value; }
  static int ToInt(std::int64_t value) { return static_cast<int>(value); }

  static bool IsNullOrEmpty(OptionalTextView str) { return str.value_or(u"").empty(); }
  static bool IsNotNullAndEmpty(OptionalTextView value, bool bDefault = false) {
    return !value.value_or(u"").empty() || bDefault;
  }
  /// Fills "{0}" placeholders; "{{" and "}}" are braces. Any other brace is a `FormatError`.
  static std::u16string FormatString(RequiredTextView format, const Args& args);
  /// `split` is a regular expression.
  static std::vector<std::u16string> Split(RequiredTextView str, RequiredTextView split);
  /// The character at `index`, or "0" beyond the end.
  static std::u16string GetStringValue(OptionalTextView str, int index);
  static bool StartsWith(RequiredTextView str, OptionalTextView strcheck);
  static bool EndsWith(RequiredTextView str, RequiredTextView strcheck) { return str.ends_with(strcheck); }
  /// Whether an element is equal to `item` as the invariant culture compares texts: case and accents count, but
  /// canonically equivalent forms, such as "é" as one character and as "e" with a combining accent, are equal.
  static bool Contains(std::span<const std::u16string> array, OptionalTextView item);
  static void ToLower(std::u16string& str);

  /// UTF-8. `size` is cut to the length of the whole array, not to what follows `offset`.
  static std::u16string GetFixedSizeString(ByteView bytes, int offset, int size);
  /// UTF-16LE.
  static std::u16string ToUnicode(ByteView bytes) { return FromUtf16Bytes(bytes); }
  static Bytes RemoveUTF8Bom(Bytes bytes);
  static std::u16string ToUTF8(ByteView bytes) { return ToUtf16(AsText(WithoutUtf8Bom(bytes))); }
  static std::u16string RemoveBomHead(RequiredTextView str) { return ToUTF8(AsBytes(ToUtf8(str))); }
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
  static std::u16string GetTimeFormat(std::uint32_t banendtime, OptionalTextView format);

  // Cells of a grid, where a diagonal step counts as one.
  static int GetDistance(int sx, int sy, int dx, int dy);
  static bool IsInRange(int sx, int sy, int cx, int cy, int range);
  /// Whether the cells share a row, a column or a diagonal.
  static bool IsOnSameLine(int sx, int sy, int dx, int dy);

  // The server's HTML-like markup, turned into the engine's rich text. Server texts write "/n", not a backslash.
  /// Font tags become colour tags with double quotes. The size and every space are dropped.
  static std::u16string FormatXMLString(RequiredTextView targetstr);
  /// Font tags become colour tags, links and underlines end a colour, and "<br>" becomes a line break.
  static std::u16string ParseXMLString(RequiredTextView targetstr);
  static std::u16string ParseMarqueeMsg(RequiredTextView targetStr) { return ParseXMLString(targetStr); }
  /// Font tags become properly nested colour and size tags. The flag has no effect.
  static std::u16string ReplaceHtmlTags(RequiredTextView msg, bool bNoBreakingSpace);
  /// Spaces become no-break spaces.
  static std::u16string ReplaceSpace(RequiredTextView text);

  /// From 10000 on in units of 万, rounded up.
  static std::u16string NumtoTenTh(float num);
  /// Empty above 10.
  static std::u16string ChangeNumberToChinese(std::uint32_t num);
  /// From 10000 on in units of 万, cut to `precise` decimals, three at most.
  static std::u16string FormatCountByTenThousand(std::uint32_t count, int precise);
};

}  // namespace quar
