/*
 * Lends rested objects out oldest first and takes them back, using the Destroyed flag to keep an
 * object from being queued twice.
 */
#include "text/recycle_helper.h"

#include "platform/base/errors.h"

namespace quar {

RecycleHelper::RecycleHelper(int iMaxStores) : miMaxVarStores(iMaxStores) {
  if (iMaxStores < 0) throw ArgumentError("iMaxStores");
  mVars = decltype(mVars)(static_cast<std::size_t>(iMaxStores) + 1);
}

bool RecycleHelper::AllocateVar(std::shared_ptr<RecycleObject>& var) {
  if (mVars.Empty()) return false;
  var = mVars.Pop();
  var->Destroyed = false;
  return true;
}

void RecycleHelper::CollectVar(std::shared_ptr<RecycleObject> var) {
  // The size may equal the limit here, so a limit of 20 lets 21 objects rest.
  if (!var || std::cmp_greater(mVars.Size(), miMaxVarStores) || var->Destroyed) return;
  var->Destroyed = true;
  mVars.Push(std::move(var));
}

}  // namespace quar
