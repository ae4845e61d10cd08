#include "platform/base/bytes.h"

#include <fmt/core.h>

#include "platform/base/errors.h"

namespace quar {

void ThrowOutside(std::int64_t offset, std::int64_t count, std::size_t size) {
  throw OutOfRangeError(fmt::format("a range of {} at {} lies outside a size of {}", count, offset, size));
}

}  // namespace quar
