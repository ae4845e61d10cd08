/*
 * Builds the start-up scene in code: a canvas with its named elements, and a launcher object whose
 * `GamePreUpdate` gets references to them. The build function is handed to `Scenes` under a name,
 * and the switch to that name follows.
 */
#include "player/boot_scene.h"

#include "launcher/canvas_math_size.h"
#include "launcher/game_pre_update.h"
#include "platform/engine/scenes.h"

namespace quar {
namespace {

void BuildBootScene() {
  const auto canvas = SceneObject::Create<UiRect>("Canvas");
  canvas->AddComponent<CanvasScaler>();
  canvas->AddComponent<CanvasMathSize>();
  const auto element = [&](const char* name) { return SceneObject::Create<UiRect>(name, canvas); };

  const auto splash = element("Splash");
  splash->AddComponent<VideoPlayer>();
  splash->AddComponent<AudioSource>();
  const auto movie = splash->AddComponent<SplashMovie>();
  const auto background = element("Background");
  background->SetActive(false);

  const auto launcher = SceneObject::Create("Launcher");
  // Braced initializers run in order, so the elements named here join the canvas in this order.
  // One `SplashMovie` serves as both the splash image and the movie.
  const auto boot = launcher->AddComponent<GamePreUpdate>(GamePreUpdate::SceneReferences{
      .m_bgImage = background->AddComponent<UiImage>(),
      .m_rectMsg = element("Message")->AddComponent<UiText>(),
      .m_rectPanel = element("Panel")->AddComponent<UiImage>(),
      .m_loadingImage = element("LoadingIcon")->Node(),
      .m_assetsLoader = launcher->AddComponent<AssetsLoader>(),
      .m_splashImage = movie,
      .m_splashMovie = movie,
  });
  // The buttons come last because their click handlers are bound to `boot`, which has to exist
  // first.
  element("Cancel")->AddComponent<UiButton>()->clicked = {boot, &GamePreUpdate::OnCancelClick};
  element("Confirm")->AddComponent<UiButton>()->clicked = {boot, &GamePreUpdate::OnConfirmClick};
}

}  // namespace

void EnterBootScene() {
  Scenes::Add("Boot", BuildBootScene);
  Scenes::SwitchTo("Boot");
}

}  // namespace quar
