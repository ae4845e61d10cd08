#include "platform/system/routine.h"

#include "platform/base/console.h"
#include "platform/system/clock.h"

namespace quar {

namespace detail {

std::optional<double> RoutineFrame::Advance(const bool& stopped) {
  RoutinePromiseBase& promise = Promise();
  for (;;) {
    if (promise.inner) {
      if (const auto seconds = promise.inner->Advance(stopped)) return seconds;
    }
    if (stopped) return std::nullopt;
    m_frame.resume();
    if (m_frame.done()) return std::nullopt;
    if (!promise.inner) return promise.seconds;
  }
}

void RoutineFrame::RethrowError() const {
  if (Promise().error) std::rethrow_exception(Promise().error);
}

}  // namespace detail

void RunningRoutine::Stop() {
  m_done = true;
  if (!m_running) m_routine.reset();
}

void RunningRoutine::ResumeIfDue() {
  if (!m_routine || m_running || Clock::FrameCount() < m_dueFrame || Clock::FrameTime() < m_dueTime) return;

  m_running = true;
  const std::optional<double> seconds = m_routine->Advance(m_done);
  m_running = false;
  Console::Guard([&routine = *m_routine] { routine.RethrowError(); });

  if (!seconds || m_done) return Stop();
  m_dueFrame = Clock::FrameCount() + 1;
  m_dueTime = Clock::FrameTime() + *seconds;
}

}  // namespace quar
