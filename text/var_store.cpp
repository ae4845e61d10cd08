#include "text/var_store.h"

#include <algorithm>

namespace quar {
namespace {

using StorePool = ClassPool<VarStore, 2000>;

}  // namespace

std::shared_ptr<VarStore> VarStore::CreateVarStore() {
  auto store = StorePool::Take();
  store->Clear();
  return store;
}

std::shared_ptr<VarStore> VarStore::CreateManualVarStore() {
  auto store = CreateVarStore();
  store->bManualDestroy = true;
  return store;
}

void VarStore::Destroy() {
  if (bManualDestroy) return;
  Clear();
  StorePool::Give(*this);
}

void VarStore::ManualDestroy() {
  Clear();
  if (std::exchange(bManualDestroy, false)) StorePool::Give(*this);
}

void VarStore::Clear() {
  for (const auto& var : mParams) {
    if (var) var->Destroy();
  }
  mParams.clear();
}

void VarStore::SetParamsList(List list) {
  std::erase_if(mParams, [&](const auto& var) { return std::ranges::find(list, var) != list.end(); });
  Clear();
  mParams = std::move(list);
}

std::shared_ptr<IVar> VarStore::PopVar() {
  auto last = GetVar(GetCount() - 1);
  if (!mParams.empty()) mParams.pop_back();
  return last;
}

void VarStore::SetVar(int iIndex, const std::shared_ptr<IVar>& var) {
  if (!Has(iIndex) || GetVar(iIndex) == var) return;
  At(iIndex).Destroy();
  mParams[static_cast<std::size_t>(iIndex)] = var;
}

bool VarStore::Remove(int index) {
  if (!Has(index)) return false;
  At(index).Destroy();
  mParams.erase(mParams.begin() + index);
  return true;
}

IVar& VarStore::At(int index) const {
  IVar* const var = Has(index) ? mParams[static_cast<std::size_t>(index)].get() : nullptr;
  return var != nullptr ? *var : ProcessWide<IVar, VarStore>();
}

void VarStore::Append(const VarStore& varStore, int start, int count) {
  const std::int64_t end = std::min<std::int64_t>(varStore.GetCount(), std::int64_t{start} + count);
  for (int i = std::max(start, 0); i < end; ++i) AppendCopy(varStore.At(i));
}

void VarStore::AppendCopy(const IVar& var) {
  switch (var.GetVarType()) {
    case VarType::VT_BOOL: return AddBool(var.GetBool());
    case VarType::VT_INT: return AddInt(var.GetInt());
    case VarType::VT_INT64: return AddInt64(var.GetInt64());
    case VarType::VT_FLOAT: return AddFloat(var.GetFloat());
    case VarType::VT_DOUBLE: return AddDouble(var.GetDouble());
    case VarType::VT_STRING: return AddString(var.GetString());
    case VarType::VT_WIDESTR: return AddWideStr(var.GetWideStr());
    case VarType::VT_UNIQUEID: return AddUniqueID(var.GetUniqueID());
    case VarType::VT_OBJECT: return AddObject(var.GetObject());
    case VarType::VT_BYTES: return AddBytes(var.GetBytes(), true, 0, 0);
    case VarType::VT_BYTE: return AddByte(var.GetByte());
    case VarType::VT_SHORT: return AddShort(var.GetShort());
    case VarType::VT_UOBJECT: return AddUObject(var.GetUObject());
    case VarType::VT_VECTOR3: return AddVector3(var.GetVector3());
    case VarType::VT_DELEGATE:
      if (const Callable callable = var.GetDelegate(); callable.HasValue()) AddDelegate(callable);
      return;
    default: return;
  }
}

void VarStore::Copy(const VarStore& varStore, int start, int count) {
  Clear();
  Append(varStore, start, count);
}

std::u16string VarStore::ToString() const {
  std::string text;
  for (const auto& entry : mParams) {
    if (const IVar* const var = entry.get()) text += TypeName(typeid(*var));
    text += ',';
  }
  return mParams.empty() ? u"VarStore" : ToUtf16(text);
}

}  // namespace quar
