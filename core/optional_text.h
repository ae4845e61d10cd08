#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/errors.h"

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

/// A game text argument that must be there. Game code passes texts as pointers too, and a null one is a
/// `MissingArgumentError` rather than a read from address 0.
class RequiredTextView : public std::u16string_view {
 public:
  RequiredTextView(std::u16string_view text) : std::u16string_view(text) {}
  RequiredTextView(const std::u16string& text) : std::u16string_view(text) {}
  RequiredTextView(const char16_t* text) : std::u16string_view(text != nullptr ? text : MissingText()) {}

 private:
  [[noreturn]] static const char16_t* MissingText() { throw MissingArgumentError("a text argument is missing"); }
};

/// Game text.
using OptionalTextView = BasicOptionalTextView<char16_t>;
/// System text.
using OptionalSystemTextView = BasicOptionalTextView<char>;

}  // namespace quar
