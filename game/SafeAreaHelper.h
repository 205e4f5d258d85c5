// Makes sure an interface rectangle is kept inside the safe area: when it starts it takes the
// SafeZoneMover set in the scene, or the object's own, adding one when there is none.
#pragma once

#include "game/SafeZoneMover.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class SafeAreaHelper : public Behaviour {
 public:
  Ref<SafeZoneMover> s;

  SafeAreaHelper() = default;
  SafeAreaHelper(const SafeAreaHelper&) = default;

 protected:
  void Start() override;
};

}  // namespace sixths
