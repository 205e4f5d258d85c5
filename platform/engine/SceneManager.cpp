/*
 * Keeps the registered scenes, the active name and one waiting request in a single state object.
 * LoadScene either loads at once through LoadNow or parks the name, which RunPendingLoad later
 * hands to LoadNow. A load destroys the old scene objects, records the new name, then runs the
 * assembly between World's begin and end calls.
 */
#include "platform/engine/SceneManager.h"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/World.h"

namespace sixths {

namespace {
struct State {
  std::map<std::string, SceneManager::Assembly, std::less<>> scenes;
  std::string active;
  std::optional<std::string> pending;
  // Above zero while LoadNow destroys and assembles, so a LoadScene made from there is parked
  // instead of nesting.
  int loading = 0;
};

State& S() {
  static State state;
  return state;
}
}  // namespace

void SceneManager::RegisterScene(std::string name, Assembly assembly) {
  S().scenes[std::move(name)] = std::move(assembly);
}

bool SceneManager::HasScene(std::string_view name) { return S().scenes.find(name) != S().scenes.end(); }

bool SceneManager::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    Debug::LogError(fmt::format("LoadScene: no scene named '{}' is registered; register it with "
                                "SceneManager::RegisterScene first",
                                name));
    return false;
  }
  if (Engine::InFrame() || World::InCallback() || S().loading > 0) {
    // One slot, last request wins: asking for A and then B in the same frame loads only B.
    S().pending = std::string(name);
    return true;
  }
  LoadNow(std::string(name));
  return true;
}

const std::string& SceneManager::activeSceneName() { return S().active; }

bool SceneManager::loadPending() { return S().pending.has_value(); }

void SceneManager::Assemble(const Assembly& assembly) {
  World::BeginAssembly();
  // A builder that throws leaves part of its scene, which still wakes; the assembly always ends.
  GuardEntry("SceneManager.Assemble", assembly);
  World::EndAssembly();
}

void SceneManager::RunPendingLoad() {
  // A load requested while loading runs right after it.
  while (S().pending) {
    std::string name = std::move(*S().pending);
    // Emptied before the load, so a request made by the assembly survives for the next turn of the
    // loop.
    S().pending.reset();
    LoadNow(name);
  }
}

void SceneManager::LoadNow(const std::string& name) {
  State& s = S();
  ++s.loading;
  World::DestroySceneObjects();
  s.active = name;
  // Copied: the assembly may register scenes itself.
  Assembly assembly = s.scenes.at(name);
  Assemble(assembly);
  --s.loading;
  // Inside a frame, the RunPendingLoad loop that called this picks up a parked request itself.
  if (s.loading == 0 && !Engine::InFrame()) RunPendingLoad();
}

void SceneManager::Reset() {
  S().scenes.clear();
  S().active.clear();
  S().pending.reset();
  S().loading = 0;
}

}  // namespace sixths
