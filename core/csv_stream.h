#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quar {

struct CsvStream {
  /// The cells of one line. A quoted cell may hold commas and doubled quotes; one that never closes is logged and
  /// dropped. Existing tables rely on a cell of just two quotes staying as it is.
  static std::vector<std::u16string> ToArry(std::u16string_view data);
};

}  // namespace quar
