#include "platform/engine/video_player.h"

#include "platform/base/byte_reader.h"
#include "platform/base/errors.h"
#include "platform/system/clock.h"
#include "platform/system/web_request.h"

namespace quar {
namespace {

/// The content of the first box of that type among `boxes`.
ByteView FindBox(ByteView boxes, std::string_view type) {
  for (ByteReader reader(boxes); reader.Remaining() > 0;) {
    const std::int64_t start = reader.Position();
    std::uint64_t size = LoadBig(reader.Take(4));
    const std::string_view name = AsText(reader.Take(4));
    if (size == 1) size = LoadBig(reader.Take(8));
    const auto headSize = static_cast<std::uint64_t>(reader.Position() - start);
    const ByteView content = reader.Take(size == 0 ? reader.Remaining() : static_cast<std::int64_t>(size - headSize));
    if (name == type) return content;
  }
  throw FormatError("the file has no movie header");
}

double Mp4Seconds(ByteView file) {
  ByteReader header(FindBox(FindBox(file, "moov"), "mvhd"));
  const int timeWidth = header.Take(4).front() == 1 ? 8 : 4;
  header.Take(std::int64_t{2} * timeWidth);
  const std::uint64_t ticksPerSecond = LoadBig(header.Take(4));
  const std::uint64_t ticks = LoadBig(header.Take(timeWidth));
  return ticksPerSecond == 0 ? 0 : static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

}  // namespace

void VideoPlayer::Prepare() {
  if (m_fetch) m_fetch->Stop();
  Stop();
  m_prepared = false;
  m_length = 0;
  m_fetch = StartRoutine(Fetch());
}

Routine VideoPlayer::Fetch() {
  WebRequest request(source == Source::Url ? url : "");
  co_await request.Send();

  std::string error = request.ErrorText();
  try {
    if (error.empty()) m_length = Mp4Seconds(request.Body());
  } catch (const Error& unreadable) {
    error = unreadable.what();
  }
  m_prepared = error.empty();
  if (!m_prepared) errorReceived(*this, "cannot play " + request.Url() + ": " + error);
  if (playOnAwake) Play();
}

VideoPlayer::State VideoPlayer::CurrentState() const {
  const bool over = m_state == State::Playing && m_played + (Clock::FrameTime() - m_playingSince) >= m_length;
  return over ? State::Stopped : m_state;
}

void VideoPlayer::Play() {
  if (!m_prepared || CurrentState() == State::Playing) return;
  if (m_state != State::Paused) m_played = 0;
  m_state = State::Playing;
  m_playingSince = Clock::FrameTime();
}

void VideoPlayer::Pause() {
  if (!m_prepared || m_state == State::Paused) return;
  m_played = CurrentState() == State::Playing ? m_played + (Clock::FrameTime() - m_playingSince) : 0;
  m_state = State::Paused;
}

void VideoPlayer::Stop() { m_state = State::Stopped; }

}  // namespace quar
