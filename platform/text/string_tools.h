#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quar {

/// Every occurrence, left to right. An empty `from` is an `ArgumentError`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);

/// The pieces between the separators, empty ones included, as views into `text`. There is always at least one.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator);
std::vector<std::u16string_view> SplitAt(std::u16string_view text, std::u16string_view separator);

/// Without Unicode white space at either end.
std::u16string_view Trim(std::u16string_view text);

}  // namespace quar
