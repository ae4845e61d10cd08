#include "platform/engine/component.h"

#include "platform/base/console.h"
#include "platform/engine/scene_object.h"

namespace quar {

const std::string& Component::Name() const { return m_owner ? m_owner->Name() : EngineObject::Name(); }

void Component::Destroy() {
  if (m_dying) return;
  const auto self = HandleOf(this);
  AnnounceDestruction();
  EngineObject::Destroy();
  if (m_owner) std::erase(m_owner->m_components, self);
}

std::shared_ptr<RunningRoutine> Component::StartRoutine(Routine routine) {
  auto running = std::make_shared<RunningRoutine>(std::move(routine));
  if (IsRunning()) {
    const auto keepAlive = HandleOf(this);
    m_routines.push_back(running);
    running->ResumeIfDue();
  } else {
    Console::Error("cannot start a routine on " + ToString() + ", which is inactive or destroyed");
    running->Stop();
  }
  return running;
}

bool Component::IsRunning() const { return !m_dying && m_owner && m_owner->IsActiveInHierarchy(); }

void Component::RunFrame() {
  if (IsRunning() && !std::exchange(m_begun, true)) Console::Guard([this] { OnBegin(); });
  if (IsRunning()) Console::Guard([this] { OnFrame(); });
}

void Component::ResumeRoutines() {
  // By index and by copy: a routine may start or stop routines.
  for (std::size_t i = 0; i < m_routines.size(); ++i) {  // NOLINT(modernize-loop-convert)
    std::shared_ptr(m_routines[i])->ResumeIfDue();
  }
  std::erase_if(m_routines, [](const auto& routine) { return routine->IsDone(); });
}

void Component::StopRoutines() {
  for (const auto& routine : std::exchange(m_routines, {})) routine->Stop();
}

void Component::AnnounceDestruction() {
  if (std::exchange(m_dying, true)) return;
  StopRoutines();
  Console::Guard([this] { OnDestroy(); });
}

}  // namespace quar
