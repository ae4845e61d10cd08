#include "platform/text/string_tools.h"

#include "platform/base/errors.h"

namespace quar {
namespace {

template <class View, class Visit>
void ForEachPiece(View text, View separator, Visit visit) {
  if (separator.empty()) throw ArgumentError("the text to search for is empty");
  for (std::size_t end = 0; (end = text.find(separator)) != View::npos; text.remove_prefix(end + separator.size())) {
    visit(text.substr(0, end));
  }
  visit(text);
}

template <class View>
auto Replace(View text, View from, View to) {
  std::basic_string<typename View::value_type> result;
  View joint;
  ForEachPiece(text, from, [&](View piece) {
    result.append(joint).append(piece);
    joint = to;
  });
  return result;
}

template <class View>
std::vector<View> Split(View text, View separator) {
  std::vector<View> pieces;
  ForEachPiece(text, separator, [&](View piece) { pieces.push_back(piece); });
  return pieces;
}

bool IsWhiteSpace(char16_t unit) {
  constexpr std::u16string_view kOthers = u" \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
  return (unit >= u'\t' && unit <= u'\r') || (unit >= 0x2000 && unit <= 0x200A) ||
         kOthers.find(unit) != std::u16string_view::npos;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return Replace(text, from, to);
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  return Replace(text, from, to);
}

std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  return Split(text, separator);
}

std::vector<std::u16string_view> SplitAt(std::u16string_view text, std::u16string_view separator) {
  return Split(text, separator);
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace quar
