// Scenes are assembly functions registered by name. Loading one destroys every scene object not kept
// by DontDestroyOnLoad, then runs the assembly; the objects it makes wake together when it returns,
// in creation order, so each Awake sees the whole scene. Called by the app and by tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sixths {

class SceneManager {
 public:
  using Assembly = std::function<void()>;

  // Registers (or replaces) the scene `name`.
  static void RegisterScene(std::string name, Assembly assembly);
  [[nodiscard]] static bool HasScene(std::string_view name);

  // Loads `name`. Outside the frame loop it happens at once; requested during a frame (from a
  // callback, routine or tween) it happens at the end of that frame, after the destroy queue, so that
  // no callback's own object is destroyed under it. An unknown name is an error line and false.
  static bool LoadScene(std::string_view name);
  // The name of the scene loaded last ("" before any load).
  [[nodiscard]] static const std::string& activeSceneName();
  // True when a load waits for the end of the frame.
  [[nodiscard]] static bool loadPending();

  // Runs `assembly` as a scene's content without destroying anything: what it makes wakes together.
  static void Assemble(const Assembly& assembly);

  // --- driven by Engine
  static void RunPendingLoad();
  static void Reset();

 private:
  static void LoadNow(const std::string& name);
};

}  // namespace sixths
