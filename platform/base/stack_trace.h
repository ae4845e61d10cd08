#pragma once

#include <array>
#include <string>

namespace quar {

/// The calls that were in progress when it was made. Making one is cheap; names are looked up only by `ToString`.
class StackTrace {
 public:
  StackTrace();

  /// One frame per line, innermost first. Frames of functions that export no name are left out.
  std::string ToString() const;

 private:
  std::array<void*, 24> m_frames{};
  int m_count = 0;
};

}  // namespace quar
