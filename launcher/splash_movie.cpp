/*
 * Plays a video from a URL and reports its end and its errors. `PlayMovieUrl` starts the routine
 * `Play`, which prepares the player, waits frame by frame until it is ready and lets
 * `CheckMovieStatus` apply the wanted status. Errors come through the player's `errorReceived`,
 * which `OnBegin` joins and `OnDestroy` leaves.
 */
#include "launcher/splash_movie.h"

namespace quar {

void SplashMovie::OnBegin() {
  UiRawImage::OnBegin();
  videoPlayer().playOnAwake = false;
  videoPlayer().errorReceived += {HandleOf(this), &SplashMovie::ErrorEventHandler};
}

void SplashMovie::OnDestroy() {
  UiRawImage::OnDestroy();
  // Tests the handle instead of calling `videoPlayer()`, which throws when the player is gone.
  if (m_videoPlayer) m_videoPlayer->errorReceived -= {HandleOf(this), &SplashMovie::ErrorEventHandler};
}

void SplashMovie::SetVisible(bool value) {
  if (IsAlive(Owner()) && IsVisible() != value) Owner()->SetActive(value);
}

void SplashMovie::AddPlayFailEvent(const Action& callback) { (m_playFailCallBack -= callback) += callback; }

void SplashMovie::AddErrorCallback(const VideoPlayer::ErrorHandler& handler) {
  (videoPlayer().errorReceived -= handler) += handler;
}

void SplashMovie::PlayMovieUrl(std::string url, Action callback) {
  StartRoutine(Play(std::move(url), std::move(callback)));
}

Routine SplashMovie::Play(std::string url, Action callback) {
  SetAlpha(1);
  videoPlayer().source = VideoPlayer::Source::Url;
  videoPlayer().errorReceived += [callback](VideoPlayer&, const std::string&) { callback(); };
  videoPlayer().url = std::move(url);
  videoPlayer().Prepare();
  videoPlayer().playOnAwake = false;
  while (!videoPlayer().IsPrepared()) co_await NextFrame();

  m_loaded = true;
  CheckMovieStatus();
  // The end is judged by time alone: a video of 12 seconds calls back after a wait of 12 seconds,
  // even if it was paused or stopped meanwhile.
  if (const double length = videoPlayer().Length(); length > 0 && callback) {
    co_await WaitSeconds{length};
    callback();
  }
}

void SplashMovie::ErrorEventHandler(VideoPlayer& source, const std::string& /*message*/) {
  if (&source == m_videoPlayer.get()) m_playFailCallBack();
}

void SplashMovie::CheckMovieStatus() {
  if (!m_loaded) return;
  switch (m_movieStatus) {
    case MovieStatus::play: return videoPlayer().Play();
    case MovieStatus::paused: return videoPlayer().Pause();
    case MovieStatus::stop: return videoPlayer().Stop();
  }
}

}  // namespace quar
