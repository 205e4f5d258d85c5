// One line on screen while the preferences cannot be written: "Progress is not being saved". It
// watches PlayerPrefs' count of failed writes each frame (one atomic read) and shows its label from
// the first failure on, for the rest of the run; the log has the cause.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace sixths {

class SaveFailureNotice : public Behaviour {
 public:
  static constexpr const char* TEXT = "Progress is not being saved";

  // The label shown on the first failure; hidden until then.
  Ref<GameObject> label;

  SaveFailureNotice() = default;
  SaveFailureNotice(const SaveFailureNotice&) = default;

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
};

}  // namespace sixths
