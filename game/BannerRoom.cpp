#include "game/BannerRoom.h"

#include <algorithm>
#include <optional>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/BannerOverlay.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"

namespace sixths {

namespace {
// The banner never takes more than this share of the screen's height from the board.
constexpr float MOST_OF_SCREEN = 0.5f;
}  // namespace

int BannerRoom::BannerEdge() const {
  AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr) return 0;
  const BannerAdUnit* banner = manager->GetBanner("");
  if (banner == nullptr || !(manager->IsBannerShowing() || manager->showBannerOverlayNow())) return 0;
  return banner->adPosition == BannerAdUnit::Position::Top ? -1 : 1;
}

void BannerRoom::Start() {
  if (Camera* camera = view.Get()) {
    baseSize_ = camera->orthographicSize;
    baseY_ = camera->transform()->position().y;
  }
}

std::optional<BannerRoom::View> BannerRoom::Wanted() const {
  const Camera* camera = view.Get();
  if (camera == nullptr || Screen::height() <= 0) return std::nullopt;
  const int edge = BannerEdge();
  const float share = edge == 0 ? 0.f : std::min(MOST_OF_SCREEN, BannerOverlay::BannerHeight() / static_cast<float>(Screen::height()));
  // The free band (1 - share of the height) shows the base view's 2 × baseSize world units; the
  // view's centre moves away from the banner by what the band leaves over.
  const float size = baseSize_ / (1.f - share);
  const float y = baseY_ + static_cast<float>(edge) * (size * (1.f - 2.f * share) - baseSize_);
  return View{size, y};
}

void BannerRoom::LateUpdate() {
  const std::optional<View> wanted = Wanted();
  if (!wanted) return;
  Camera* camera = view.Get();
  if (camera->orthographicSize != wanted->size) camera->orthographicSize = wanted->size;
  Vector3 position = camera->transform()->position();
  if (position.y != wanted->y) {
    position.y = wanted->y;
    camera->transform()->SetPosition(position);
  }
}

FrameDue BannerRoom::UpdateDue() const {
  const std::optional<View> wanted = Wanted();
  if (!wanted) return FrameDue::Never();
  const Camera* camera = view.Get();
  const bool moves = camera->orthographicSize != wanted->size || camera->transform()->position().y != wanted->y;
  return moves ? FrameDue::Now() : FrameDue::Never();
}

}  // namespace sixths
