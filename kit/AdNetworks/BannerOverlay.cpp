#include "kit/AdNetworks/BannerOverlay.h"

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

float BannerOverlay::BannerHeight() { return Screen::dpi() / DPI_PER_BANNER_PIXEL; }

void BannerOverlay::Start() { StartCoroutine(WaitForAds()); }

Routine BannerOverlay::WaitForAds() {
  for (int i = 0; i < WAIT_FRAMES; ++i) co_await NextFrame{};
  while (true) {
    const AdNetworksManager* manager = AdNetworksManager::Existing();
    if (manager != nullptr && manager->IsInitialized()) break;
    co_await NextFrame{};
  }
  Create();
}

void BannerOverlay::Create() {
  IAdnetworksManager* ads = AdNetworksManager::Current();
  const BannerAdUnit* banner = ads != nullptr ? ads->GetBanner("") : nullptr;
  // Without a default banner there is no edge to draw at.
  if (banner == nullptr) return;
  const float edge = banner->adPosition == BannerAdUnit::Position::Top ? 1.f : 0.f;

  Debug::Log(LOG_LINE);
  gameObject()->SetName(OBJECT_NAME);

  GameObject* panel = GameObject::Create(CANVAS_NAME, transform());
  panel->AddComponent<RectTransform>();
  panel->AddComponent<Canvas>()->sortingOrder = CANVAS_ORDER;
  auto* scaler = panel->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetReferenceResolution({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
  scaler->SetScaleFactor(1.f);
  _panel = panel;

  GameObject* strip = GameObject::Create(IMAGE_NAME, panel->transform());
  auto* rect = strip->AddComponent<RectTransform>();
  auto* image = strip->AddComponent<Image>();
  image->color = Color(0.f, 0.f, 0.f, ALPHA);
  image->raycastTarget = false;
  rect->SetLocalScale(Vector3::one());
  rect->SetAnchorMin({0.f, edge});
  rect->SetAnchorMax({1.f, edge});
  rect->SetPivot({0.5f, edge});
  rect->SetSizeDelta({0.f, BannerHeight()});
  rect->SetAnchoredPosition({0.f, 0.f});
}

void BannerOverlay::Update() {
  timer += Time::deltaTime();
  if (timer < CHECK_SECONDS) return;
  timer = 0.f;
  GameObject* panel = _panel.Get();
  if (panel == nullptr) return;
  AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr) return;
  if (!manager->IsShowBannerOverlayAlways()) {
    const bool showing = manager->IsBannerShowing();
    if (panel->activeSelf() != showing) panel->SetActive(showing);
  } else if (!panel->activeSelf()) {
    panel->SetActive(true);
  }
}

}  // namespace sixths
