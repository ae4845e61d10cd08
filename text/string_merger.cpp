#include "text/string_merger.h"

#include <charconv>

namespace quar {
namespace {

using MergerPool = ClassPool<StringMerger, 2>;

template <class... Types>
bool PushIfOneOf(StringMerger& merger, const Value& value) {
  return ((value.As<Types>() && (merger + *value.As<Types>(), true)) || ...);
}

}  // namespace

std::shared_ptr<StringMerger> StringMerger::CreateMerger() { return MergerPool::Take(); }

void StringMerger::Destroy() {
  Clear();
  MergerPool::Give(*this);
}

void StringMerger::PushObject(const Value& value) {
  if (!PushIfOneOf<std::u16string, bool, float, double, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t>(
          *this, value)) {
    PushString(value.ToString());  // The smaller numbers come here too: their text is too short to allocate.
  }
}

void StringMerger::PushDigits(auto value, auto... format) {
  std::array<char, 320> digits;  // The largest double has 309.
  char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), value, format...).ptr;
  for (const char digit : std::span(digits.data(), end)) PushChar(static_cast<char16_t>(digit));
}

void StringMerger::LongToChars(std::int64_t value) { PushDigits(value); }
void StringMerger::UlongToChars(std::uint64_t value) { PushDigits(value); }

template <class Real>
void StringMerger::PushReal(Real value, Real negligible, int nFractions) {
  if (std::isnan(value)) return PushString(u"NaN");
  if (std::isinf(value)) return PushString(value < 0 ? u"-Infinity" : u"Infinity");
  const Real magnitude = std::abs(value);
  if (magnitude < negligible) return PushChar(u'0');

  Real whole = std::trunc(magnitude);
  auto fraction = static_cast<int>((magnitude - whole) * 10000 + Real{0.5});
  if (fraction >= 10000) {
    whole += 1;
    fraction = 0;
  }
  if (value < 0 && (whole != 0 || fraction != 0)) PushChar(u'-');
  PushDigits(whole, std::chars_format::fixed, 0);

  if (fraction != 0 && nFractions > 0) PushChar(u'.');
  for (int weight = 1000; fraction != 0 && nFractions > 0; weight /= 10, --nFractions) {
    PushChar(static_cast<char16_t>(u'0' + fraction / weight));
    fraction %= weight;
  }
}

void StringMerger::FloatToChars(float dValue, int nFractions) { PushReal(dValue, 1e-6F, nFractions); }
void StringMerger::DoubleToChars(double dValue, int nFractions) { PushReal(dValue, double{1e-15F}, nFractions); }

}  // namespace quar
