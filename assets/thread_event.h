#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/load_options.h"
#include "assets/pvr.h"
#include "platform/base/mutex.h"
#include "platform/engine/value.h"
#include "platform/system/delegate.h"

// The work items of `ThreadManager`. Fill one in before it is queued.
namespace quar {

enum class ThreadEventType { ReadPVR = 0, DoHeavyMethod = 1, ExtractPak = 2 };

struct ThreadEvent;
struct LoadPVRThreadEvent;

using OnThreadEventDone = Delegate<void(ThreadEvent& evt)>;
using OnExtractPakFinish = Delegate<void(bool success)>;
using OnExtractPakProg = Delegate<void(const std::string& name, float prog)>;
using OnPVRLoaded = Delegate<void(const std::shared_ptr<PVR>& pvr, const std::shared_ptr<LoadPVRThreadEvent>& evt,
                                  const std::string& name)>;
using PVRLoadedCallback = Delegate<void(const std::shared_ptr<PVR>& pvr, const Args& args)>;

struct ThreadEvent {
  virtual ~ThreadEvent() = default;

  ThreadEventType type = ThreadEventType::ReadPVR;
  Args args;
  /// Runs on the main thread, once somebody has handed the item to `ThreadManager::OnThreadEventDone`.
  OnThreadEventDone doneCb;
  std::string logMsg;
};

struct HeavyFuncThreadEvent : ThreadEvent {
  HeavyFuncThreadEvent() { type = ThreadEventType::DoHeavyMethod; }

  std::function<void()> action;
};

/// Unpacks an asset pack. `args` are the pack's directory, its file name and the output directory. Both callbacks run
/// on the worker; an empty pack, a file that cannot be opened or written, a name that leads through a link, or a stop
/// calls neither any more. An entry cut short by a stop leaves no file.
struct ExtractThreadEvent : ThreadEvent {
  ExtractThreadEvent() { type = ThreadEventType::ExtractPak; }

  /// With true after the last entry; with false, and nothing written, for a pack that is not sound.
  OnExtractPakFinish finishCb;
  /// After each entry but the last.
  OnExtractPakProg progCb;
};

/// The read of one atlas, made by `ThreadManager::AddPVRLoad`.
struct LoadPVRThreadEvent : ThreadEvent {
  /// Guards every `callbacks` list. It is taken after the lock of `ThreadManager`, never before it, and it is not held
  /// while a callback runs, so a callback may ask for the next atlas.
  static Mutex m_lockObj;

  // From any thread.
  void AddCallback(PVRLoadedCallback cb) EXCLUDES(m_lockObj);
  /// Adds `cb` unless `InvokeCallback` has begun, and says whether it did. A callback that asks for its own zip again
  /// thus gets a read of its own, and is not run by the very pass that it was asked from, again and again.
  bool Join(const PVRLoadedCallback& cb) EXCLUDES(m_lockObj);
  /// Calls, on this thread, each requester whose callback has a target, in the order they came. A callback added while
  /// the calls run waits for the next call of `InvokeCallback`. Their exceptions are logged.
  void InvokeCallback(const std::shared_ptr<PVR>& pvr) EXCLUDES(m_lockObj);

  std::string rootPath;
  std::string pvrPath;
  std::string cachedName;
  std::string entryName;
  LoadOptions options = LoadOptions::Default;
  PVRLoadedCallback callback;  ///< Free for the game; it is not among `callbacks`.
  std::vector<PVRLoadedCallback> callbacks GUARDED_BY(m_lockObj);

 private:
  bool m_invoked GUARDED_BY(m_lockObj) = false;
};

}  // namespace quar
