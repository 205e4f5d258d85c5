#include "kit/analytics/FirebaseCrashlytics.h"

#include "kit/analytics/FirebaseInitializer.h"
#include "platform/engine/Debug.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<FirebaseCrashlytics, Behaviour> registration{"FirebaseCrashlytics"};
}  // namespace

void FirebaseCrashlytics::Start() {
  Debug::Log("Crashlytics Init");
  if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
    // Bound to this component: never called once it is destroyed.
    initializer->onFirebaseInitialized.Subscribe([this] { _isFirebaseReady = true; }, *this);
  }
}

}  // namespace sixths
