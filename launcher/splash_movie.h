#pragma once

#include "platform/base/errors.h"
#include "platform/base/type_name.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_elements.h"
#include "platform/engine/video_player.h"

namespace quar {

/// An image that shows a video from a URL. It needs a UI rectangle and a `VideoPlayer` on its scene object; using one
/// that is missing is an `InvalidOperationError`.
class SplashMovie : public UiRawImage {
 public:
  enum class MovieStatus { play = 0, paused = 1, stop = 2 };

  bool IsVisible() const { return Owner()->IsActive(); }
  void SetVisible(bool value);

  UiRect& uirect() { return Sibling(m_uirect); }
  Vector2 position() { return uirect().AnchoredPosition(); }
  void SetPosition(Vector2 value) { uirect().SetAnchoredPosition(value); }
  // Writing a value that is already there leaves the element alone.
  float x() { return position().x; }
  void SetX(float value) {
    if (value != x()) SetPosition({value, y()});
  }
  float y() { return position().y; }
  void SetY(float value) {
    if (value != y()) SetPosition({x(), value});
  }

  virtual float alpha() const { return color.a; }
  virtual void SetAlpha(float value) {
    if (value != color.a) color.a = value;
  }

  // Both hear of every error of the player, and hold each callback once.
  void AddPlayFailEvent(const Action& callback);
  void AddErrorCallback(const VideoPlayer::ErrorHandler& handler);

  /// Calls back when the video has run its length, and on every error of the player from now on, also during later
  /// videos. A video without a length never calls back.
  void PlayMovieUrl(std::string url, Action callback = nullptr);

 protected:
  void OnBegin() override;
  void OnDestroy() override;

  VideoPlayer& videoPlayer() { return Sibling(m_videoPlayer); }
  AudioSource& audioSource() { return Sibling(m_audioSource); }

  Handle<UiRect> m_uirect;
  Handle<VideoPlayer> m_videoPlayer;
  Handle<AudioSource> m_audioSource;
  MovieStatus m_movieStatus = MovieStatus::play;  ///< What to do once the video is prepared.
  bool m_loaded = false;

 private:
  template <class T>
  T& Sibling(Handle<T>& cached) const {
    if (!IsAlive(cached)) cached = Owner()->GetComponent<T>();
    if (!cached) throw InvalidOperationError(Name() + " has no " + TypeName(typeid(T)));
    return *cached;
  }

  Routine Play(std::string url, Action callback);
  void ErrorEventHandler(VideoPlayer& source, const std::string& message);
  void CheckMovieStatus();

  Action m_playFailCallBack;
};

}  // namespace quar
