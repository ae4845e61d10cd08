#pragma once

#include <string>

#include "platform/base/bytes.h"
#include "platform/engine/component.h"
#include "platform/system/delegate.h"

namespace quar {

/// Where a video's sound would go.
struct AudioSource : Component {};

/// Fetches an MP4 file, learns its length and keeps its state of play. It decodes nothing.
class VideoPlayer : public Component {
 public:
  enum class Source { Clip, Url };
  enum class State { Stopped, Playing, Paused };
  using ErrorHandler = Delegate<void(VideoPlayer& source, const std::string& message)>;

  Source source = Source::Clip;
  std::string url;
  bool playOnAwake = true;  ///< Plays as soon as the video is prepared.
  ErrorHandler errorReceived;

  /// Forgets the previous video and fetches `url`. Some frames later the player is prepared or has raised its error.
  void Prepare();
  bool IsPrepared() const { return m_prepared; }

  /// In seconds; 0 until the video is prepared.
  double Length() const { return m_length; }

  /// A video that has played for its length stops.
  State CurrentState() const;
  void Play();
  void Pause();
  void Stop();

 private:
  Routine Fetch();

  std::shared_ptr<RunningRoutine> m_fetch;
  bool m_prepared = false;
  double m_length = 0;
  State m_state = State::Stopped;
  double m_played = 0;        ///< Seconds played before the last `Play`.
  double m_playingSince = 0;  ///< Frame time of the last `Play`.
};

}  // namespace quar
