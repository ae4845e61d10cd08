#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/singleton.h"
#include "platform/engine/value.h"

namespace quar {

/// A receiver on the message bus. The bus does not own it, and never calls one that no longer exists.
class IMsgListener {
 public:
  IMsgListener() = default;
  IMsgListener(const IMsgListener&) = delete;
  IMsgListener& operator=(const IMsgListener&) = delete;
  virtual ~IMsgListener() { *m_presence = nullptr; }

  /// A change to `args` reaches the listeners that are called later.
  virtual void OnMsgArrived(std::uint16_t type, Args& args) = 0;
  /// Unsubscribes from every type that the listener itself subscribed to.
  virtual void ClearNotifyTypes() = 0;

 private:
  friend class MsgNotifyManager;

  /// False for an engine object that is destroyed but still held.
  virtual bool Exists() const { return true; }

  std::shared_ptr<IMsgListener*> m_presence = std::make_shared<IMsgListener*>(this);
};

/// The message bus, for one thread at a time. A type of `kTypeCount` or more is an `OutOfRangeError`.
class MsgNotifyManager : public QuarSingleton<MsgNotifyManager> {
 public:
  static constexpr std::uint16_t kTypeCount = 25000;

  void AddMsgListener(IMsgListener& listener, std::uint16_t type);
  void AddMsgListener(IMsgListener& listener, const std::vector<std::uint16_t>& types);
  void RemoveMsgListener(IMsgListener& listener, std::uint16_t type);
  void RemoveMsgListener(IMsgListener& listener, const std::vector<std::uint16_t>& types);

  /// Calls, at once, the listeners that the type has when the call begins. They are called in the order in which they
  /// were added, except that a new listener takes the place freed last. A listener's exception ends the dispatch.
  void MsgNotify(std::uint16_t type, Args& args);
  void MsgNotify(std::uint16_t type, Args&& args = {}) { MsgNotify(type, args); }

 private:
  using Presence = std::shared_ptr<IMsgListener*>;

  struct ListenerSet {
    void Add(const Presence& listener);
    void Remove(const Presence& listener);

    std::vector<Presence> places;
    std::vector<std::size_t> freePlaces;
    std::unordered_map<Presence, std::size_t> placeOf;
  };

  std::unique_ptr<ListenerSet>& Slot(std::uint16_t type) { return Slice(m_msgListeners, type, 1).front(); }

  std::vector<std::unique_ptr<ListenerSet>> m_msgListeners{kTypeCount};
};

}  // namespace quar
