#pragma once

#include <set>

#include "core/component_singleton.h"
#include "core/msg_notify_manager.h"

namespace quar {

/// A listener that remembers the types it has subscribed to, and unsubscribes when it goes away.
class MsgListener : public IMsgListener {
 public:
  MsgListener() = default;
  explicit MsgListener(const std::vector<std::uint16_t>& msgtypes) : MsgListener() { AddNotifyTypes(msgtypes); }
  ~MsgListener() override { MsgListener::ClearNotifyTypes(); }

  void AddNotifyType(std::uint16_t type);
  void AddNotifyTypes(const std::vector<std::uint16_t>& types);

  void OnMsgArrived(std::uint16_t /*type*/, Args& /*args*/) override {}
  void ClearNotifyTypes() override;

 private:
  std::set<std::uint16_t> m_msgNotifyTypes;
};

/// A component that listens until it is destroyed.
class ComponentMsgListener : public Script, public MsgListener {
 public:
  using MsgListener::MsgListener;

 protected:
  void OnDestroy() override { ClearNotifyTypes(); }

 private:
  bool Exists() const final { return !IsDestroyed(); }
};

template <class T>
class SingletonMsgListener : public MsgListener, public Singleton<T, MsgListener> {};

template <class T>
using ComponentSingletonListener = ComponentSingleton<T, ComponentMsgListener>;

}  // namespace quar
