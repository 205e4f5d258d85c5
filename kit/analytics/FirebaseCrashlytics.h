// The companion of crash reporting: announces itself when it starts and notes when Firebase is ready
// on the main thread. Placed in the scene next to the Firebase initializer.
#pragma once

#include "platform/engine/Behaviour.h"

namespace sixths {

class FirebaseCrashlytics : public Behaviour {
 public:
  // Nothing reads it besides tests.
  [[nodiscard]] bool isFirebaseReady() const { return _isFirebaseReady; }

 protected:
  void Start() override;

 private:
  bool _isFirebaseReady = false;
};

}  // namespace sixths
