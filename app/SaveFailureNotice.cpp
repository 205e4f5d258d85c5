#include "app/SaveFailureNotice.h"

#include "platform/engine/PlayerPrefs.h"

namespace sixths {

void SaveFailureNotice::Update() {
  GameObject* shown = label.Get();
  if (shown == nullptr || shown->activeSelf() || PlayerPrefs::FailedWrites() == 0) return;
  shown->SetActive(true);
}

}  // namespace sixths
