#include "platform/sdk/ads/DesktopMediationSdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {
namespace {

// The delay of reports that answer a request at once (a refused show, an unknown unit): the SDK
// answers on its thread a moment later, never inside the caller's call.
constexpr double kPromptSeconds = 0.0;
// Seconds a failed load takes to notice the device is offline.
constexpr double kOfflineSeconds = 0.1;
// Seconds a clicked banner stays expanded.
constexpr double kExpandedSeconds = 1.0;

// What a fill brings: drawn at the request, used at the show.
struct PreparedAd {
  std::string networkName;
  // USD for one impression, already divided down from the per-thousand price.
  double revenue = 0.0;
  std::string creativeId;
  // Settled when the ad loads, so a unit can report ready and still fail at Show.
  bool displayFails = false;
};

// A load goes from Loading to Ready or Failed. A full-screen ad then goes to Showing and back to
// Idle on close, while a banner on screen stays Ready and returns to Loading at each refresh.
enum class UnitStatus { Idle, Loading, Ready, Showing, Failed };

const char* StatusText(UnitStatus status) {
  switch (status) {
    case UnitStatus::Idle: return "idle";
    case UnitStatus::Loading: return "loading";
    case UnitStatus::Ready: return "ready";
    case UnitStatus::Showing: return "showing";
    case UnitStatus::Failed: return "failed";
  }
  // Reached only by a value outside the enumerators; with no default case above, a compiler can
  // still warn when a new status is left out.
  return "idle";
}

struct UnitState {
  AdFormat format = AdFormat::Interstitial;
  UnitStatus status = UnitStatus::Idle;
  std::uint64_t loadSerial = 0;  // a newer load (or a destroyed banner) voids the older timeline entries
  // Holds a value exactly while the status is Ready; whatever moves the status away from Ready
  // must reset it too.
  std::optional<PreparedAd> ad;
  // Kept after a later load succeeds, so it tells the latest failure and not the present
  // condition.
  std::string lastError;
  double revenue = 0.0;
  int impressions = 0;
  // Banners only.
  bool created = false;
  bool visible = false;
  // True once the current fill has been paid, so hiding and showing the same banner does not count
  // a second impression.
  bool paidCurrent = false;
  BannerPosition position = BannerPosition::BottomCenter;
  std::string placement;
};

// Show fills this by position in braces, so the order of the fields matters.
struct ShownAd {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  std::string placement;
  PreparedAd ad;
  // On the timeline's clock, the same scale as Core::now.
  double start = 0.0;
  bool rewardGranted = false;
  std::uint64_t serial = 0;
};

}  // namespace

struct DesktopMediationSdk::Core {
  // The seed is read from the member, not from the moved-from parameter; this relies on model
  // being declared before random.
  explicit Core(AdDemandModel demand) : model(std::move(demand)), random(model.seed) {}

  using Entry = std::function<void()>;

  mutable std::mutex mutex;
  AdDemandModel model;
  std::mt19937 random;
  std::unique_ptr<SdkWorker> delivery = std::make_unique<SdkWorker>("ads sdk");
  IMediationSdk* sdk = nullptr;  // cleared before the SDK's reports go away
  double now = 0.0;
  std::multimap<std::pair<double, std::uint64_t>, Entry> timeline;
  std::uint64_t sequence = 0;
  bool initializing = false;
  bool initialized = false;
  bool consentSet = false;
  bool hasUserConsent = false;
  bool debuggerOpen = false;
  std::map<std::string, UnitState> units;
  std::vector<std::string> unitOrder;
  std::optional<ShownAd> shown;
  std::uint64_t showSerial = 0;
  // Moves on with every change the views could show; changed under the lock, read without it (a
  // view asks between every two frames).
  std::atomic<std::uint64_t> revision{0};

  // --- Under the lock ---------------------------------------------------------------------------

  void Log(const std::string& line) const {
    if (model.log) Debug::Log("[ad-network] " + line);
  }

  // A zero or negative delay still waits for the next step of Advance instead of running inside
  // the caller.
  void At(double delay, Entry entry) { timeline.emplace(std::pair{now + std::max(0.0, delay), sequence++}, std::move(entry)); }

  // Sends a report on the delivery thread, after every report sent before it.
  void Send(std::function<void(IMediationSdk&)> report) {
    // Once the destructor has cleared sdk, reports are dropped silently.
    if (!sdk || !delivery) return;
    IMediationSdk* target = sdk;
    delivery->Post([target, report = std::move(report)] { report(*target); });
  }

  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
  // A normal draw of 0 gives the median itself. With median 1.2 and spread 0.5, a draw of 1 gives
  // 1.2 * e^0.5, about 1.98, and a draw of -1 about 0.73, so the result stays positive. The
  // distribution is built anew each time and carries no cached value into the next call.
  double LogNormal(double median, double spread) {
    return median * std::exp(spread * std::normal_distribution<double>(0.0, 1.0)(random));
  }

  // Adds the unit on first use, even for an id the catalogue lacks, so that a refused request
  // still has a row to show its error in.
  UnitState& Unit(const std::string& id, AdFormat format) {
    auto [it, added] = units.try_emplace(id);
    if (added) {
      it->second.format = format;
      unitOrder.push_back(id);
    }
    return it->second;
  }

  // Why `id` cannot be loaded as `format`, or nothing when it can.
  std::optional<Error> Refusal(const std::string& id, AdFormat format) const {
    // Comes first, so before initialisation even an unknown id gets this answer.
    if (!initialized) return Error{"the SDK is not initialised yet", AdErrorCode::kUnspecified};
    const auto it = std::find_if(model.units.begin(), model.units.end(), [&](const AdCatalogueUnit& unit) { return unit.id == id; });
    if (it == model.units.end()) {
      return Error{fmt::format("ad unit id \"{}\" is not set up for this app", id), AdErrorCode::kUnspecified};
    }
    if (it->format != format) {
      return Error{fmt::format("ad unit id \"{}\" is a {} unit, not a {} unit", id, AdFormatLabel(it->format), AdFormatLabel(format)),
                   AdErrorCode::kUnspecified};
    }
    return std::nullopt;
  }

  // Dereferences the error's code, so an error passed here must carry one.
  void SendLoadFailed(AdFormat format, const std::string& id, const Error& error) {
    Log(fmt::format("{} {} load failed: {} {}", AdFormatLabel(format), id, *error.code, error.message));
    Send([format, id, error](IMediationSdk& s) {
      if (format == AdFormat::Interstitial) s.interstitial.loadFailed.Invoke(id, error);
      else if (format == AdFormat::Rewarded) s.rewarded.loadFailed.Invoke(id, error);
      else s.banner.loadFailed.Invoke(id, error);
    });
  }

  // The cast gives both branches one type. A banner format would end up at the interstitial
  // events, so callers handle banners before coming here.
  static FullscreenAdReports& Fullscreen(IMediationSdk& s, AdFormat format) {
    return format == AdFormat::Rewarded ? static_cast<FullscreenAdReports&>(s.rewarded) : s.interstitial;
  }

  // Draws one request's outcome (always the same number of draws, so one outcome never shifts the
  // next) and schedules its answer.
  void StartLoad(const std::string& id, AdFormat format) {
    UnitState& unit = Unit(id, format);
    const AdFormatDemand& demand = model.For(format);
    const double latency = LogNormal(demand.latencyMedianSeconds, demand.latencySpread);
    // The draw lies in [0, 1), so a rate of 1 fills each time and a rate of 0 never does.
    const bool fills = Uniform() < demand.fillRate;
    PreparedAd ad;
    // With three networks a draw of 0.7 gives 2.1, hence index 2, the last one. The min keeps the
    // index in range should rounding bring the product up to the size.
    ad.networkName = model.networks.empty() ? "Sim Network"
                                            : model.networks[std::min(model.networks.size() - 1,
                                                                      static_cast<std::size_t>(Uniform() * static_cast<double>(model.networks.size())))];
    // The price is per thousand impressions: a draw of 10.0 is 0.01 USD for this one.
    ad.revenue = LogNormal(demand.revenuePerMilleMedian, demand.revenuePerMilleSpread) / 1000.0;
    ad.creativeId = fmt::format("sim-{:08x}", static_cast<std::uint32_t>(random()));
    ad.displayFails = Uniform() < demand.displayFailureRate;

    // A refreshing banner passes through here too: until the answer comes it has no ad, so it can
    // be neither paid nor clicked.
    unit.status = UnitStatus::Loading;
    unit.ad.reset();
    // The entry queued below keeps this number; a newer load or DestroyBanner raises the counter
    // and so turns the older answer into a no-op.
    const std::uint64_t serial = ++unit.loadSerial;
    Log(fmt::format("{} {} load requested", AdFormatLabel(format), id));

    std::optional<Error> failure;
    double after = latency;
    // Checked after the draws, so being offline changes this answer but not the random stream.
    // Offline wins over a timeout, and a timeout over no fill: a latency of 12 s against a limit
    // of 10 reports the timeout at 10 s whether or not the request would have filled.
    if (!Reachability::IsReachable()) {
      failure = Error{"the device is offline", AdErrorCode::kNoNetwork};
      after = kOfflineSeconds;
    } else if (latency > model.loadTimeoutSeconds) {
      failure = Error{fmt::format("no network answered within {:g} s", model.loadTimeoutSeconds), AdErrorCode::kNetworkTimeout};
      after = model.loadTimeoutSeconds;
    } else if (!fills) {
      failure = Error{"no fill", AdErrorCode::kNoFill};
    }
    At(after, [this, id, format, serial, failure, ad] {
      UnitState& u = units[id];
      if (u.loadSerial != serial) return;
      if (failure) {
        u.status = UnitStatus::Failed;
        u.lastError = fmt::format("{}: {}", *failure->code, failure->message);
        SendLoadFailed(format, id, *failure);
        return;
      }
      u.status = UnitStatus::Ready;
      u.ad = ad;
      u.paidCurrent = false;
      Log(fmt::format("{} {} loaded from {}", AdFormatLabel(format), id, ad.networkName));
      if (format == AdFormat::Banner) {
        Send([id](IMediationSdk& s) { s.banner.loaded.Invoke(id); });
        // A banner already on screen earns as soon as its new fill arrives; a hidden one waits for
        // ShowBanner.
        if (u.visible) PayBanner(id, u);
        // Counts from the moment this load became due: loaded at 0.8 with a 30 s refresh, the next
        // load starts at 30.8 even if Advance was called later. The serial check keeps a recreated
        // banner from running two refresh chains.
        At(model.bannerRefreshSeconds, [this, id, serial] {
          const auto it = units.find(id);
          if (it != units.end() && it->second.created && it->second.loadSerial == serial) StartLoad(id, AdFormat::Banner);
        });
      } else {
        Send([id, format](IMediationSdk& s) { Fullscreen(s, format).loaded.Invoke(id); });
      }
    });
  }

  AdImpression Impression(const std::string& id, AdFormat format, const PreparedAd& ad, const std::string& placement) const {
    AdImpression impression;
    impression.networkName = ad.networkName;
    impression.adUnitId = id;
    impression.format = std::string(AdFormatLabel(format));
    impression.revenue = ad.revenue;
    // Left blank in test mode, whatever the demand model says.
    impression.revenuePrecision = model.testMode ? "" : model.For(format).revenuePrecision;
    // Made from the format label and the length of the network's name, so "Sim Video" gives a text
    // ending in "-9".
    impression.networkPlacement = fmt::format("{}-{}", AdFormatLabel(format), ad.networkName.size());
    impression.placement = placement;
    impression.creativeId = ad.creativeId;
    return impression;
  }

  void PayBanner(const std::string& id, UnitState& unit) {
    // Callable at any time: without a fill, or with one already paid, it does nothing.
    if (!unit.ad || unit.paidCurrent) return;
    unit.paidCurrent = true;
    unit.revenue += unit.ad->revenue;
    ++unit.impressions;
    const AdImpression impression = Impression(id, AdFormat::Banner, *unit.ad, unit.placement);
    Send([id, impression](IMediationSdk& s) { s.banner.revenuePaid.Invoke(id, impression); });
  }

  void Load(const std::string& id, AdFormat format) {
    if (auto refusal = Refusal(id, format)) {
      // Recorded at once, while the report itself waits for the next Advance.
      Unit(id, format).lastError = fmt::format("{}: {}", *refusal->code, refusal->message);
      At(kPromptSeconds, [this, id, format, error = *refusal] { SendLoadFailed(format, id, error); });
      return;
    }
    UnitState& unit = Unit(id, format);
    if (unit.status == UnitStatus::Loading) return;  // the answer on its way serves both requests
    // Keeps the ad in hand and only reports it again; nothing new is drawn and its revenue stays
    // the same.
    if (unit.status == UnitStatus::Ready) {
      At(kPromptSeconds, [this, id, format] { Send([id, format](IMediationSdk& s) { Fullscreen(s, format).loaded.Invoke(id); }); });
      return;
    }
    // Also reached while the unit's ad is showing, so the next ad can load behind the current one;
    // Close allows for that.
    StartLoad(id, format);
  }

  void Show(const std::string& id, AdFormat format, const std::string& placement) {
    std::optional<Error> refusal;
    UnitState& unit = Unit(id, format);
    // Tested before the unit is touched, so a refusal for this reason leaves a ready ad ready.
    if (shown) {
      refusal = Error{"a full-screen ad is already showing", AdErrorCode::kFullscreenAdAlreadyShowing};
    } else if (unit.status != UnitStatus::Ready || !unit.ad) {
      refusal = Error{"the ad is not ready", AdErrorCode::kFullscreenAdNotReady};
    } else if (unit.ad->displayFails) {
      // The failed display uses the ad up; the unit needs another load before it can show.
      unit.status = UnitStatus::Failed;
      unit.ad.reset();
      refusal = Error{"the network could not display the ad", AdErrorCode::kUnspecified};
    }
    if (refusal) {
      unit.lastError = fmt::format("{}: {}", *refusal->code, refusal->message);
      Log(fmt::format("{} {} not displayed: {} {}", AdFormatLabel(format), id, *refusal->code, refusal->message));
      // Goes straight to the delivery thread without a timeline entry, so it arrives even if
      // Advance is not called again.
      Send([id, format, error = *refusal](IMediationSdk& s) { Fullscreen(s, format).displayFailed.Invoke(id, error); });
      return;
    }
    // Copied before the reset below destroys the original.
    const PreparedAd ad = *unit.ad;
    unit.ad.reset();
    unit.status = UnitStatus::Showing;
    unit.revenue += ad.revenue;
    ++unit.impressions;
    shown = ShownAd{format, id, placement, ad, now, false, ++showSerial};
    Log(fmt::format("{} {} displayed ({}, {})", AdFormatLabel(format), id, ad.networkName, placement));
    const AdImpression impression = Impression(id, format, ad, placement);
    // Both events go in one job, so displayed comes before revenuePaid with no other report
    // between them.
    Send([id, format, impression](IMediationSdk& s) {
      Fullscreen(s, format).displayed.Invoke(id);
      Fullscreen(s, format).revenuePaid.Invoke(id, impression);
    });
    // Ties the timers below to this show. If show 7 is closed after 3 s and show 8 follows, the 15
    // s timer of show 7 finds serial 8 and does nothing.
    const std::uint64_t serial = showSerial;
    if (format == AdFormat::Rewarded) {
      At(model.rewardedWatchSeconds, [this, serial] {
        if (shown && shown->serial == serial) GrantReward();
      });
    }
    // Queued after the reward timer: when both fall due at the same moment, the reward is granted
    // before the ad closes. A shorter auto-close ends a rewarded ad without a reward.
    if (model.autoCloseSeconds > 0.0) {
      At(model.autoCloseSeconds, [this, serial] {
        if (shown && shown->serial == serial) Close();
      });
    }
  }

  // Reached from the watch timer and from Skip; the rewardGranted flag keeps one show from paying
  // out twice.
  void GrantReward() {
    if (!shown || shown->format != AdFormat::Rewarded || shown->rewardGranted) return;
    shown->rewardGranted = true;
    Log(fmt::format("rewarded {} granted {} {}", shown->adUnitId, model.reward.amount, model.reward.label));
    Send([id = shown->adUnitId, reward = model.reward](IMediationSdk& s) { s.rewarded.rewardReceived.Invoke(id, reward); });
  }

  void Close() {
    if (!shown) return;
    // A copy, since the unit and the report still need its fields after shown is reset.
    const ShownAd ad = *shown;
    shown.reset();
    UnitState& unit = units[ad.adUnitId];
    // A load requested during the show has already moved the status to Loading or beyond; setting
    // Idle then would lose that load or its ad.
    if (unit.status == UnitStatus::Showing) unit.status = UnitStatus::Idle;
    Log(fmt::format("{} {} hidden", AdFormatLabel(ad.format), ad.adUnitId));
    Send([id = ad.adUnitId, format = ad.format](IMediationSdk& s) { Fullscreen(s, format).hidden.Invoke(id); });
  }

  void Advance(double to) {
    // Time never runs backwards; an earlier time is ignored.
    if (to < now) return;
    // Looks at the front again on each pass, because an entry may queue another that is also due
    // by `to`.
    while (!timeline.empty() && timeline.begin()->first.first <= to) {
      ++revision;
      // Taken out before it runs, so the entry may add to the timeline while its own function
      // stays alive in the node.
      auto node = timeline.extract(timeline.begin());
      now = node.key().first;  // follow-ups count from the moment their cause became due
      node.mapped()();
    }
    now = to;
  }

  // Seconds until the close button is offered: an interstitial 2 s into a 5 s wait gives 3, and 0
  // from then on. This only informs the view; Close does not consult it.
  double CloseIn() const {
    if (!shown) return 0.0;
    const double elapsed = now - shown->start;
    const double closeAfter = shown->format == AdFormat::Rewarded ? model.rewardedWatchSeconds : model.interstitialCloseSeconds;
    return std::max(0.0, closeAfter - elapsed);
  }
};

// The next entry of the timeline, or the next frame while reports are still on their way.
FrameDue DesktopMediationSdk::NextDue(const std::weak_ptr<Core>& weak) {
  // Empty once the SDK is gone, in which case the hook asks for no more frames.
  const auto core = weak.lock();
  if (!core) return FrameDue::Never();
  std::lock_guard lock(core->mutex);
  if (core->delivery && core->delivery->Busy()) return FrameDue::Now();
  return core->timeline.empty() ? FrameDue::Never() : FrameDue::AtRealTime(core->timeline.begin()->first.first);
}

DesktopMediationSdk::DesktopMediationSdk(AdDemandModel model) : core_(std::make_shared<Core>(std::move(model))) {
  core_->sdk = this;
  // Created on another thread, the object gets no hook: its clock starts at 0 and its owner has to
  // call Advance.
  if (MainThread::IsCurrent()) {
    // Starts the clock at the present, so that delays queued before the first poll count from
    // creation.
    core_->now = Time::realtimeAsDouble();
    std::weak_ptr<Core> weak = core_;
    pollHook_ = Engine::AddPollHook(
        [weak] {
          if (auto core = weak.lock()) {
            std::lock_guard lock(core->mutex);
            core->Advance(Time::realtimeAsDouble());
          }
        },
        [weak] { return NextDue(weak); });
  }
}

DesktopMediationSdk::~DesktopMediationSdk() {
  // Off the main thread the hook stays registered, but its weak pointer finds nothing once Core is
  // destroyed. A pollHook_ of 0 means none was added.
  if (pollHook_ != 0 && MainThread::IsCurrent()) Engine::RemovePollHook(pollHook_);
  std::unique_ptr<SdkWorker> delivery;
  {
    // The worker is only moved out here and ended after the lock is released: ending it waits for
    // the running report, whose handler may itself be waiting for this lock.
    std::lock_guard lock(core_->mutex);
    core_->sdk = nullptr;
    delivery = std::move(core_->delivery);
  }
  delivery.reset();  // finishes the report in progress; the reports' events are still alive here
}

void DesktopMediationSdk::Initialize(std::vector<std::string> adUnitIds) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  Core& core = *core_;
  // A repeated call, during or after initialisation, queues no second report.
  if (core.initializing || core.initialized) return;
  core.initializing = true;
  core.Log(fmt::format("initialise ({} units named)", adUnitIds.size()));
  core.At(core.model.initSeconds, [&core] {
    // Set before the report is sent, so a handler that loads an ad straight away is not refused.
    core.initialized = true;
    core.initializing = false;
    const SdkConfiguration configuration{core.model.consentDialogState, core.model.testMode};
    core.Log(fmt::format("initialised, consent dialog state {}", ConsentDialogStateName(configuration.consentDialogState)));
    core.Send([configuration](IMediationSdk& s) { s.initialized.Invoke(configuration); });
  });
}

bool DesktopMediationSdk::IsInitialized() const {
  std::lock_guard lock(core_->mutex);
  return core_->initialized;
}

// The value is kept for State and the log; it does not change how requests are answered.
void DesktopMediationSdk::SetHasUserConsent(bool hasUserConsent) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->consentSet = true;
  core_->hasUserConsent = hasUserConsent;
  core_->Log(fmt::format("user consent {}", hasUserConsent));
}

void DesktopMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  Core& core = *core_;
  if (auto refusal = core.Refusal(adUnitId, AdFormat::Banner)) {
    core.Unit(adUnitId, AdFormat::Banner).lastError = fmt::format("{}: {}", *refusal->code, refusal->message);
    core.At(kPromptSeconds, [&core, adUnitId, error = *refusal] { core.SendLoadFailed(AdFormat::Banner, adUnitId, error); });
    return;
  }
  UnitState& unit = core.Unit(adUnitId, AdFormat::Banner);
  unit.created = true;
  // A new banner starts hidden, so its first fill earns nothing until ShowBanner.
  unit.visible = false;
  unit.position = position;
  // Creating a banner again starts a fresh load, which voids the earlier load or refresh.
  core.StartLoad(adUnitId, AdFormat::Banner);
}

void DesktopMediationSdk::SetBannerWidth(const std::string& adUnitId, float width) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->Log(fmt::format("banner {} width {:g}", adUnitId, width));
}

void DesktopMediationSdk::SetBannerPlacement(const std::string& adUnitId, const std::string& placement) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  const auto it = core_->units.find(adUnitId);
  // Affects impressions paid from now on, and has no effect on an id not used before.
  if (it != core_->units.end()) it->second.placement = placement;
}

void DesktopMediationSdk::ShowBanner(const std::string& adUnitId) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  const auto it = core_->units.find(adUnitId);
  if (it == core_->units.end() || !it->second.created) return;
  it->second.visible = true;
  // Pays the fill in hand. If none has arrived yet, the load's answer pays when it finds the
  // banner visible.
  core_->PayBanner(adUnitId, it->second);
}

void DesktopMediationSdk::HideBanner(const std::string& adUnitId) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  const auto it = core_->units.find(adUnitId);
  // Refreshing goes on while hidden; those fills stay unpaid unless the banner is shown again
  // before the next one.
  if (it != core_->units.end()) it->second.visible = false;
}

// Only the banner itself goes: its revenue, impression count and last error stay in the unit for
// State.
void DesktopMediationSdk::DestroyBanner(const std::string& adUnitId) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  const auto it = core_->units.find(adUnitId);
  if (it == core_->units.end() || !it->second.created) return;
  UnitState& unit = it->second;
  unit.created = false;
  unit.visible = false;
  unit.ad.reset();
  unit.status = UnitStatus::Idle;
  ++unit.loadSerial;  // drops the load or refresh in flight
}

void DesktopMediationSdk::LoadInterstitial(const std::string& adUnitId) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->Load(adUnitId, AdFormat::Interstitial);
}

void DesktopMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                           const std::optional<std::string>&) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->Show(adUnitId, AdFormat::Interstitial, placement);
}

bool DesktopMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
  std::lock_guard lock(core_->mutex);
  const auto it = core_->units.find(adUnitId);
  // Uses find, so asking about an unknown id does not add a unit.
  return it != core_->units.end() && it->second.format == AdFormat::Interstitial && it->second.status == UnitStatus::Ready;
}

void DesktopMediationSdk::LoadRewardedAd(const std::string& adUnitId) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->Load(adUnitId, AdFormat::Rewarded);
}

void DesktopMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                         const std::optional<std::string>&) {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->Show(adUnitId, AdFormat::Rewarded, placement);
}

bool DesktopMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
  std::lock_guard lock(core_->mutex);
  const auto it = core_->units.find(adUnitId);
  return it != core_->units.end() && it->second.format == AdFormat::Rewarded && it->second.status == UnitStatus::Ready;
}

void DesktopMediationSdk::ShowMediationDebugger() {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  core_->debuggerOpen = true;
  core_->Log("mediation debugger opened");
}

// Drives the clock by hand, on the same scale as earlier calls. Due entries run under the lock,
// but they only post reports, so handlers do not run inside this call.
void DesktopMediationSdk::Advance(double now) {
  std::lock_guard lock(core_->mutex);
  core_->Advance(now);
}

AdSimulationState DesktopMediationSdk::State(UnitRows rows) const {
  std::lock_guard lock(core_->mutex);
  const Core& core = *core_;
  AdSimulationState state;
  state.initialized = core.initialized;
  state.testMode = core.model.testMode;
  state.hasUserConsent = core.hasUserConsent;
  state.consentSet = core.consentSet;
  state.consentDialogState = core.initialized ? core.model.consentDialogState : ConsentDialogState::Unknown;
  state.debuggerOpen = core.debuggerOpen;
  if (core.shown) {
    AdSimulationState::Fullscreen shown;
    shown.format = core.shown->format;
    shown.adUnitId = core.shown->adUnitId;
    shown.networkName = core.shown->ad.networkName;
    shown.placement = core.shown->placement;
    shown.elapsedSeconds = core.now - core.shown->start;
    shown.closeInSeconds = core.CloseIn();
    shown.rewardGranted = core.shown->rewardGranted;
    shown.rewardInSeconds = shown.format == AdFormat::Rewarded && !shown.rewardGranted ? shown.closeInSeconds : 0.0;
    state.fullscreen = shown;
  }
  const bool withRows = rows == UnitRows::All || core.debuggerOpen;
  auto addUnit = [&](const std::string& id, AdFormat format) {
    const auto it = core.units.find(id);
    if (it != core.units.end() && it->second.created) {
      state.banners.push_back({id, it->second.position, it->second.ad ? it->second.ad->networkName : "",
                               it->second.status == UnitStatus::Ready, it->second.visible});
    }
    if (!withRows) return;
    AdSimulationState::Unit row{id, format, "idle", "", 0.0, 0};
    if (it != core.units.end()) {
      row.status = StatusText(it->second.status);
      row.lastError = it->second.lastError;
      row.revenue = it->second.revenue;
      row.impressions = it->second.impressions;
    }
    state.units.push_back(std::move(row));
  };
  for (const AdCatalogueUnit& unit : core.model.units) addUnit(unit.id, unit.format);
  for (const std::string& id : core.unitOrder) {
    const bool listed = std::any_of(core.model.units.begin(), core.model.units.end(), [&](const AdCatalogueUnit& u) { return u.id == id; });
    if (!listed) addUnit(id, core.units.at(id).format);
  }
  return state;
}

// Does not check the remaining wait: closing a rewarded ad 4 s into a 15 s watch ends it without a
// reward.
bool DesktopMediationSdk::UserClose() {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  if (!core_->shown) return false;
  core_->Close();
  return true;
}

bool DesktopMediationSdk::UserClick() {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  Core& core = *core_;
  // A full-screen ad covers the banners, so it takes the click.
  if (core.shown) {
    core.Log(fmt::format("{} {} clicked", AdFormatLabel(core.shown->format), core.shown->adUnitId));
    core.Send([id = core.shown->adUnitId, format = core.shown->format](IMediationSdk& s) { Core::Fullscreen(s, format).clicked.Invoke(id); });
    return true;
  }
  // One click reaches one banner: the first in order of use that is visible and loaded.
  for (const std::string& id : core.unitOrder) {
    UnitState& unit = core.units[id];
    if (unit.format != AdFormat::Banner || !unit.visible || unit.status != UnitStatus::Ready) continue;
    core.Log(fmt::format("banner {} clicked", id));
    core.Send([id](IMediationSdk& s) {
      s.banner.clicked.Invoke(id);
      s.banner.expanded.Invoke(id);
    });
    core.At(kExpandedSeconds, [&core, id] { core.Send([id](IMediationSdk& s) { s.banner.collapsed.Invoke(id); }); });
    return true;
  }
  return false;
}

bool DesktopMediationSdk::Skip() {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  if (!core_->shown) return false;
  // Must come before Close, which clears the shown ad the reward belongs to.
  core_->GrantReward();
  core_->Close();
  return true;
}

bool DesktopMediationSdk::CloseDebugger() {
  std::lock_guard lock(core_->mutex);
  ++core_->revision;
  // Returns whether it was open, and leaves it closed either way.
  return std::exchange(core_->debuggerOpen, false);
}

void DesktopMediationSdk::Drain() {
  SdkWorker* delivery = nullptr;
  {
    std::lock_guard lock(core_->mutex);
    delivery = core_->delivery.get();
  }
  // Waits without the lock, since a report being delivered may need it to finish.
  if (delivery) delivery->Drain();
}

std::uint64_t DesktopMediationSdk::Revision() const { return core_->revision.load(std::memory_order_acquire); }

bool DesktopMediationSdk::OnDeliveryThread() const {
  std::lock_guard lock(core_->mutex);
  return core_->delivery && core_->delivery->OnWorkerThread();
}

}  // namespace sixths
