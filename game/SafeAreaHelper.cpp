/*
 * Fills s once at start; a mover already assigned there is kept.
 */
#include "game/SafeAreaHelper.h"

#include "platform/engine/GameObject.h"

namespace sixths {

void SafeAreaHelper::Start() {
  if (s) return;
  SafeZoneMover* own = GetComponent<SafeZoneMover>();
  s = own != nullptr ? own : gameObject()->AddComponent<SafeZoneMover>();
}

}  // namespace sixths
