#pragma once

#include <string>
#include <vector>

#include "platform/base/bytes.h"

namespace quar::example {

/// The example game's map stream, from rows in which "#" is a wall: the size in cells and in world units as four
/// floats, then the counted flag bytes.
Bytes WriteMap(const std::vector<std::string>& rows);

}  // namespace quar::example
