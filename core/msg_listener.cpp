/*
 * Mirrors its bus subscriptions in a local set, so that clearing undoes what was added here.
 */
#include "core/msg_listener.h"

namespace quar {

void MsgListener::AddNotifyType(std::uint16_t type) {
  if (m_msgNotifyTypes.contains(type)) return;
  // The bus goes first: when it throws, the set does not record the type.
  MsgNotifyManager::Instance().AddMsgListener(*this, type);
  m_msgNotifyTypes.insert(type);
}

void MsgListener::AddNotifyTypes(const std::vector<std::uint16_t>& types) {
  for (const std::uint16_t type : types) AddNotifyType(type);
}

void MsgListener::ClearNotifyTypes() {
  for (const std::uint16_t type : m_msgNotifyTypes) MsgNotifyManager::Instance().RemoveMsgListener(*this, type);
  m_msgNotifyTypes.clear();
}

}  // namespace quar
