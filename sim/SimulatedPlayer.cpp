#include "sim/SimulatedPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/MainController.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "game/Tutorial.h"
#include "kit/AdNetworks/AdNetworksManagerCap.h"
#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "kit/consent/GDPRConsent.h"
#include "kit/consent/GDPRPanel.h"
#include "kit/consent/VpnCheckerController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"

namespace sixths::sim {

namespace {

// The consent panel's controls, as the window shows them.
constexpr const char* ACCEPT_BUTTON = "AcceptButton";
constexpr const char* ANALYTICS_TOGGLE = "AnalyticsToggle";
constexpr const char* ADS_TOGGLE = "AdsToggle";
constexpr const char* CONTINUE_BUTTON = "ContinueButton";
constexpr const char* NO_THANKS_BUTTON = "NoThanksButton";
constexpr const char* PLAY_BUTTON = "PlayButton";
constexpr double SHORTEST_THINK = 0.2;

bool ActiveInScene(const GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

}  // namespace

double SimulatedPlayer::ThinkSeconds(PlayerSessionContext& context) {
  // A log-normal with the model's mean (sigma 0.5), so most taps come quickly and a few take long.
  constexpr double SIGMA = 0.5;
  const double mean = std::max(SHORTEST_THINK, context.model.thinkSeconds);
  const double mu = std::log(mean) - SIGMA * SIGMA / 2.0;
  const double draw = std::exp(mu + SIGMA * std::normal_distribution<double>(0.0, 1.0)(context.random));
  return std::max(SHORTEST_THINK, draw);
}

void SimulatedPlayer::Start() {
  sdk_ = std::dynamic_pointer_cast<DesktopMediationSdk>(IMediationSdk::Current());
  if (const std::shared_ptr<IMediationSdk> sdk = IMediationSdk::Current()) {
    // Reports come on the SDK's delivery thread; they are counted on the main thread, in the order
    // the kit's dispatcher runs them, as the kit's own revenue event is.
    std::weak_ptr<int> life = life_;
    auto subscribe = [this, life](ThreadSafeEvent<const std::string&, const AdImpression&>& event) {
      const auto id = event.Subscribe([this, life](const std::string&, const AdImpression& impression) {
        AllInOneMainThreadDispatcher::Enqueue([this, life, impression] {
          if (life.lock()) CountImpression(impression.format, impression.placement, impression.revenue);
        });
      });
      unsubscribe_.push_back([&event, id, sdk = std::weak_ptr<IMediationSdk>(IMediationSdk::Current())] {
        if (sdk.lock()) event.Unsubscribe(id);
      });
    };
    subscribe(sdk->interstitial.revenuePaid);
    subscribe(sdk->rewarded.revenuePaid);
    subscribe(sdk->banner.revenuePaid);
  }
  if (context_->followDate) {
    // Added here, after the network's own hook: the date moves once the frame's waits are over.
    Engine::AddPollHook(context_->followDate, [] { return FrameDue::Never(); });
  }
  StartCoroutine(Play());
}

void SimulatedPlayer::OnApplicationQuit() {
  NoteLevel();
  context_->framesSkipped = Engine::framesSkipped();
  context_->framesRunFromTweenPhase = Engine::framesRunFromTweenPhase();
  context_->framesStepped = Time::frameCount() - Engine::framesSkipped() - Engine::framesRunFromTweenPhase();
  PlayerRecord& record = *context_->record;
  if (const GDPRConsent* consent = GDPRConsent::Registered()) {
    if (consent->isConsentAdsSet()) record.consentAds = consent->isConsentAds();
    if (consent->isConsentAnalyticsSet()) record.consentAnalytics = consent->isConsentAnalytics();
  }
  if (const VpnCheckerController* gate = Object::FindObjectOfType<VpnCheckerController>(); gate != nullptr && gate->isDataRetrieved) {
    record.validUser = gate->_severData.isValidUser ? "valid" : "not_valid";
  }
  if (const AdNetworksManagerCap* caps = Object::FindObjectOfType<AdNetworksManagerCap>()) record.capsHit += caps->refusals();
}

void SimulatedPlayer::OnDestroy() {
  life_.reset();
  for (auto& unsubscribe : unsubscribe_) unsubscribe();
  unsubscribe_.clear();
}

void SimulatedPlayer::CountImpression(const std::string& format, const std::string& placement, double revenue) {
  PlayerRecord& record = *context_->record;
  ++record.impressions[format][placement.empty() ? "none" : placement];
  record.revenue += revenue;
  if (format != "banner") {
    // By minute since the session started, summed over the sessions.
    const auto minute = static_cast<std::size_t>(Time::realtimeAsDouble() / 60.0);
    if (record.impressionsByMinute.size() <= minute) record.impressionsByMinute.resize(minute + 1, 0);
    ++record.impressionsByMinute[minute];
  }
  if (context_->adLog != nullptr) {
    context_->adLog->push_back(fmt::format("{} {} {} {:.9f} frame {} t {:.6f}", record.sessions, format, placement, revenue,
                                           Time::frameCount(), Time::realtimeAsDouble()));
  }
}

Routine SimulatedPlayer::Play() {
  while (!quitting_) {
    std::optional<double> wait = Act();
    if (quitting_) break;
    // Real seconds: a stopped game clock (the ad break) does not stop the player.
    co_await WaitForSecondsRealtime{static_cast<float>(wait ? std::max(0.05, *wait) : ThinkSeconds(*context_))};
  }
}

void SimulatedPlayer::Quit() {
  quitting_ = true;
  context_->quitByPlayer = true;
  NoteLevel();
  Application::Quit();
}

void SimulatedPlayer::NoteLevel() {
  if (MainController* controller = MainController::instance.Get()) {
    context_->highestLevel = std::max(context_->highestLevel, controller->CurrentLevel());
  }
}

std::optional<double> SimulatedPlayer::Act() {
  if (Time::realtimeAsDouble() >= context_->sessionSeconds) {
    Quit();
    return std::nullopt;
  }
  NoteLevel();
  if (std::optional<double> adWait = WatchAd()) return adWait;
  if (quitting_) return std::nullopt;
  if (AnswerReview() || AnswerPopup() || AnswerConsent()) return std::nullopt;

  MainController* controller = MainController::instance.Get();
  if (controller == nullptr) return std::nullopt;
  if (AnswerContinue()) return std::nullopt;
  if (controller->hasNoMove) return std::nullopt;
  if (ActiveInScene(controller->homeScreenObj.Get())) {
    if (!UiInput::Click(PLAY_BUTTON)) controller->OnPlayHomeClick();
    return std::nullopt;
  }
  TapSlot();
  return std::nullopt;
}

std::optional<double> SimulatedPlayer::WatchAd() {
  const std::shared_ptr<DesktopMediationSdk> sdk = sdk_.lock();
  if (!sdk) return std::nullopt;
  const AdSimulationState state = sdk->State(DesktopMediationSdk::UnitRows::WhileDebuggerOpen);
  if (!state.fullscreen) return std::nullopt;
  const AdSimulationState::Fullscreen& ad = *state.fullscreen;
  const bool watched = ad.closeInSeconds <= 0.0 && (ad.format != AdFormat::Rewarded || ad.rewardGranted);
  // The close button is not there yet: look again when it should be.
  if (!watched) return std::max(ad.closeInSeconds, ad.rewardInSeconds) + 0.05;
  sdk->UserClose();
  if (context_->Chance(context_->model.leaveAfterAd)) Quit();
  return ThinkSeconds(*context_);
}

bool SimulatedPlayer::AnswerReview() {
  DesktopInAppReview& review = DesktopInAppReview::Shared();
  if (!review.Shown()) return false;
  context_->record->reviewShown = true;
  // The share that rates the game when asked rates it here too, with five stars.
  if (context_->Chance(context_->model.tapRateUs) && review.SelectStars(5) == DesktopInAppReview::AnswerResult::Answered) {
    (void)review.Submit();
  } else {
    (void)review.NotNow();
  }
  return true;
}

bool SimulatedPlayer::AnswerPopup() {
  DesktopNativePopups& popups = DesktopNativePopups::Shared();
  const std::optional<DesktopNativePopups::View> top = popups.Top();
  if (!top) return false;
  if (top->kind == DesktopNativePopups::Kind::RateDialog) {
    // Rate, decline, remind: the model's share rates, the rest decline.
    const bool rate = context_->Chance(context_->model.tapRateUs);
    (void)popups.PressButton(rate ? 0 : std::min<std::size_t>(1, top->buttons.size() - 1));
    return true;
  }
  // Any other popup (the VPN gate's messages, alerts): its first button, else dismissed.
  if (!top->buttons.empty()) {
    (void)popups.PressButton(0);
  } else {
    (void)popups.Dismiss();
  }
  return true;
}

bool SimulatedPlayer::AnswerConsent() {
  // Looked up once: a search of the whole scene at every look would cost more than the look.
  if (!panelSearched_) {
    panelSearched_ = true;
    panel_ = Object::FindObjectOfType<GDPRPanel>(true);
  }
  GDPRPanel* panel = panel_.Get();
  if (panel == nullptr || !ActiveInScene(panel->gameObject())) return false;
  PlayerRecord& record = *context_->record;
  record.consentAsked = true;
  // Accepting leaves both switches as they are shown; refusing turns both off first.
  const bool accept = context_->Chance(context_->model.acceptConsent);
  for (const char* name : {ANALYTICS_TOGGLE, ADS_TOGGLE}) {
    GameObject* object = GameObject::Find(name);
    Toggle* toggle = object != nullptr ? object->GetComponent<Toggle>() : nullptr;
    if (toggle != nullptr && !accept && toggle->isOn()) (void)UiInput::Click(name);
  }
  (void)UiInput::Click(ACCEPT_BUTTON);
  return true;
}

bool SimulatedPlayer::AnswerContinue() {
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr) return false;
  if (!controller->hasNoMove) {
    // A game that ran out of moves and goes on was continued.
    if (continueTaken_ && offerDecided_ && controller->gameNumber() == offerDecidedForGame_) ++context_->record->continues;
    offerDecided_ = false;
    continueTaken_ = false;
    return false;
  }
  if (!controller->isContinueOffered()) return false;
  if (offerDecided_ && offerDecidedForGame_ == controller->gameNumber() && !continueTaken_) return false;
  // Once per offer; after a video that did not grant the reward the offer is up again and taken again.
  if (!offerDecided_ || offerDecidedForGame_ != controller->gameNumber()) {
    offerDecided_ = true;
    offerDecidedForGame_ = controller->gameNumber();
    continueTaken_ = context_->Chance(context_->model.takeContinue);
  }
  if (continueTaken_) {
    if (!UiInput::Click(CONTINUE_BUTTON)) controller->OnContinue();
  } else if (!UiInput::Click(NO_THANKS_BUTTON)) {
    controller->CloseContinueScreen();
    controller->SetupNewGame();
  }
  return true;
}

bool SimulatedPlayer::TapSlot() {
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr || Slot::isLocked || !controller->currentSlice) return false;
  Slot* target = nullptr;
  if (Tutorial* tutorial = Tutorial::Instance.Get(); tutorial != nullptr && tutorial->isShowingNow()) {
    if (tutorial->stage == 0) {
      controller->OnPlayHomeClick();
      return true;
    }
    target = (tutorial->stage == 1 ? tutorial->_slot1 : tutorial->_slot2).Get();
  } else if (context_->Chance(context_->model.skill)) {
    const int index = controller->FirstSlotFor(controller->currentTurn);
    if (index >= 0) target = controller->slots[static_cast<std::size_t>(index)].Get();
  } else {
    // A mistake: any slot, which may well not take the piece.
    const auto index = static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 5)(context_->random));
    target = controller->slots[index].Get();
  }
  if (target == nullptr) return false;
  target->OnTap();
  if (Slot::isLocked) ++context_->turns;
  return true;
}

}  // namespace sixths::sim
