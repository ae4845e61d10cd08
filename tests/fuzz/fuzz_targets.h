#pragma once

#include <string>
#include <vector>

#include "platform/base/bytes.h"

namespace quar::test {

/// One reader of outside bytes. It may refuse its input with an `Error`; anything else is a fault.
struct FuzzTarget {
  std::string name;
  void (*read)(ByteView input);
  /// Sound inputs to start from.
  std::vector<Bytes> seeds;
};

std::vector<FuzzTarget> FuzzTargets();

}  // namespace quar::test
