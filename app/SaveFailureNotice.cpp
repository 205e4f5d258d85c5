/*
 * Shows the label once PlayerPrefs has counted a failed write; UpdateDue returns Now under exactly
 * the conditions in which Update acts, so the two tests must change together.
 */
#include "app/SaveFailureNotice.h"

#include "platform/engine/PlayerPrefs.h"

namespace sixths {

FrameDue SaveFailureNotice::UpdateDue() const {
  const GameObject* shown = label.Get();
  return shown == nullptr || shown->activeSelf() || PlayerPrefs::FailedWrites() == 0 ? FrameDue::Never() : FrameDue::Now();
}

void SaveFailureNotice::Update() {
  GameObject* shown = label.Get();
  if (shown == nullptr || shown->activeSelf() || PlayerPrefs::FailedWrites() == 0) return;
  shown->SetActive(true);
}

}  // namespace sixths
