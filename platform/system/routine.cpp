#include "platform/system/routine.h"

#include "platform/base/console.h"
#include "platform/system/clock.h"

namespace quar {

std::optional<double> Routine::Advance(const bool& stopped) {
  promise_type& promise = m_frame.promise();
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

void Routine::RethrowError() const {
  if (m_frame.promise().error) std::rethrow_exception(m_frame.promise().error);
}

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
