#include "app/TestAdView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/GameArt.h"
#include "kit/AdNetworks/BannerOverlay.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Input.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {
namespace {

using W = InterfaceWidgets;

// Canvas units, on the game interface's reference resolution.
constexpr float CARD_WIDTH = 900.f;
constexpr float CARD_HEIGHT = 1100.f;
constexpr float BUTTON_HEIGHT = 130.f;
constexpr float ROW_HEIGHT = 76.f;

// For the buttons' callbacks, which may outlive the view's look-up.
std::shared_ptr<DesktopMediationSdk> InstalledSdk() { return std::dynamic_pointer_cast<DesktopMediationSdk>(IMediationSdk::Current()); }

std::string Title(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded video";
    case AdFormat::Banner: return "Banner";
    case AdFormat::MediumRectangle: return "Medium rectangle";
  }
  return "Ad";
}

int WholeSeconds(double seconds) { return static_cast<int>(std::ceil(seconds - 1e-9)); }


void AddPushButton(Transform* parent, const std::string& name, Vector2 position, Vector2 size, const std::string& label,
                   bool accent, std::function<void()> onClick) {
  RectTransform* rect = W::Widget(name, parent, {0.5f, 0.5f}, position, size);
  Image* image = W::AddImage(rect, accent ? GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP)
                                          : GameArt::Pill(GameArt::BUTTON_PRESSED, GameArt::BUTTON));
  Text* text = W::AddLabel(rect, "Label", label, 52.f, accent ? GameArt::TEXT_ON_ACCENT : GameArt::TEXT);
  // The label lies over the button's image and must not catch the presses meant for it.
  text->raycastTarget = false;
  W::AddButton(rect, image, std::move(onClick));
}

// The countdown line of the ad on screen.
std::string CountdownLine(const AdSimulationState::Fullscreen& ad) {
  if (ad.format == AdFormat::Rewarded) {
    return ad.rewardGranted ? std::string("Reward granted") : fmt::format("Reward in {} s", WholeSeconds(ad.rewardInSeconds));
  }
  return ad.closeInSeconds > 0.0 ? fmt::format("Close in {} s", WholeSeconds(ad.closeInSeconds)) : "You can close the ad";
}

// What the widgets show, as text: they are rebuilt only when this changes. The countdown's seconds
// are left out of it (`withCountdown` false) to tell a change of the countdown line alone, which
// only that line's text follows, from one that needs the widgets built again.
std::string LookKey(const AdSimulationState& state, bool withCountdown) {
  std::string key;
  if (state.fullscreen) {
    const auto& ad = *state.fullscreen;
    if (withCountdown) {
      key += fmt::format("F{}|{}|{}|{}|{}|{};", static_cast<int>(ad.format), ad.adUnitId, ad.networkName, WholeSeconds(ad.closeInSeconds),
                         WholeSeconds(ad.rewardInSeconds), ad.rewardGranted);
    } else {
      key += fmt::format("F{}|{}|{}|{};", static_cast<int>(ad.format), ad.adUnitId, ad.networkName, ad.closeInSeconds > 0.0);
    }
  }
  for (const auto& banner : state.banners) {
    if (banner.visible && banner.loaded) key += fmt::format("B{}|{}|{};", banner.adUnitId, static_cast<int>(banner.position), banner.networkName);
  }
  if (state.debuggerOpen) {
    key += fmt::format("D{}{}{}{};", state.initialized, state.consentSet, state.hasUserConsent, static_cast<int>(state.consentDialogState));
    for (const auto& unit : state.units) key += fmt::format("{}|{}|{}|{:.6f}|{};", unit.adUnitId, unit.status, unit.lastError, unit.revenue, unit.impressions);
  }
  return key;
}

}  // namespace

// Call this before the first Update: without a canvas Rebuild draws nothing, yet the key already
// counts as shown.
void TestAdView::BuildCanvas(float referenceWidth, float referenceHeight) {
  GameObject* root = GameObject::Create("TestAds");
  InterfaceWidgets::MakeCanvas(root, CANVAS_ORDER, {referenceWidth, referenceHeight});
  canvas_ = root;
}

std::shared_ptr<DesktopMediationSdk> TestAdView::Sdk() const {
  return sdk_.Get(IMediationSdk::Generation(), [] { return IMediationSdk::Current(); });
}

bool TestAdView::NothingChanged(const DesktopMediationSdk& sdk) const {
  // A pending show needs an update each time until it is done. The SDK's address is compared
  // because another SDK object could report the same revision, and the banner height because a
  // resized window changes it without the SDK.
  return !pendingShow_ && seenSdk_ == &sdk && sdk.Revision() == seenRevision_ && BannerUnits() == seenBannerUnits_;
}

bool TestAdView::LookStands(const DesktopMediationSdk& sdk) const {
  // An ad on screen counts its seconds down: its look changes at each whole second.
  // A millisecond early rather than a frame late: the countdown and the clock's sum round apart.
  return NothingChanged(sdk) && (!fullscreenSeen_ || Time::realtimeAsDouble() + 1e-3 < nextCountdownAt_);
}

// Rests on the same tests as the early return in Update, so an update asked for here is not
// skipped there.
FrameDue TestAdView::UpdateDue() const {
  const std::shared_ptr<DesktopMediationSdk> sdk = Sdk();
  if (!sdk) return FrameDue::Never();
  if (!NothingChanged(*sdk)) return FrameDue::Now();
  return fullscreenSeen_ ? FrameDue::AtRealTime(nextCountdownAt_) : FrameDue::Never();
}

double TestAdView::NextCountdownChange(const AdSimulationState& state) {
  if (!state.fullscreen) return FrameDue::NEVER;
  double soonest = FrameDue::NEVER;
  for (const double left : {state.fullscreen->closeInSeconds, state.fullscreen->rewardInSeconds}) {
    // A finished countdown has no next step; when both are finished, soonest stays NEVER.
    if (left <= 0.0) continue;
    // WholeSeconds shows ceil(left): it drops once `left` reaches the whole second below.
    const double below = static_cast<double>(WholeSeconds(left) - 1);
    // With 4.3 s to closing and 2.1 s to the reward, the steps are 4.3 - 4 = 0.3 and 2.1 - 2 =
    // 0.1, so the next look is due in 0.1 s.
    soonest = std::min(soonest, left - below);
  }
  return Time::realtimeAsDouble() + soonest;
}

void TestAdView::Update() {
  const std::shared_ptr<DesktopMediationSdk> sdk = Sdk();
  if (!sdk) return;
  if (developerKeys && Input::GetKeyDown(KeyCode::D)) sdk->ShowMediationDebugger();
  // Nothing the view shows has changed since its last look (reading the whole state is the costly part).
  const bool closeKey = fullscreenSeen_ && Input::GetKeyDown(KeyCode::Backspace);
  if (!closeKey && LookStands(*sdk)) return;
  ShowPending(*sdk);
  // The look reads the units' rows only while the debugger shows them.
  AdSimulationState state = sdk->State(DesktopMediationSdk::UnitRows::WhileDebuggerOpen);
  if (state.fullscreen && Input::GetKeyDown(KeyCode::Backspace)) {
    sdk->UserClose();
    state = sdk->State(DesktopMediationSdk::UnitRows::WhileDebuggerOpen);
  }
  const bool covered = state.fullscreen.has_value();
  if (covered != pausedForAd_) {
    pausedForAd_ = covered;
    Application::NotifyPauseForFullscreenAd(covered);
  }
  seenSdk_ = sdk.get();
  seenRevision_ = sdk->Revision();
  fullscreenSeen_ = covered;
  nextCountdownAt_ = NextCountdownChange(state);
  seenBannerUnits_ = BannerUnits();
  std::string key = LookKey(state, true);
  std::string shape = LookKey(state, false);
  // A banner is as tall as the overlay that marks its place: the height follows the window's size
  // and density.
  if (!state.banners.empty()) {
    const std::string height = fmt::format("H{:.2f}", seenBannerUnits_);
    key += height;
    shape += height;
  }
  if (key == shownKey_) return;
  shownKey_ = std::move(key);
  Text* countdown = countdown_.Get();
  if (state.fullscreen && countdown != nullptr && shape == shownShape_) {
    countdown->text = CountdownLine(*state.fullscreen);
    return;
  }
  shownShape_ = std::move(shape);
  Rebuild(state);
}

void TestAdView::ShowFromDebugger(const std::string& adUnitId, AdFormat format) {
  const std::shared_ptr<DesktopMediationSdk> sdk = Sdk();
  if (!sdk) return;
  // Before the ads kit has started the SDK, the debugger starts it for its test.
  if (!sdk->IsInitialized()) sdk->Initialize({});
  // Replaces any earlier request. ShowPending carries it out in later updates, since the SDK may
  // still be starting or the ad may not be loaded.
  pendingShow_ = PendingShow{adUnitId, format, false};
}

// Takes one step per update: wait for the SDK, request a load if the ad is not ready, wait for it
// to be ready or failed, then show it. While pendingShow_ is set, UpdateDue answers Now, which
// keeps the steps coming.
void TestAdView::ShowPending(DesktopMediationSdk& sdk) {
  if (!pendingShow_ || !sdk.IsInitialized()) return;
  PendingShow& pending = *pendingShow_;
  // Any other format is handled as an interstitial; BuildDebugger offers its Show button for these
  // two formats only.
  const bool rewarded = pending.format == AdFormat::Rewarded;
  const bool ready = rewarded ? sdk.IsRewardedAdReady(pending.adUnitId) : sdk.IsInterstitialReady(pending.adUnitId);
  if (!ready && !pending.loadRequested) {
    // Remembered so that later updates wait for this load instead of requesting another each time.
    pending.loadRequested = true;
    rewarded ? sdk.LoadRewardedAd(pending.adUnitId) : sdk.LoadInterstitial(pending.adUnitId);
    // The status is first looked at in a later update, because a "failed" seen now could be left
    // from an earlier load.
    return;
  }
  if (!ready) {
    const auto units = sdk.State().units;
    const bool failed = std::any_of(units.begin(), units.end(), [&](const auto& unit) {
      return unit.adUnitId == pending.adUnitId && unit.status == "failed";
    });
    if (failed) pendingShow_.reset();  // the debugger's row says why
    return;
  }
  // Rebuild puts the debugger above the ad, so left open it would hide the ad.
  sdk.CloseDebugger();
  rewarded ? sdk.ShowRewardedAd(pending.adUnitId, "debugger") : sdk.ShowInterstitial(pending.adUnitId, "debugger");
  // pending refers into pendingShow_, so the reset comes after its last use.
  pendingShow_.reset();
}

void TestAdView::OnDestroy() {
  // If the view goes away during an ad, no later Update can send the matching false, so it is sent
  // here.
  if (pausedForAd_) Application::NotifyPauseForFullscreenAd(false);
  pausedForAd_ = false;
}

void TestAdView::Rebuild(const AdSimulationState& state) {
  if (GameObject* old = content_.Get()) Object::DestroyImmediate(old);
  content_ = nullptr;
  countdown_ = nullptr;
  GameObject* canvas = canvas_.Get();
  if (canvas == nullptr || shownKey_.empty()) return;
  RectTransform* content = W::Stretch("TestAdContent", canvas->transform());
  content_ = content->gameObject();
  BuildBanners(state, content_.Get());
  if (state.fullscreen) BuildFullscreen(state, content_.Get());
  if (state.debuggerOpen) BuildDebugger(state, content_.Get());
}

void TestAdView::BuildFullscreen(const AdSimulationState& state, GameObject* parent) {
  const auto& ad = *state.fullscreen;
  RectTransform* cover = W::Stretch("TestAd", parent->transform());
  // Opaque and modal: the game is not seen or touched while the ad shows.
  W::AddImage(cover, GameArt::Plain(), GameArt::BACKGROUND_BOTTOM);
  RectTransform* card = W::Widget("Card", cover, {0.5f, 0.5f}, {0.f, 0.f}, {CARD_WIDTH, CARD_HEIGHT});
  W::AddImage(card, GameArt::Panel());
  const float inner = CARD_WIDTH - 120.f;
  W::AddFittedLine(card, "Title", {0.f, 420.f}, {inner, 120.f}, "Test ad", 96.f, GameArt::GOLD, FontStyle::Bold);
  W::AddFittedLine(card, "Format", {0.f, 290.f}, {inner, 80.f}, fmt::format("{} · {}", Title(ad.format), ad.networkName), 54.f, GameArt::TEXT);
  W::AddFittedLine(card, "Unit", {0.f, 200.f}, {inner, 64.f}, ad.adUnitId, 44.f, GameArt::TEXT_MUTED);
  countdown_ = W::AddFittedLine(card, "Countdown", {0.f, 40.f}, {inner, 110.f}, CountdownLine(ad), 72.f, GameArt::ACCENT, FontStyle::Bold);
  AddPushButton(card, "AdClick", {0.f, -170.f}, {inner, BUTTON_HEIGHT}, "Learn more", false, [] {
    if (auto sdk = InstalledSdk()) sdk->UserClick();
  });
  if (ad.closeInSeconds <= 0.0) {
    AddPushButton(card, "AdClose", {0.f, -360.f}, {inner, BUTTON_HEIGHT}, "Close", true, [] {
      if (auto sdk = InstalledSdk()) sdk->UserClose();
    });
  }
}

float TestAdView::BannerUnits() const {
  const GameObject* canvas = canvas_.Get();
  const Canvas* scaled = canvas != nullptr ? canvas->GetComponent<Canvas>() : nullptr;
  // Converts the banner height to canvas units: 150 at a scale factor of 1.5 gives 100. With no
  // canvas, or a factor not above 0, the height is used as it is, which avoids dividing by zero.
  const float factor = scaled != nullptr && scaled->scaleFactor() > 0.f ? scaled->scaleFactor() : 1.f;
  return BannerOverlay::BannerHeight() / factor;
}

void TestAdView::BuildBanners(const AdSimulationState& state, GameObject* parent) {
  const float height = BannerUnits();
  for (const auto& banner : state.banners) {
    if (!banner.visible || !banner.loaded) continue;
    const int position = static_cast<int>(banner.position);
    // Positions 0-2 are the top row, 3-5 the middle, 6-8 the bottom.
    const float anchorY = position <= 2 ? 1.f : position <= 5 ? 0.5f : 0.f;
    const float offsetY = position <= 2 ? -height / 2 : position <= 5 ? 0.f : height / 2;
    RectTransform* strip = W::Widget("TestBanner " + banner.adUnitId, parent->transform(), {0.5f, anchorY}, {0.f, offsetY},
                                     {1080.f, height});
    Image* image = W::AddImage(strip, GameArt::Plain(), GameArt::PANEL_EDGE);
    Text* text = W::AddLabel(strip, "Label", fmt::format("Test ad · banner · {} · {}", banner.networkName, banner.adUnitId), 40.f,
                             GameArt::TEXT, FontStyle::Normal);
    text->raycastTarget = false;
    W::AddButton(strip, image, [] {
      if (auto sdk = InstalledSdk()) sdk->UserClick();
    });
  }
}

void TestAdView::BuildDebugger(const AdSimulationState& state, GameObject* parent) {
  RectTransform* panel = W::Stretch("MediationDebugger", parent->transform());
  W::AddImage(panel, GameArt::Plain(), GameArt::PANEL);
  float y = 1000.f;
  W::AddFittedLine(panel, "Title", {0.f, y}, {1000.f, 100.f}, "Mediation debugger", 72.f, GameArt::GOLD, FontStyle::Bold);
  y -= 100.f;
  W::AddFittedLine(panel, "Sdk", {0.f, y}, {1000.f, ROW_HEIGHT},
       fmt::format("SDK {} · {} · consent rules: {} · user consent: {}", state.initialized ? "initialised" : "not initialised",
                   state.testMode ? "test mode" : "live", ConsentDialogStateName(state.consentDialogState),
                   state.consentSet ? (state.hasUserConsent ? "yes" : "no") : "not set"),
       38.f, GameArt::TEXT_MUTED);
  y -= ROW_HEIGHT + 20.f;
  for (const auto& unit : state.units) {
    if (unit.format == AdFormat::Interstitial || unit.format == AdFormat::Rewarded) {
      // As on a device's debugger: a full-screen unit's test ad can be loaded and shown from here.
      AddPushButton(panel, "Show " + unit.adUnitId, {400.f, y}, {150.f, ROW_HEIGHT * 0.9f}, "Show", false,
                    [this, id = unit.adUnitId, format = unit.format] { ShowFromDebugger(id, format); });
    }
    W::AddFittedLine(panel, "Unit " + unit.adUnitId, {-90.f, y}, {800.f, ROW_HEIGHT},
         fmt::format("{} · {} · {} · {} shown · ${:.4f}", unit.adUnitId, AdFormatLabel(unit.format), unit.status, unit.impressions,
                     unit.revenue),
         40.f, GameArt::TEXT);
    y -= ROW_HEIGHT * 0.7f;
    W::AddFittedLine(panel, "Error " + unit.adUnitId, {-90.f, y}, {800.f, ROW_HEIGHT * 0.6f},
         unit.lastError.empty() ? "no error" : "last error " + unit.lastError, 32.f,
         unit.lastError.empty() ? GameArt::TEXT_MUTED : GameArt::WARNING);
    y -= ROW_HEIGHT;
  }
  AddPushButton(panel, "DebuggerClose", {0.f, -950.f}, {600.f, BUTTON_HEIGHT}, "Close", true, [] {
    if (auto sdk = InstalledSdk()) sdk->CloseDebugger();
  });
}

}  // namespace sixths
