/*
 * Runs atlas reads and pack extraction on a pool of workers, and heavy calls on a thread of their
 * own. Each worker calls `OnUpdate`, which takes one item and lets `Perform` choose between
 * `ReadPVR` and `ExtractPakAssets`. `AddPVRLoad` notes each read by its zip path so that later
 * requests can join it, and the note goes when the read ends, however it ends. Items handed back
 * wait in a third queue until `ProcessMsg` runs their `doneCb`.
 */
#include "assets/thread_manager.h"

#include "assets/asset_pack.h"
#include "platform/base/console.h"
#include "platform/system/file_system.h"
#include "platform/system/zip_reader.h"

namespace quar {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdlePause = 1ms;
constexpr auto kPauseAfterEntry = 8ms;

void LogCurrentError() {
  const ErrorReport error = CurrentError();
  Console::Error(error.stack);
  Console::Error(error.message);
}

// `type` is a plain field that may disagree with the object's class; the mismatch then ends as a
// logged error.
template <class Event>
std::shared_ptr<Event> As(const std::shared_ptr<ThreadEvent>& evt) {
  if (auto typed = std::dynamic_pointer_cast<Event>(evt)) return typed;
  throw InvalidCastError("the work item is not a " + TypeName(typeid(Event)));
}

}  // namespace

void ThreadManager::Init(int threadNum) {
  const MutexLock lock(m_lockObj);
  for (int i = 0; i < threadNum; ++i) {
    m_threads.push_back(std::make_shared<Worker>(std::bind_front(&ThreadManager::OnUpdate, this)));
  }
}

void ThreadManager::OnDestory() {
  // Round after round, since a callback may start the heavy thread again while we wait for it.
  for (;;) {
    MutexLock lock(m_lockObj);
    auto threads = std::exchange(m_threads, {});
    if (m_heavyThread) threads.push_back(m_heavyThread);
    // The threads waited for below may need this lock, for instance in `ForgetPending`, so holding
    // it while waiting would deadlock.
    lock.Unlock();
    if (threads.empty()) return;

    // All are asked before the first wait, so that they wind down side by side.
    for (const auto& thread : threads) thread->RequestStop();
    for (const auto& thread : threads) thread->Stop();
    lock.Lock();
    // The heavy thread was added last, so `back()` is that thread if there was one. One set in the
    // meantime differs and is left for the next round.
    if (m_heavyThread == threads.back()) m_heavyThread = nullptr;
  }
}

// Erases by path, whichever read is noted there. The item itself stays queued and keeps its
// callbacks.
void ThreadManager::RemoveThreadEvent(const ThreadEvent& evt) {
  const MutexLock lock(m_lockObj);
  if (const auto* load = dynamic_cast<const LoadPVRThreadEvent*>(&evt)) m_pvrLoadEvtDict.erase(load->pvrPath);
}

void ThreadManager::ForgetPending(const LoadPVRThreadEvent& evt) {
  const MutexLock lock(m_lockObj);
  // The path alone is not enough: a callback may have asked for the same zip again, and its new
  // item then stands under this key.
  if (const auto pending = m_pvrLoadEvtDict.find(evt.pvrPath);
      pending != m_pvrLoadEvtDict.end() && pending->second.get() == &evt) {
    m_pvrLoadEvtDict.erase(pending);
  }
}

void ThreadManager::Refuse(const std::string& name) {
  MutexLock lock(m_lockObj);
  m_badPvrs[name] = true;
  lock.Unlock();
  Console::Error("badpvr:" + name);
}

void ThreadManager::AddPVRLoad(std::string rootPath, std::string pvrPath, std::string cachedName, std::string entryName,
                               PVRLoadedCallback callback, LoadOptions options, Args args) {
  const MutexLock lock(m_lockObj);
  if (m_badPvrs.contains(pvrPath + "/" + entryName)) return;

  // For a new zip this creates an empty entry, hence the test of `evt`. Being a reference, it also
  // lets a new item replace one whose callbacks have begun.
  auto& evt = m_pvrLoadEvtDict[pvrPath];
  // A request that joins adds only its callback; its own entry name, options and `args` are
  // dropped.
  if (evt && evt->Join(callback)) return;

  evt = std::make_shared<LoadPVRThreadEvent>();
  evt->rootPath = std::move(rootPath);
  evt->pvrPath = std::move(pvrPath);
  evt->cachedName = std::move(cachedName);
  evt->entryName = std::move(entryName);
  evt->options = options;
  evt->args = std::move(args);
  evt->AddCallback(std::move(callback));
  // Queued last, because a worker may take the item at once and needs every field filled in.
  m_threadEvts.Push(evt);
}

void ThreadManager::AddHeavyCall(std::function<void()> action) {
  const auto evt = std::make_shared<HeavyFuncThreadEvent>();
  evt->action = std::move(action);
  m_heavyEvts.Push(evt);

  const MutexLock lock(m_lockObj);
  // Tested and set under the lock, so that two callers cannot start two threads and break the
  // order of the calls.
  if (!m_heavyThread)
    m_heavyThread = std::make_shared<Worker>([this](const std::stop_token&) { return DoHeavyCall(); });
}

void ThreadManager::ProcessMsg() {
  m_evtProcessed.Deliver([](const std::shared_ptr<ThreadEvent>& evt) {
    if (evt) evt->doneCb(*evt);
  });
}

std::chrono::milliseconds ThreadManager::OnUpdate(const std::stop_token& stop) {
  const auto evt = m_threadEvts.TryPop().value_or(nullptr);
  // Counted after the pop and before the work. With two items queued, a lone worker returns 0 ms
  // after the first and 1 ms after the second.
  const bool backlog = m_threadEvts.Size() > 0;
  try {
    if (evt) Perform(evt, stop);
  } catch (...) {
    LogCurrentError();
  }
  return backlog ? 0ms : kIdlePause;
}

std::chrono::milliseconds ThreadManager::DoHeavyCall() {
  const auto evt = m_heavyEvts.TryPop().value_or(nullptr);
  try {
    if (evt && evt->action) evt->action();
  } catch (...) {
    LogCurrentError();
  }
  return kIdlePause;
}

void ThreadManager::Perform(const std::shared_ptr<ThreadEvent>& evt, const std::stop_token& stop) {
  if (evt->type == ThreadEventType::ExtractPak) return ExtractPakAssets(*As<ExtractThreadEvent>(evt), stop);
  // Any other type is dropped here without an error; heavy calls have their own queue.
  if (evt->type != ThreadEventType::ReadPVR) return;
  const auto load = As<LoadPVRThreadEvent>(evt);
  // The read can be joined until `ReadPVR` returns or throws. The error is passed on for
  // `OnUpdate` to log, and a later request starts a new read.
  try {
    ReadPVR(load, stop);
  } catch (...) {
    ForgetPending(*load);
    throw;
  }
  ForgetPending(*load);
}

void ThreadManager::ReadPVR(const std::shared_ptr<LoadPVRThreadEvent>& evt, const std::stop_token& stop) {
  // `rootPath` is joined without a separator: "data/" and "ui/hero" give "data/ui/hero.zip", as
  // does "ui/hero.zip".
  const std::string path = evt->rootPath + evt->pvrPath + (evt->pvrPath.ends_with(".zip") ? "" : ".zip");
  if (!FileExists(path)) return;
  ZipReader zip(path);
  const auto entry = zip.NextFileEndingWith(evt->entryName);
  if (!entry) return;

  const std::string name = evt->pvrPath + "/" + evt->entryName;
  const std::uint32_t size = zip.SizeOf(*entry);
  // Tested before a buffer is filled. The limit of 268435456 bytes also keeps the cast to `int`
  // below in range.
  if (size > kMaxAtlasBytes) return Refuse(name);
  const auto buffer = ByteArray::FillPoolBytes(size, [&](Bytes& storage) { zip.Append(*entry, storage, stop); });
  if (!buffer) return;  // Stopped within the entry.
  if (!AsText(Slice(*buffer->bytes(), 0, size)).starts_with("PVR")) return Refuse(name);

  const auto pvr = std::make_shared<PVR>();
  // No texture is made on this worker; the atlas keeps the buffer for `CreateTexture`. If parsing
  // throws, the entry is not marked as refused, so it can be requested again.
  pvr->LoadFromBytes(buffer, static_cast<int>(size), 0, false);
  PVRLoadedDelegate(pvr, evt, name);
}

void ThreadManager::ExtractPakAssets(const ExtractThreadEvent& evt, const std::stop_token& stop) {
  const auto text = [args = Slice(evt.args, 0, 3)](std::size_t index) { return ToUtf8(args[index].ToString()); };
  AssetPack pack(JoinPath(text(0), text(1)));
  if (!pack.ReadMarker()) return evt.finishCb(false);

  std::vector<AssetPack::Entry> entries;
  try {
    // The whole table is read before the first entry is extracted, so a bad table is reported
    // before anything is unpacked.
    entries = pack.ReadTable(text(2));
  } catch (const Error&) {
    LogCurrentError();
    return evt.finishCb(false);
  }

  for (std::size_t done = 0; done < entries.size() && !stop.stop_requested();) {
    // `done` already counts this entry below: four entries report 0.25, 0.5 and 0.75, and the
    // fourth calls `finishCb`.
    const AssetPack::Entry& entry = entries[done++];
    if (!pack.Extract(entry, stop)) return;
    if (done < entries.size()) {
      evt.progCb(entry.name, static_cast<float>(done) / static_cast<float>(entries.size()));
    } else {
      evt.finishCb(true);
    }
    Worker::Pause(stop, kPauseAfterEntry);
  }
}

// The map is copied, but its items are shared with the workers.
ThreadManager::PendingAtlases ThreadManager::pvrLoadEvtDict() const {
  const MutexLock lock(m_lockObj);
  return m_pvrLoadEvtDict;
}

void ThreadManager::SetPvrLoadEvtDict(PendingAtlases pending) {
  const MutexLock lock(m_lockObj);
  // After the swap the parameter holds the old map, which is destroyed after the lock is released.
  m_pvrLoadEvtDict.swap(pending);
}

ThreadManager::RefusedAtlases ThreadManager::badPvrs() const {
  const MutexLock lock(m_lockObj);
  return m_badPvrs;
}

void ThreadManager::SetBadPvrs(RefusedAtlases refused) {
  const MutexLock lock(m_lockObj);
  m_badPvrs.swap(refused);
}

std::shared_ptr<Worker> ThreadManager::heavyThread() const {
  const MutexLock lock(m_lockObj);
  return m_heavyThread;
}

void ThreadManager::SetHeavyThread(std::shared_ptr<Worker> thread) {
  const MutexLock lock(m_lockObj);
  // As above, the old thread's handle is released outside the lock.
  m_heavyThread.swap(thread);
}

}  // namespace quar
