/*
 * Draws a dark strip behind the default banner and keeps its visibility in step with the banner.
 * Start runs a routine that waits for the ads manager and then builds the canvas once. From then
 * on Update compares wanted and actual visibility on a fixed time grid, and UpdateDue asks for a
 * frame only when the two differ.
 */
#include "kit/AdNetworks/BannerOverlay.h"

#include "platform/engine/RoutineScheduler.h"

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

// At 320 dpi this gives about 100 pixels.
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

// Runs once. If it returns early for want of a banner, _panel stays empty and the visibility
// checks change nothing.
void BannerOverlay::Create() {
  IAdnetworksManager* ads = AdNetworksManager::Current();
  const BannerAdUnit* banner = ads != nullptr ? ads->GetBanner("") : nullptr;
  // Without a default banner there is no edge to draw at.
  if (banner == nullptr) return;
  // Anchor height runs from 0 at the bottom of the screen to 1 at the top.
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
  // Lets touches pass through the strip to whatever lies under it.
  image->raycastTarget = false;
  rect->SetLocalScale(Vector3::one());
  rect->SetAnchorMin({0.f, edge});
  rect->SetAnchorMax({1.f, edge});
  // The pivot sits on the same edge as the anchors, so the strip grows inwards from it. The
  // anchors span the full width, which is why the size delta's x is 0.
  rect->SetPivot({0.5f, edge});
  rect->SetSizeDelta({0.f, BannerHeight()});
  rect->SetAnchoredPosition({0.f, 0.f});
}

std::optional<bool> BannerOverlay::WantedVisible() const {
  if (_panel.Get() == nullptr) return std::nullopt;
  AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr) return std::nullopt;
  return manager->IsShowBannerOverlayAlways() || manager->IsBannerShowing();
}

void BannerOverlay::Update() {
  const double now = Time::timeAsDouble();
  // A first Update at 10.0 sets the check for 10.25. If the next frame comes at 10.6, one check
  // runs and the loop below moves on to 10.75, skipping the missed point at 10.5.
  if (nextCheckAt_ < 0.0) nextCheckAt_ = now + CHECK_SECONDS;
  if (now + RoutineScheduler::TIME_EPSILON < nextCheckAt_) return;
  while (nextCheckAt_ <= now + RoutineScheduler::TIME_EPSILON) nextCheckAt_ += CHECK_SECONDS;
  const std::optional<bool> visible = WantedVisible();
  if (visible && _panel->activeSelf() != *visible) _panel->SetActive(*visible);
}

FrameDue BannerOverlay::UpdateDue() const {
  // The first Update sets the grid.
  if (nextCheckAt_ < 0.0) return FrameDue::Now();
  // Must use the same test as Update, otherwise a needed switch would get no frame or idle frames
  // would be requested.
  const std::optional<bool> visible = WantedVisible();
  return visible && _panel->activeSelf() != *visible ? FrameDue::AtGameTime(nextCheckAt_) : FrameDue::Never();
}

}  // namespace sixths
