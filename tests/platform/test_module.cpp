#include <vector>

#include "core/singleton.h"
#include "platform/system/code_runtime.h"

void QuarModuleInit() { quar::Singleton<std::vector<int>>::Instance().push_back(MODULE_NUMBER); }
