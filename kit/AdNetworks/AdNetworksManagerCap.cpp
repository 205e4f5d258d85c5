/*
 * Puts daily per-unit caps between the game's ad requests and the next manager, ad(). SDK reports
 * come in through the relay and raise a stored counter per unit id; show requests and ready
 * questions read that counter and the remote cap through StateOf, and go on to the next manager
 * only while the count is below the cap. CheckReset compares the stored UTC day with today's and
 * calls Wipe when they differ. Wipe can delete only counters whose keys are in the key list, so a
 * key has to be listed whenever its counter is written.
 */
#include "kit/AdNetworks/AdNetworksManagerCap.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "kit/AdNetworks/AdsRemoteValues.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/RewardedAdUnit.h"
#include "kit/core/PlayerPrefsManager.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Input.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

namespace {

const TypeRegistration<AdNetworksManagerCap, SingletonMono<AdNetworksManagerCap>> registration{"AdNetworksManagerCap"};

// What a request is gated on: the unit's id, its count today and its cap.
struct UnitState {
  std::string id;
  int count = 0;
  int cap = 0;
  // With a cap of 3, counts 0 to 2 pass and count 3 is refused. A cap of 0 refuses from the first
  // request.
  [[nodiscard]] bool capped() const { return count >= cap; }
};

// nullopt when the next manager has no such unit.
std::optional<UnitState> StateOf(const AdUnit* unit) {
  // Callers treat nullopt as nothing to show, which is different from a unit refused for its cap:
  // it adds nothing to refusals_.
  if (unit == nullptr) return std::nullopt;
  return UnitState{unit->identifier, AdNetworksManagerCap::GetShowCount(unit->identifier),
                   AdNetworksManagerCap::GetCapCount(unit->identifier)};
}

std::string CountText(int count) { return NumberText::ToText(count); }

}  // namespace

// The schedule is copied as it stands, so a copy of a running layer keeps the original's next
// check time, while a copy made before the first Update still holds a negative value and starts a
// grid of its own.
AdNetworksManagerCap::AdNetworksManagerCap(const AdNetworksManagerCap& other)
    : AdnetworksManagerExpansionBase<AdNetworksManagerCap>(other), isResetKey(other.isResetKey), nextCheckAt(other.nextCheckAt) {}

// The relay's handlers capture this, so the subscriptions have to end with the object even if
// OnDestroy did not run before.
AdNetworksManagerCap::~AdNetworksManagerCap() { relay_.Clear(); }

// --- Lifecycle -------------------------------------------------------------------------------------

void AdNetworksManagerCap::Start() {
  // Runs before the subscriptions, so counts left from an earlier day are gone before the first
  // report of this session is added.
  CheckReset();
  std::shared_ptr<IMediationSdk> sdk = IMediationSdk::Current();
  relay_.Bind(sdk);
  // An empty identifier matches every unit id: the counters are per id, whatever the settings.
  relay_.Add(sdk->banner.loaded, life_, "", [this](const std::string& id) { OnBannerLoaded(id); });
  relay_.Add(sdk->interstitial.displayed, life_, "", [this](const std::string& id) { OnInterstitialDisplayed(id); });
  relay_.Add(sdk->rewarded.displayed, life_, "", [this](const std::string& id) { OnRewardedDisplayed(id); });
}

void AdNetworksManagerCap::Update() {
  if (isResetKey && Input::GetKeyUp(KeyCode::Space)) {
    PlayerPrefsManager::SetDateTime(KEY_RESET_TIME, DateTime::UtcNow().AddTicks(-DateTime::TICKS_PER_DAY));
  }
  // Keeps the checks on a fixed grid. If the first Update runs at 10 s, the check is due at 130 s;
  // a frame at 130.02 s moves it to 250, not 250.02. After a long gap, say a frame at 400 s, the
  // loop steps 130, 250, 370, 490 and a single check runs. The epsilon lets a frame that lands a
  // rounding error short of the due time count as on time.
  const double now = Time::timeAsDouble();
  if (nextCheckAt < 0.0) nextCheckAt = now + TIME_CHECK_RESET;
  if (now + RoutineScheduler::TIME_EPSILON < nextCheckAt) return;
  while (nextCheckAt <= now + RoutineScheduler::TIME_EPSILON) nextCheckAt += TIME_CHECK_RESET;
  CheckReset();
}

// The space key arrives with input, which makes its frame due by itself.
FrameDue AdNetworksManagerCap::UpdateDue() const {
  return nextCheckAt < 0.0 ? FrameDue::Now() : FrameDue::AtGameTime(nextCheckAt);
}

void AdNetworksManagerCap::OnDestroy() {
  relay_.Clear();
  life_ = std::make_shared<int>(0);
  AdnetworksManagerExpansionBase<AdNetworksManagerCap>::OnDestroy();
}

void AdNetworksManagerCap::Log(const std::string& message) const {
  if (isLog) Debug::Log(std::string(LOG_PREFIX) + message);
}

// --- Counters --------------------------------------------------------------------------------------

std::string AdNetworksManagerCap::GetSaveIdentifier(const std::string& unitId) {
  // The id "a1b2" gives "cnt_a12b". The shortest accepted id, "xy", gives "cnt_xyyx", because its
  // two characters are used twice. Changing this scheme would leave the counters already stored
  // under the old keys unread.
  if (unitId.size() < 2) return "cnt_unknown";
  const std::size_t last = unitId.size() - 1;
  return std::string("cnt_") + unitId[0] + unitId[1] + unitId[last] + unitId[last - 1];
}

int AdNetworksManagerCap::GetCapCount(const std::string& unitId) {
  return AdsRemoteValues::GetInt(std::string(REMOTE_CAP_PREFIX) + unitId, CAP_DEFAULT);
}

int AdNetworksManagerCap::GetShowCount(const std::string& unitId) {
  return PlayerPrefsManager::GetInt(GetSaveIdentifier(unitId), 0);
}

int AdNetworksManagerCap::IncrementShowCounter(const std::string& unitId) {
  const std::string key = GetSaveIdentifier(unitId);
  // The key is listed before the counter is written, so no counter exists that a later Wipe could
  // not find.
  AddKeyCache(key);
  const int count = PlayerPrefsManager::GetInt(key, 0) + 1;
  PlayerPrefsManager::SetInt(key, count);
  return count;
}

void AdNetworksManagerCap::LoadKeyCache() {
  // The stored text is read once; from then on the list in memory is the one that counts, and
  // AddKeyCache writes it back whole.
  if (_keysCache) return;
  // An empty stored text splits into one empty key, which later joins as a leading ",".
  const std::string stored = PlayerPrefsManager::GetString(KEY_KEYSCACHELIST, "");
  std::vector<std::string> keys;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = stored.find(',', from);
    // The last piece has no comma after it, so substr takes the rest of the text:
    // "cnt_a12b,cnt_xyyx" gives two keys, and the loop ends after the second.
    keys.push_back(stored.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  _keysCache = std::move(keys);
}

void AdNetworksManagerCap::AddKeyCache(const std::string& key) {
  LoadKeyCache();
  // A known key returns here, so the list is rewritten and saved only when a unit is counted for
  // the first time since the last wipe.
  if (std::find(_keysCache->begin(), _keysCache->end(), key) != _keysCache->end()) return;
  _keysCache->push_back(key);
  std::string joined;
  for (std::size_t i = 0; i < _keysCache->size(); ++i) {
    if (i > 0) joined += ',';
    joined += (*_keysCache)[i];
  }
  if (!joined.empty() && joined.back() == ',') joined.pop_back();
  PlayerPrefsManager::SetString(KEY_KEYSCACHELIST, joined);
  PlayerPrefsManager::Save();
}

// --- Daily reset -----------------------------------------------------------------------------------

void AdNetworksManagerCap::CheckReset() {
  // HasKey works on the raw preference name, so the suffix is added by hand here, while
  // SetDateTime and GetDateTime take the bare key.
  const std::string dateKey = std::string(KEY_RESET_TIME) + std::string(PlayerPrefsManager::DATE_TIME_SUFFIX);
  const DateTime now = DateTime::UtcNow();
  // A first run has no counters of an earlier day to remove, so the time is recorded and nothing
  // is wiped.
  if (!PlayerPrefsManager::HasKey(dateKey)) {
    PlayerPrefsManager::SetDateTime(KEY_RESET_TIME, now);
    return;
  }
  // Only the day of the year counts: the same day a year later does not wipe.
  const int resetDay = PlayerPrefsManager::GetDateTime(KEY_RESET_TIME, now).DayOfYear();
  const int today = now.DayOfYear();
  Log(CountText(resetDay) + " != " + CountText(today));
  // The test is for a different day, not for 24 elapsed hours. A time stored at 23:59 UTC on day
  // 45 and checked at 00:01 on day 46 wipes after two minutes. New Year works too, as 365 differs
  // from 1, and so does a clock set back to another day.
  if (resetDay != today) Wipe();
}

void AdNetworksManagerCap::Wipe() {
  Log("Wipe");
  // The wipe from Start can come before any counter was touched, so the list may still have to be
  // read from the store.
  LoadKeyCache();
  for (const std::string& key : *_keysCache) {
    // Skips the empty key that an empty stored list splits into.
    if (!key.empty()) PlayerPrefsManager::DeleteKey(key);
  }
  // Leaves an empty list rather than an unloaded one, so LoadKeyCache does not read the store
  // again.
  _keysCache->clear();
  PlayerPrefsManager::DeleteKey(KEY_KEYSCACHELIST);
  // Without the new time the next check would see the old day and wipe again, losing the counts
  // made in between.
  PlayerPrefsManager::SetDateTime(KEY_RESET_TIME, DateTime::UtcNow());
  PlayerPrefsManager::Save();
}

// --- The SDK's reports (main thread, through the dispatcher) ---------------------------------------

void AdNetworksManagerCap::OnBannerLoaded(const std::string& unitId) {
  const int count = IncrementShowCounter(unitId);
  const int cap = GetCapCount(unitId);
  Log("Banner " + unitId + " showed " + CountText(count) + " times! Cap: " + CountText(cap));
  // The load has been counted already, so the comparison is strict: with a cap of 3 the third load
  // stays up and the fourth is hidden. ShowBanner, which asks before anything is counted, refuses
  // as soon as the count is 3.
  if (count > cap) {
    Log("Hide banner " + unitId + " due to its cap! " + CountText(cap));
    if (IAdnetworksManager* next = ad()) next->HideBanner();
  }
}

void AdNetworksManagerCap::OnInterstitialDisplayed(const std::string& unitId) {
  const int count = IncrementShowCounter(unitId);
  Log("Inter " + unitId + " showed " + CountText(count) + " times! Cap: " + CountText(GetCapCount(unitId)));
}

void AdNetworksManagerCap::OnRewardedDisplayed(const std::string& unitId) {
  const int count = IncrementShowCounter(unitId);
  Log("Rewarded " + unitId + " showed " + CountText(count) + " times! Cap: " + CountText(GetCapCount(unitId)));
}

// --- Gated requests --------------------------------------------------------------------------------

bool AdNetworksManagerCap::IsManagerInitialized() {
  const AdNetworksManager* manager = AdNetworksManager::instance();
  return manager != nullptr && manager->IsInitialized();
}

void AdNetworksManagerCap::ShowBanner(const std::string& name, const std::string& placement, bool isForced) {
  // Each retry enters this method again, so the request repeats until the manager is ready and
  // then passes the cap test with the values of that moment. The lambda copies its arguments,
  // since the caller's strings may be gone by then.
  if (!IsManagerInitialized()) {
    (void)Invoke([this, name, placement, isForced] { ShowBanner(name, placement, isForced); }, BANNER_RETRY_SECONDS);
    return;
  }
  IAdnetworksManager* next = ad();
  const auto unit = next != nullptr ? StateOf(next->GetBanner(name)) : std::nullopt;
  if (!unit) return;
  if (unit->capped()) {
    ++refusals_;
    Log("Can't show banner " + unit->id + " cuz cap " + CountText(unit->cap));
    return;
  }
  Log("Showing banner " + unit->id + " with counter " + CountText(unit->count) + " ... cap: " + CountText(unit->cap));
  next->ShowBanner(name, placement, isForced);
}

void AdNetworksManagerCap::ShowInterstitial(const std::string& name) { ShowInterstitial(nullptr, name); }

void AdNetworksManagerCap::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
  if (!IsManagerInitialized()) return;
  // The day is checked before the count is read, so a request just after midnight UTC is not
  // refused for yesterday's shows.
  CheckReset();
  IAdnetworksManager* next = ad();
  const auto unit = next != nullptr ? StateOf(next->GetInterstitial(identifier)) : std::nullopt;
  if (!unit) return;
  if (unit->capped()) {
    ++refusals_;
    Log("Can't show inter " + unit->id + " cuz cap " + CountText(unit->cap));
    return;
  }
  Log("Showing inter " + unit->id + " with counter " + CountText(unit->count) + " ... cap: " + CountText(unit->cap));
  // The overload without a callback arrives here with an empty function and is passed on through
  // the next manager's matching overload.
  if (onAdClosed) {
    next->ShowInterstitial(std::move(onAdClosed), identifier);
  } else {
    next->ShowInterstitial(identifier);
  }
}

void AdNetworksManagerCap::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                             const std::string& identifier, bool isForced,
                                             const std::string& placement, std::function<void()> onShowingError) {
  if (!IsManagerInitialized()) {
    // Before initialisation the caller gets its answer at once, without a retry such as ShowBanner
    // makes.
    if (onRewardVideoWatched) onRewardVideoWatched(false);
    return;
  }
  CheckReset();
  IAdnetworksManager* next = ad();
  const auto unit = next != nullptr ? StateOf(next->GetRewardedVideo(identifier)) : std::nullopt;
  if (!unit) return;
  if (unit->capped()) {
    ++refusals_;
    Log("Can't show rewarded " + unit->id + " cuz cap " + CountText(unit->cap));
    return;
  }
  Log("Showing rewardedVideo " + unit->id + " with counter " + CountText(unit->count) + " ... cap: " +
      CountText(unit->cap));
  next->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, isForced, placement, std::move(onShowingError));
}

bool AdNetworksManagerCap::IsInterstitialLoaded(const std::string& name) {
  CheckReset();
  IAdnetworksManager* next = ad();
  const auto unit = next != nullptr ? StateOf(next->GetInterstitial(name)) : std::nullopt;
  if (!unit) return false;
  // The next manager is asked only below the cap; a capped unit answers false even if an ad is
  // loaded.
  if (!unit->capped()) return next->IsInterstitialLoaded(name);
  Log("Inter " + unit->id + " not loaded cuz cap " + CountText(unit->cap));
  return false;
}

bool AdNetworksManagerCap::IsRewardedVideoReady(const std::string& name) { return RewardedVideoLoaded(name); }

bool AdNetworksManagerCap::RewardedVideoLoaded(const std::string& name) {
  CheckReset();
  IAdnetworksManager* next = ad();
  const auto unit = next != nullptr ? StateOf(next->GetRewardedVideo(name)) : std::nullopt;
  // Logs the requested name, because without a unit there is no id to report.
  if (!unit) {
    Log("CANT FOUND UNIT " + name);
    return false;
  }
  if (!unit->capped()) {
    const bool answer = next->RewardedVideoLoaded(name);
    Log("Rewarded is " + NumberText::ToText(answer));
    return answer;
  }
  Log("Rewarded " + unit->id + " not loaded cuz cap " + CountText(unit->cap));
  return false;
}

}  // namespace sixths
