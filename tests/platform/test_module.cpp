#include <vector>

#include "core/singleton.h"
#include "platform/base/process_wide.h"
#include "platform/system/code_runtime.h"

namespace quar::test {
namespace {

/// The test names a type of its own alike; a type in an anonymous namespace is its file's alone.
struct FileOwner {};

}  // namespace
}  // namespace quar::test

void QuarModuleInit() {
  quar::Singleton<std::vector<int>>::Instance().push_back(MODULE_NUMBER);
  quar::ProcessWide<std::vector<int>, quar::test::FileOwner>().push_back(MODULE_NUMBER);
}
