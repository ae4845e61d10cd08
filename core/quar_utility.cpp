/*
 * Converts between text, numbers, XML attributes, bytes and times, and computes digests, hashes
 * and grid distances for game code. Integer parsing funnels through two templates, one for text
 * arguments and one for XML attributes, which deal with empty input before they parse. Text
 * digests are taken over GB2312 bytes, and the password digest also yields the script check value,
 * for which `SetEncodeKey` must have run first.
 */
#include "core/quar_utility.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include <fmt/format.h>
#include <unicode/coll.h>

#include "core/gb2312.h"
#include "platform/base/process_wide.h"
#include "platform/system/file_system.h"
#include "platform/text/regex.h"

namespace quar {
namespace {

// No lock guards this key, so setting it must not overlap with its use on another thread.
std::optional<std::array<std::uint8_t, 4>> encodekey;

Bytes Gb2312Bytes(std::u16string_view text) { return ProcessWide<GB2312, QuarUtility>().GetBytes(text); }

/// Also the default for a missing text.
template <class T>
T ParseUnlessEmpty(OptionalTextView text, T defaultValue = 0) {
  // A missing text counts as empty here, so `*text` is reached only when there is one.
  return text.value_or(u"").empty() ? defaultValue : Parse<T>(*text);
}

template <class T>
T ParseAttribute(pugi::xml_node node, const std::string& name, T defaultValue, int base) {
  std::string_view text = node.attribute(name.c_str()).value();
  if (text.empty()) return defaultValue;
  if (base == 10) return Parse<T>(text);
  if (base != 2 && base != 8 && base != 16) throw ArgumentError("the base must be 2, 8, 10 or 16");
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  // Parsing as unsigned admits all 32 bits: "80000000" in base 16 is read as 2147483648, and the
  // cast to `int` makes it -2147483648.
  return static_cast<T>(Parse<std::uint32_t>(text, base));
}

// Widens before it subtracts: the gap between -2147483648 and 2147483647 is 4294967295, which an
// `int` cannot hold.
std::int64_t Gap(int a, int b) { return std::abs(std::int64_t{a} - b); }

}  // namespace

int QuarUtility::ToInt32(OptionalTextView str, int defaultvalue) { return ParseUnlessEmpty(str, defaultvalue); }

std::uint32_t QuarUtility::ToUInt32(OptionalTextView str) {
  // The sign is tested before any parsing, so "-abc" gives 0 too rather than a `FormatError`.
  return str.value_or(u"").starts_with(u'-') ? 0 : ParseUnlessEmpty<std::uint32_t>(str);
}

std::uint16_t QuarUtility::ToUShort(OptionalTextView str) {
  return str.value_or(u"").starts_with(u'-') ? 0 : ParseUnlessEmpty<std::uint16_t>(str);
}

std::int64_t QuarUtility::ToInt64(OptionalTextView str) { return ParseUnlessEmpty<std::int64_t>(str); }
std::uint64_t QuarUtility::ToUInt64(OptionalTextView str) { return ParseUnlessEmpty<std::uint64_t>(str); }
std::uint8_t QuarUtility::ToByte(OptionalTextView str) { return ParseUnlessEmpty<std::uint8_t>(str); }
std::int16_t QuarUtility::ToShort(OptionalTextView str) { return ParseUnlessEmpty<std::int16_t>(str); }
float QuarUtility::ToSingle(OptionalTextView str, float value) { return ParseUnlessEmpty(str, value); }

std::optional<std::u16string> QuarUtility::ReadXMLStringValue(pugi::xml_node node, const std::string& attName) {
  const pugi::xml_attribute attribute = node.attribute(attName.c_str());
  // An attribute that is present but empty gives an empty text, not `nullopt`. `XmlNodeToFloat`
  // relies on the difference to use its default only for an absent one.
  return attribute ? std::optional(ToUtf16(attribute.value())) : std::nullopt;
}

bool QuarUtility::ReadXMLBoolValue(pugi::xml_node node, const std::string& attName) {
  return ReadXMLStringValue(node, attName) == u"1";
}

std::uint32_t QuarUtility::ReadXMLUintValue(pugi::xml_node node, const std::string& attName) {
  return XmlNodeToUInt32(node, attName, 0, 10);
}

int QuarUtility::ReadXMLIntValue(pugi::xml_node node, const std::string& attName) {
  return XmlNodeToInt32(node, attName, 0, 10);
}

int QuarUtility::XmlNodeToInt32(pugi::xml_node node, const std::string& attribue, int defaultret, int formbase) {
  return ParseAttribute(node, attribue, defaultret, formbase);
}

std::uint32_t QuarUtility::XmlNodeToUInt32(pugi::xml_node node, const std::string& attribue, std::uint32_t defaultret,
                                           int formbase) {
  return ParseAttribute(node, attribue, defaultret, formbase);
}

bool QuarUtility::XmlNodeToBool(pugi::xml_node node, const std::string& attribue, int defaultret, int formbase) {
  // The number is signed, so "ffffffff" in base 16 is -1 and gives false.
  return XmlNodeToInt32(node, attribue, defaultret, formbase) > 0;
}

std::u16string QuarUtility::XmlNodeToString(pugi::xml_node node, const std::string& attribue) {
  return ReadXMLStringValue(node, attribue).value_or(u"");
}

float QuarUtility::XmlNodeToFloat(pugi::xml_node node, const std::string& attribue, float fDefault) {
  const auto text = ReadXMLStringValue(node, attribue);
  return text ? Parse<float>(*text) : fDefault;
}

std::u16string QuarUtility::GetMD5Hash(RequiredTextView str) { return GetMD5Hash(Gb2312Bytes(str)); }
std::u16string QuarUtility::GetMD5Hash(ByteView bytes) { return ToUtf16(Md5Hex(bytes)); }

Md5Digest QuarUtility::GetPasswordMD5Hash(RequiredTextView passwd, ByteView pwbytes) {
  Bytes salted = ToBytes(pwbytes);
  // Appends the raw digest bytes of the password, not their hexadecimal text.
  Append(salted, Md5(Gb2312Bytes(passwd)));
  return Md5(salted);
}

void QuarUtility::SetEncodeKey(std::int64_t onlyId, int level) {
  // Only the upper half of `onlyId` counts. It is multiplied by the level, wrapping at 32 bits,
  // and stored with the low byte first: 0x300000005 at level 2 gives the bytes 6, 0, 0, 0.
  StoreLittle(encodekey.emplace().data(), static_cast<std::uint32_t>(onlyId >> 32) * static_cast<std::uint32_t>(level));
}

std::u16string QuarUtility::EncodeScriptMsg(RequiredTextView msg) {
  if (!encodekey) throw InvalidOperationError("SetEncodeKey has not been called");
  const Md5Digest digest = GetPasswordMD5Hash(msg, *encodekey);
  // The sum of 16 digest bytes, so the value lies between 0 and 4080.
  return TextOf(std::accumulate(digest.begin(), digest.end(), 0));
}

std::u16string QuarUtility::GetHashCode(RequiredTextView str) {
  std::array<std::uint32_t, 2> halves = {5381, 5381};
  // Units at even positions feed the first half and those at odd positions the second, up to the
  // first zero unit. Unsigned arithmetic lets the products wrap. For "a" the halves are (5381 *
  // 33) ^ 97 = 177604 and 5381, and the result is 372029373.
  for (std::size_t i = 0; i < str.size() && str[i] != 0; ++i) halves[i % 2] = (halves[i % 2] * 33) ^ str[i];
  return TextOf(static_cast<std::int32_t>(halves[0] + halves[1] * 1566083941));
}

std::u16string QuarUtility::ReadLongToStr(std::int64_t value) {
  // The bytes come in memory order, so having the lowest first depends on a little-endian
  // platform.
  return ToUtf16(fmt::format("{}", fmt::join(std::bit_cast<std::array<std::uint8_t, 8>>(value), "_")));
}

std::u16string QuarUtility::ReadLongToStr2(std::int64_t value) {
  // The first element is the lower half on a little-endian platform: 4294967298 gives "2_1".
  const auto [low, high] = std::bit_cast<std::array<std::uint32_t, 2>>(value);
  return ToUtf16(high == 0 ? fmt::format("{:x}", low) : fmt::format("{:x}_{:x}", low, high));
}

std::u16string QuarUtility::FormatString(RequiredTextView format, const Args& args) {
  std::u16string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'{' && c != u'}') {
      text += c;
    } else if (format.substr(i + 1).starts_with(c)) {
      // Doubled braces are handled before placeholders, and the extra step skips the second one.
      // So "{{0}}" gives "{0}" and uses no argument.
      text += format[++i];
    } else {
      const std::size_t close = format.find(u'}', i + 1);
      // Without a closing brace `close` is `npos`, and `substr` clips the huge length to the end
      // of the text. The check below then throws before `close` is used as a position.
      const auto index = TryParse<std::size_t>(format.substr(i + 1, close - i - 1));
      if (c == u'}' || close == std::u16string_view::npos || !index || *index >= args.size()) {
        throw FormatError("bad placeholder in '" + ToUtf8(format) + "'");
      }
      text += args[*index].ToString();
      i = close;
    }
  }
  return text;
}

std::vector<std::u16string> QuarUtility::Split(RequiredTextView str, RequiredTextView split) {
  const auto pieces = Regex(split).Split(str);
  return {pieces.begin(), pieces.end()};
}

std::u16string QuarUtility::GetStringValue(OptionalTextView str, int index) {
  const std::u16string_view text = str.value_or(u"");
  return std::u16string(text.empty() || index >= std::ssize(text) ? u"0" : SliceText(text, index, 1));
}

bool QuarUtility::StartsWith(RequiredTextView str, OptionalTextView strcheck) {
  return strcheck && str.starts_with(*strcheck);
}

bool QuarUtility::Contains(std::span<const std::u16string> array, OptionalTextView item) {
  // ICU promises nothing for a collator that threads share, so each thread keeps one.
  thread_local const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), error));
    // With normalisation on, canonically equivalent texts also match when their combining marks
    // come in a different order.
    if (U_SUCCESS(error)) made->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, error);
    // A throw leaves the thread's collator uninitialised, so the next call on that thread tries
    // again.
    if (U_FAILURE(error)) throw InvalidOperationError(std::string("no collator: ") + u_errorName(error));
    return made;
  }();
  // A missing item equals no element.
  return item && std::ranges::any_of(array, [&](const std::u16string& element) {
           UErrorCode error = U_ZERO_ERROR;
           return collator->compare(element.data(), static_cast<std::int32_t>(element.size()), item->data(),
                                    static_cast<std::int32_t>(item->size()), error) == UCOL_EQUAL;
         });
}

void QuarUtility::ToLower(std::u16string& str) {
  // Works in place on single UTF-16 units, so the length never changes.
  for (char16_t& unit : str) unit = LowerCase(unit);
}

std::u16string QuarUtility::GetFixedSizeString(ByteView bytes, int offset, int size) {
  // Empty input gives an empty text whatever the offset, because `Slice` is not reached.
  return bytes.empty() ? u"" : ToUtf16(AsText(Slice(bytes, offset, std::min<std::int64_t>(std::ssize(bytes), size))));
}

Bytes QuarUtility::RemoveUTF8Bom(Bytes bytes) {
  // The difference in length is what goes from the front: 3 bytes with a byte order mark, none
  // without.
  bytes.erase(bytes.begin(), bytes.end() - std::ssize(WithoutUtf8Bom(bytes)));
  return bytes;
}

void QuarUtility::WriteBytes(MutableByteView bytes, ByteView source, int index) {
  // The slice is taken at the full length of `source` before the copy starts, so a range that does
  // not fit is refused with nothing written.
  std::ranges::copy(source, Slice(bytes, index, std::ssize(source)).begin());
}

void QuarUtility::CreateNeedPathDir(const std::string& path) { CreateDirectories(path.substr(0, path.rfind('/'))); }

double QuarUtility::TimeStamp() { return std::chrono::duration<double>(Clock::Now().time_since_epoch()).count(); }
// Rounds to the nearest second, so the result can be up to half a second ahead of the clock.
std::int64_t QuarUtility::GetTimestamp() { return std::llround(TimeStamp()); }

LocalTime QuarUtility::GetDateTimeBySeconds(double seconds) {
  constexpr double kYear1 = -62135596800.0;
  constexpr double kYear10000 = 253402300800.0;
  // NaN needs its own test, since both comparisons are false for it. The bounds also keep the
  // millisecond count below well within 64 bits.
  if (std::isnan(seconds) || seconds < kYear1 || seconds >= kYear10000) throw OutOfRangeError("seconds");
  return Clock::ToLocal(Clock::Time()) + std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::u16string QuarUtility::GetTimeFormat(std::uint32_t banendtime, OptionalTextView format) {
  // Every 32-bit count of seconds lies within the accepted range, so the range check cannot fail
  // here.
  return ToUtf16(FormatTime(GetDateTimeBySeconds(banendtime), ToUtf8(format.value_or(u""))));
}

int QuarUtility::GetDistance(int sx, int sy, int dx, int dy) {
  // The larger gap decides, as diagonal steps cover both axes: from (0, 0) to (3, 5) is 5. A gap
  // may exceed what an `int` holds, so the result is capped at its maximum.
  return static_cast<int>(std::min<std::int64_t>(std::max(Gap(sx, dx), Gap(sy, dy)), std::numeric_limits<int>::max()));
}

bool QuarUtility::IsInRange(int sx, int sy, int cx, int cy, int range) {
  // Tests a square around the centre, edges included: with range 2, (3, 5) is in range of (1, 4).
  // A negative range matches nothing, not even the centre itself.
  return Gap(sx, cx) <= range && Gap(sy, cy) <= range;
}

bool QuarUtility::IsOnSameLine(int sx, int sy, int dx, int dy) {
  // Equal gaps mean a diagonal: (1, 1) and (4, -2) are 3 apart on both axes. A cell is also in
  // line with itself.
  return sx == dx || sy == dy || Gap(sx, dx) == Gap(sy, dy);
}

}  // namespace quar
