#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using FuzzSeeds = EngineTest;

// A seed that its reader refuses would leave the fuzzer stuck at the first check.
TEST_F(FuzzSeeds, AreAllAccepted) {
  for (const auto& [name, read, seeds] : FuzzTargets()) {
    for (const Bytes& seed : seeds) EXPECT_NO_THROW(read(seed)) << name;
  }
  EXPECT_THAT(Log(), Not(Contains(testing::AnyOf(StartsWith("E"), StartsWith("e"), StartsWith("W")))));
}

}  // namespace
}  // namespace quar::test
