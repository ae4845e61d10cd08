#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/base/bytes.h"

namespace quar::example {

/// Must have the very type of the property that it is for.
using TableValue = std::variant<std::u16string, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                                std::int32_t, std::uint32_t, float>;

struct TableRecord {
  std::uint32_t id;
  std::vector<TableValue> values;  ///< By property number, from 0.
};

Bytes WriteConfigTable(const std::vector<TableRecord>& records);

}  // namespace quar::example
