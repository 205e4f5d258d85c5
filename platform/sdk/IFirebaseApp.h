// The Firebase app as the kit's start-up sees it: one asynchronous check that Firebase can run on the
// device (and a fix where possible). FirebaseInitializer is the caller; the desktop implementation is
// DesktopFirebaseApp, whose results come from the settings.
#pragma once

#include <functional>
#include <memory>

#include "platform/sdk/DependencyStatus.h"

namespace sixths {

class IFirebaseApp {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;

  virtual ~IFirebaseApp() = default;

  // Starts the check. `onDone` runs once, on the SDK's worker thread, never on the caller's: it must
  // not touch the engine.
  virtual void CheckAndFixDependenciesAsync(CheckDone onDone) = 0;

  // The app the kit talks to: the installed one, else a process-wide DesktopFirebaseApp with its
  // defaults (always available). Safe from any thread.
  [[nodiscard]] static std::shared_ptr<IFirebaseApp> Current();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IFirebaseApp> app);
};

}  // namespace sixths
