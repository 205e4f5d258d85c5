// Draws one frame of the scene: the main camera's background, then every world SpriteRenderer and
// TextMesh through the camera (lowest sortingOrder first, then scene order), then the interface
// canvases on top. The frame loop calls Draw once per frame after Engine::Step.
#pragma once

#include <functional>
#include <vector>

#include "platform/render/IRenderBackend.h"

namespace sixths {

class Component;

class SceneRenderer {
 public:
  // Draws the interface after the world (installed by the widget layer).
  using InterfacePass = std::function<void(IRenderBackend& backend)>;

  void Draw(IRenderBackend& backend);
  // The world and interface passes without BeginFrame/EndFrame, for callers that frame themselves.
  void DrawContent(IRenderBackend& backend);
  void SetInterfacePass(InterfacePass pass) { interface_ = std::move(pass); }

 private:
  struct Item {
    int sortingOrder;
    std::size_t sequence;
    Component* component;
  };
  InterfacePass interface_;
  std::vector<Item> items_;
};

}  // namespace sixths
