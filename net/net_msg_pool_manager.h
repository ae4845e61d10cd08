#pragma once

#include <typeindex>
#include <unordered_map>

#include "core/quar_engine_log.h"
#include "core/ring_queue.h"
#include "core/singleton.h"
#include "net/cpp_struct.h"
#include "net/interfaces.h"

namespace quar {

/// Records for reuse, first in first out by the exact type that a call names. It resets nothing and notices no double
/// return. An `ICannotPool` type is refused with a logged error. One thread at a time may use it.
class NetMsgPoolManager : public QuarSingleton<NetMsgPoolManager> {
 public:
  /// With `bytes`, the record has read itself from them.
  template <std::derived_from<CppStruct> T>
  std::shared_ptr<T> GetPooledObject(std::optional<ByteView> bytes = std::nullopt) {
    if (IsRefused<T>()) return nullptr;
    auto& queue = poolDic[typeid(T)];
    const std::shared_ptr<CppStruct> record = queue.Empty() ? std::make_shared<T>() : queue.Pop();
    if (bytes) record->SetData(*bytes);
    return std::static_pointer_cast<T>(record);
  }

  template <std::derived_from<CppStruct> T>
  void PushNetMsg2Pool(std::shared_ptr<T> cmd) {
    if (!IsRefused<T>() && cmd) poolDic[typeid(T)].Push(std::move(cmd));
  }

 private:
  template <class T>
  static bool IsRefused() {
    if constexpr (std::derived_from<T, ICannotPool>) QuarEngineLog::LogError(TypeName(typeid(T)) + "不可入池");
    return std::derived_from<T, ICannotPool>;
  }

  std::unordered_map<std::type_index, RingQueue<std::shared_ptr<CppStruct>>> poolDic;
};

}  // namespace quar
