// What a world object does when the player taps it: WindowInput finds the topmost CircleCollider2D
// under a press and calls OnTap on every component of that object that implements this.
#pragma once

namespace sixths {

class ITapHandler {
 public:
  virtual ~ITapHandler() = default;
  virtual void OnTap() = 0;
};

}  // namespace sixths
