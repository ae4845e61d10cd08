/*
 * Keeps a table of places for each message type, holding shared handles to listeners, and
 * dispatches by walking a copy of it. Adding fills a freed place before the table grows, and
 * removing empties a place without moving the others.
 */
#include "core/msg_notify_manager.h"

namespace quar {

void MsgNotifyManager::ListenerSet::Add(const Presence& listener) {
  if (placeOf.contains(listener)) return;
  if (freePlaces.empty()) {
    freePlaces.push_back(places.size());
    places.emplace_back();
  }
  placeOf[listener] = freePlaces.back();
  places[freePlaces.back()] = listener;
  freePlaces.pop_back();
}

void MsgNotifyManager::ListenerSet::Remove(const Presence& listener) {
  const auto entry = placeOf.extract(listener);
  if (!entry) return;
  freePlaces.push_back(entry.mapped());
  places[entry.mapped()] = nullptr;
}

void MsgNotifyManager::AddMsgListener(IMsgListener& listener, std::uint16_t type) {
  auto& set = Slot(type);
  if (!set) set = std::make_unique<ListenerSet>();
  set->Add(listener.m_presence);
}

void MsgNotifyManager::AddMsgListener(IMsgListener& listener, const std::vector<std::uint16_t>& types) {
  for (const std::uint16_t type : types) AddMsgListener(listener, type);
}

void MsgNotifyManager::RemoveMsgListener(IMsgListener& listener, std::uint16_t type) {
  if (const auto& set = Slot(type)) set->Remove(listener.m_presence);
}

void MsgNotifyManager::RemoveMsgListener(IMsgListener& listener, const std::vector<std::uint16_t>& types) {
  for (const std::uint16_t type : types) RemoveMsgListener(listener, type);
}

void MsgNotifyManager::MsgNotify(std::uint16_t type, Args& args) {
  const auto& set = Slot(type);
  if (!set) return;
  // The copy lets a listener subscribe or unsubscribe while it is called, which may reallocate
  // `places`. One that is removed midway is still called if it exists.
  for (const Presence& presence : std::vector(set->places)) {
    if (!presence) continue;
    if (IMsgListener* const listener = *presence; listener != nullptr && listener->Exists()) {
      listener->OnMsgArrived(type, args);
    } else {
      // `presence` belongs to the copy, so it stays valid while `Remove` empties the place.
      set->Remove(presence);
    }
  }
}

}  // namespace quar
