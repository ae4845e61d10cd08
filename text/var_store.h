#pragma once

#include <vector>

#include "text/vars.h"

namespace quar {

/// A pooled list of variants: the arguments of a message or a call. It destroys every value that it drops, so a value
/// belongs to one store, once. An index without an entry reads as a bare `IVar` does and ignores writes. With warm
/// pools, a store of numbers allocates nothing. Main thread only.
///
///     const auto store = VarStore::CreateVarStore();
///     OnHit(*store + 1 + u"a" + 2.5F);
///     store->Destroy();
class VarStore : public RecycleObject {
 public:
  /// Entries may be empty.
  using List = std::vector<std::shared_ptr<IVar>>;

  VarStore() { mParams.reserve(8); }
  VarStore(const VarStore&) = delete;
  VarStore& operator=(const VarStore&) = delete;

  static std::shared_ptr<VarStore> CreateVarStore();
  /// A store that ignores `Destroy`, so that it can be lent to code that destroys its arguments.
  static std::shared_ptr<VarStore> CreateManualVarStore();
  void Destroy();
  /// Gives a manual store back. Any other is only emptied.
  void ManualDestroy();
  void Clear();

  int GetCount() const { return static_cast<int>(mParams.size()); }
  List& ParamsList() { return mParams; }
  /// Destroys the entries that `list` does not hold as well.
  void SetParamsList(List list);

  std::shared_ptr<IVar> GetVar(int iIndex) const {
    return Has(iIndex) ? mParams[static_cast<std::size_t>(iIndex)] : nullptr;
  }
  /// Hands the last value over without destroying it.
  std::shared_ptr<IVar> PopVar();
  void AddVar(std::shared_ptr<IVar> oData) { mParams.push_back(std::move(oData)); }
  void SetVar(int iIndex, const std::shared_ptr<IVar>& var);
  bool Remove(int index);

  void AddBool(bool value) { AddVar(BoolVar::CreateVar(value)); }
  void AddByte(std::uint8_t value) { AddVar(ByteVar::CreateVar(value)); }
  void AddShort(std::int16_t value) { AddVar(ShortVar::CreateVar(value)); }
  void AddInt(std::int32_t value) { AddVar(IntVar::CreateVar(value)); }
  void AddInt64(std::int64_t value) { AddVar(Int64Var::CreateVar(value)); }
  void AddFloat(float value) { AddVar(FloatVar::CreateVar(value)); }
  void AddDouble(double value) { AddVar(DoubleVar::CreateVar(value)); }
  void AddString(OptionalTextView value) { AddVar(StringVar::CreateVar(OptionalText(value))); }
  void AddWideStr(OptionalTextView value) { AddVar(WideStrVar::CreateVar(OptionalText(value))); }
  void AddObject(const Value& value) { AddVar(ObjectVar::CreateVar(value)); }
  void AddUObject(const Handle<EngineObject>& value) { AddVar(UObjectVar::CreateVar(value)); }
  void AddUniqueID(std::uint64_t value) { AddVar(UniqueIDVar::CreateVar(value)); }
  void AddVector3(Vector3 value) { AddVar(Vector3Var::CreateVar(value)); }
  void AddBytes(const SharedBytes& byValue, bool bDump, int start, int count) {
    AddVar(BytesVar::CreateVar(byValue, bDump, start, count));
  }
  void AddDelegate(const Callable& value) { AddVar(DelegateVar::CreateVar(value)); }

  /// Appends a variant itself, or a value in the variant of its type; what has none goes into an `ObjectVar`.
  template <class T>
  VarStore& operator+(const T& value) {
    // clang-format off
    if constexpr (std::is_convertible_v<T, std::shared_ptr<IVar>>) AddVar(value);
    else if constexpr (std::is_same_v<T, bool>) AddBool(value);
    else if constexpr (std::is_same_v<T, std::uint8_t>) AddByte(value);
    else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int8_t>) AddShort(value);
    else if constexpr (std::is_same_v<T, std::uint64_t>) AddUniqueID(value);
    else if constexpr (std::is_integral_v<T> && std::numeric_limits<std::decay_t<T>>::digits <= 31) AddInt(value);
    else if constexpr (std::is_integral_v<T>) AddInt64(value);
    else if constexpr (std::is_same_v<T, float>) AddFloat(value);
    else if constexpr (std::is_same_v<T, double>) AddDouble(value);
    else if constexpr (std::is_convertible_v<T, OptionalTextView>) AddString(value);
    else if constexpr (std::is_convertible_v<T, Handle<EngineObject>>) AddUObject(value);
    else if constexpr (std::is_same_v<T, Vector3>) AddVector3(value);
    else if constexpr (std::is_convertible_v<T, Callable>) AddDelegate(value);
    else AddObject(value);
    // clang-format on
    return *this;
  }

  // The entry keeps its kind and converts.
  void SetBool(int index, bool value) { At(index).SetBool(value); }
  void SetByte(int index, std::uint8_t value) { At(index).SetByte(value); }
  void SetShort(int index, std::int16_t value) { At(index).SetShort(value); }
  void SetInt(int index, std::int32_t value) { At(index).SetInt(value); }
  void SetInt64(int index, std::int64_t value) { At(index).SetInt64(value); }
  void SetFloat(int index, float value) { At(index).SetFloat(value); }
  void SetDouble(int index, double value) { At(index).SetDouble(value); }
  void SetString(int index, OptionalTextView value) { At(index).SetString(value); }
  void SetWideStr(int index, OptionalTextView value) { At(index).SetWideStr(value); }
  void SetBytes(int index, const SharedBytes& value, bool bDump, int start, int count) {
    At(index).SetBytes(value, bDump, start, count);
  }
  void SetObject(int index, const Value& value) { At(index).SetObject(value); }
  void SetUObject(int index, const Handle<EngineObject>& value) { At(index).SetUObject(value); }
  void SetUniqueID(int index, std::uint64_t value) { At(index).SetUniqueID(value); }
  void SetVector3(int index, Vector3 value) { At(index).SetVector3(value); }
  void SetDelegate(int index, const Callable& value) { At(index).SetDelegate(value); }

  std::uint8_t GetVarType(int index) const { return At(index).GetVarType(); }
  bool GetBool(int index) const { return At(index).GetBool(); }
  std::uint8_t GetByte(int index) const { return At(index).GetByte(); }
  std::int16_t GetShort(int index) const { return At(index).GetShort(); }
  std::int32_t GetInt(int index) const { return At(index).GetInt(); }
  std::int64_t GetInt64(int index) const { return At(index).GetInt64(); }
  float GetFloat(int index) const { return At(index).GetFloat(); }
  double GetDouble(int index) const { return At(index).GetDouble(); }
  OptionalText GetString(int index) const { return At(index).GetString(); }
  OptionalText GetWideStr(int index) const { return At(index).GetWideStr(); }
  SharedBytes GetBytes(int index) const { return At(index).GetBytes(); }
  Value GetObject(int index) const { return At(index).GetObject(); }
  Handle<EngineObject> GetUObject(int index) const { return At(index).GetUObject(); }
  std::uint64_t GetUniqueID(int index) const { return At(index).GetUniqueID(); }
  Vector3 GetVector3(int index) const { return At(index).GetVector3(); }
  Callable GetDelegate(int index) const { return At(index).GetDelegate(); }

  /// Appends copies, also of byte arrays. Entries that hold no kind or no callable are passed over.
  void Append(const VarStore& varStore) { Append(varStore, 0, varStore.GetCount()); }
  void Append(const VarStore& varStore, int start, int count);
  /// Empties this store first, so a copy of itself is empty.
  void Copy(const VarStore& varStore) { Copy(varStore, 0, varStore.GetCount()); }
  void Copy(const VarStore& varStore, int start, int count);

  /// The entries' class names, each followed by a comma; "VarStore" when there are none.
  std::u16string ToString() const;

 private:
  bool Has(int index) const { return index >= 0 && index < GetCount(); }
  IVar& At(int index) const;
  void AppendCopy(const IVar& var);

  bool bManualDestroy = false;
  List mParams;
};

}  // namespace quar
