/*
 * Holds the list of live components and drives them through frames, scene switches and the quit.
 * Objects are not listed themselves; they are reached through their components, and since each has
 * a node, none is missed. A switch is only noted when asked for and carried out after the frame's
 * work. Destroyed components stay listed until the frame's end, so loops over the list need not
 * fear removals.
 */
#include "platform/engine/scenes.h"

#include <map>
#include <optional>

#include "platform/base/console.h"
#include "platform/base/process_wide.h"
#include "platform/engine/asset_bundle.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

struct World {
  std::map<std::string, std::function<void()>> builders;
  std::map<std::string, std::function<void(SceneObject&)>, std::less<>> componentTypes;
  std::vector<Handle<Component>> components;  ///< Oldest first. Dead ones stay until the end of the frame.
  std::string current;
  std::optional<std::string> next;
};

World& TheWorld() { return ProcessWide<World>(); }

/// Visits the components that exist now. `visit` may add more, which moves the list.
void ForEachComponent(auto visit) {
  // The count is taken once and the list indexed, so additions neither break the loop nor join it:
  // with 5 listed and 2 added on the way, 5 are visited.
  const auto& components = TheWorld().components;
  // NOLINTNEXTLINE(modernize-loop-convert)
  for (std::size_t i = 0, count = components.size(); i < count; ++i) visit(*components[i]);
}

void ForgetDeadComponents() {
  // They are freed once the list is whole again, since a destructor may use the scene.
  std::vector<Handle<Component>> dead;
  std::erase_if(TheWorld().components, [&](const Handle<Component>& component) {
    if (component->IsDestroyed()) dead.push_back(component);
    return component->IsDestroyed();
  });
}

/// A scene from a bundle has one line per object: its name, then a ":" before the name of each component type.
void BuildFromText(std::string_view text) {
  const auto& types = TheWorld().componentTypes;
  for (const std::string_view line : SplitAt(text, "\n")) {
    if (line.empty()) continue;
    const auto words = SplitAt(line, ":");
    // "Hero:Mover:Shooter" makes an object Hero and adds a Mover, then a Shooter. A type that
    // fails or is unknown costs only itself; the rest of the line goes on.
    const auto object = SceneObject::Create(std::string(words.front()));
    for (const std::string_view word : std::span(words).subspan(1)) {
      if (const auto type = types.find(word); type != types.end()) {
        Console::Guard([&] { type->second(*object); });
      } else {
        Console::Warning("no component type named " + std::string(word) + " is registered");
      }
    }
  }
}

std::function<void()> FindBuilder(const std::string& name) {
  // Added scenes go before bundle scenes of the same name. The builder is returned as a copy, so
  // it can replace its own entry while it runs.
  if (const auto added = TheWorld().builders.find(name); added != TheWorld().builders.end()) return added->second;
  if (auto text = AssetBundle::FindScene(name)) return [text = std::move(*text)] { BuildFromText(text); };
  return nullptr;
}

}  // namespace

void Scenes::Add(std::string name, std::function<void()> build) {
  TheWorld().builders[std::move(name)] = std::move(build);
}

void Scenes::RegisterComponent(std::string typeName, std::function<void(SceneObject&)> add) {
  TheWorld().componentTypes[std::move(typeName)] = std::move(add);
}

// A later request in the same frame replaces an earlier one.
void Scenes::SwitchTo(std::string name) { TheWorld().next = std::move(name); }
const std::string& Scenes::Current() { return TheWorld().current; }
const std::vector<Handle<Component>>& Scenes::AllComponents() { return TheWorld().components; }
void Scenes::Enlist(Handle<Component> component) { TheWorld().components.push_back(std::move(component)); }

Handle<SceneObject> Scenes::FindObject(std::string_view name) {
  for (const auto& component : AllComponents()) {
    // The activity check also passes over destroyed objects whose components are still listed.
    if (component->Name() == name && component->Owner()->IsActiveInHierarchy()) return component->Owner();
  }
  return nullptr;
}

void Scenes::RunFrame() {
  ForEachComponent([](Component& component) { component.RunFrame(); });
  ForEachComponent([](Component& component) { component.ResumeRoutines(); });
  // The request is cleared before the scene is entered, so one made while the new scene is built
  // stays for the next frame.
  if (const auto next = std::exchange(TheWorld().next, std::nullopt)) Enter(*next);
  ForgetDeadComponents();
}

void Scenes::Enter(const std::string& name) {
  // Looked up before anything is destroyed, so an unknown name costs nothing.
  const auto build = FindBuilder(name);
  if (!build) return Console::Error("there is no scene named " + name);
  DestroyRoots(false);
  // Set between the two steps: OnDestroy still sees the old name, and the new objects' OnCreate
  // sees the new one.
  TheWorld().current = name;
  Console::Guard(build);
}

void Scenes::DestroyRoots(bool survivorsToo) {
  ForEachComponent([survivorsToo](Component& component) {
    SceneObject& object = *component.Owner();
    // Only roots are destroyed here, as they take their children along. A destroyed object has no
    // node, so that is asked first.
    if (!object.IsDestroyed() && !object.Node()->Parent() && (survivorsToo || !object.m_survives)) object.Destroy();
  });
}

void Scenes::Quit() {
  ForEachComponent([](Component& component) {
    // A pass of its own, so that OnQuit can still reach the other objects. An earlier OnQuit may
    // have destroyed this one.
    if (!component.IsDestroyed()) Console::Guard([&] { component.OnQuit(); });
  });
  DestroyRoots(true);
  ForgetDeadComponents();
}

}  // namespace quar
