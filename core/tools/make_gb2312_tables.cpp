// Writes the source file that holds the two tables of code page 936. Usage: make_gb2312_tables OUTPUT

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>

#include <unicode/ucnv.h>

namespace {

constexpr unsigned kEntries = 65535;
constexpr unsigned kUnmapped = '?';

unsigned CodeOf(UConverter* converter, unsigned index) {
  if (index == 0xFFFD) return 0;
  // ICU has substitutes for these, which the code page's own best-fit table lacks.
  if ((index >= 0xFFE9 && index <= 0xFFEC) || index == 0xFFEE) return kUnmapped;

  const auto unit = static_cast<UChar>(index);
  std::array<char, 8> bytes{};
  UErrorCode error = U_ZERO_ERROR;
  const int count = ucnv_fromUChars(converter, bytes.data(), bytes.size(), &unit, 1, &error);
  if (U_FAILURE(error) || count == 0) return kUnmapped;
  const unsigned first = static_cast<std::uint8_t>(bytes[0]);
  return count == 1 ? first : first << 8 | static_cast<std::uint8_t>(bytes[1]);
}

unsigned UnitOf(UConverter* converter, unsigned index) {
  if (index >= 0x81 && index <= 0xFE) return 0xFFFE;

  const std::array bytes = {static_cast<char>(index >> 8), static_cast<char>(index)};
  const int length = index > 0xFF ? 2 : 1;
  std::array<UChar, 4> units{};
  UErrorCode error = U_ZERO_ERROR;
  const int count = ucnv_toUChars(converter, units.data(), units.size(), bytes.data() + 2 - length, length, &error);
  return U_SUCCESS(error) && count == 1 ? units[0] : kUnmapped;
}

}  // namespace

int main(int argc, char** argv) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::LocalUConverterPointer converter(ucnv_open("windows-936-2000", &error));
  ucnv_setFromUCallBack(converter.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  ucnv_setToUCallBack(converter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  if (argc != 2 || U_FAILURE(error)) {
    std::cerr << "usage: make_gb2312_tables OUTPUT (ICU says " << u_errorName(error) << ")\n";
    return 1;
  }
  ucnv_setFallback(converter.getAlias(), true);

  std::ofstream out(argv[1]);
  const auto writeTable = [&](const char* name, auto entryOf) {
    out << "const quar::GB2312::Table quar::GB2312::" << name << " = {";
    for (unsigned i = 0; i < kEntries; ++i) out << (i % 16 == 0 ? "\n" : "") << entryOf(converter.getAlias(), i) << ',';
    out << "};\n";
  };
  out << "#include \"core/gb2312.h\"\n";
  writeTable("unicode_gb2312", CodeOf);
  writeTable("gb2312_unicode", UnitOf);
  return out.flush() ? 0 : 1;
}
