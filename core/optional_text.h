#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quar {

/// A text argument that may be missing. Game code passes texts as pointers too, and a null one is a missing text,
/// where a plain `std::basic_string_view` would read from address 0.
template <class Char>
class BasicOptionalTextView : public std::optional<std::basic_string_view<Char>> {
  using Base = std::optional<std::basic_string_view<Char>>;

 public:
  using Base::Base;
  BasicOptionalTextView(Base text) : Base(text) {}
  BasicOptionalTextView(std::nullptr_t) {}
  BasicOptionalTextView(const Char* text) {
    if (text != nullptr) this->emplace(text);
  }
};

/// Game text.
using OptionalTextView = BasicOptionalTextView<char16_t>;
/// System text.
using OptionalSystemTextView = BasicOptionalTextView<char>;

}  // namespace quar
