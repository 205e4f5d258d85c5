#include "app/KitServices.h"

#include "app/GameInterface.h"
#include "app/NativePopupView.h"
#include "app/TestAdView.h"
#include "kit/analytics/FirebaseCrashlytics.h"
#include "kit/analytics/FirebaseInitializer.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/consent/GAIDGetter.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/DesktopNativePopups.h"

namespace sixths {

void KitServices::Build(const Settings& settings) {
  // Native popups (alerts and dialogs the kit shows) are drawn over everything else.
  GameObject::Create("NativePopupView")
      ->AddComponent<NativePopupView>(DesktopNativePopups::Shared())
      ->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);

  // What the desktop mediation SDK shows (test ads, banners, its debugger) covers the game and the popups.
  auto* testAds = GameObject::Create("TestAdView")->AddComponent<TestAdView>();
  testAds->developerKeys = settings.application.developerKeys;
  testAds->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);

  // Firebase start-up, crash reporting and the remote configuration, fetched once as Firebase is ready.
  GameObject* firebase = GameObject::Create("Firebase");
  firebase->AddComponent<FirebaseInitializer>();
  firebase->AddComponent<FirebaseCrashlytics>();
  auto* remoteConfig = GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
  remoteConfig->_isLog = settings.scene.firebaseRemoteConfig.isLog;
  for (const auto& entry : settings.scene.firebaseRemoteConfig.defaultData) {
    remoteConfig->defaultData.push_back({entry.key, entry.value});
  }

  // The advertising id is asked for as the scene wakes.
  GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>()->isLog = settings.scene.gaidGetter.isLog;
}

}  // namespace sixths
