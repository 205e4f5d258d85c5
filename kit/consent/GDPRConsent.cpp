/*
 * Finds out whether the player has to be asked for consent, obtains the two answers and passes
 * them on as events. Start subscribes to the mediation SDK and has it started; the SDK's report
 * waits in SdkReport until Update takes it on the main thread. Where consent applies, saved
 * answers are used again, or the texts are downloaded and the panel asks. Otherwise both consents
 * are given for this run only. Answers go out through submitUserConsentAnalytics and then
 * submitUserConsentAds, an order the saved flag relies on.
 */
#include "kit/consent/GDPRConsent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/consent/GAIDGetter.h"
#include "kit/consent/GDPRPanel.h"
#include "kit/core/Coroutines.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/net/ServerAddresses.h"
#include "platform/sdk/IApplicationInfo.h"
#include "platform/sdk/IUsageAnalytics.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

namespace {

const TypeRegistration<GDPRConsent, SingletonMono<GDPRConsent>> registration{"GDPRConsent"};

// Product configuration of the built-in texts.
constexpr const char* DATA_PROTECTION_EMAIL = "privacy@tarn-games.example";
constexpr const char* ANALYTICS_PARTNERS = "Facebook, Google, Brimlow GmbH";
constexpr const char* ADS_PARTNERS[] = {"Sim Mediation", "Google",       "Facebook",    "Sim Exchange", "Sim Video",
                                        "Sim Display",   "Sim Rewards",  "Sim Native",  "Sim Playables"};
// The maker's own policy first, then one per partner (the analytics partner included).
constexpr const char* PRIVACY_POLICIES[] = {
    "https://tarn-games.example/privacy",
    "https://sim-mediation.example/privacy",
    "https://policies.google.com/privacy",
    "https://www.facebook.com/privacy/policy",
    "https://sim-exchange.example/privacy",
    "https://sim-video.example/privacy",
    "https://sim-display.example/privacy",
    "https://sim-rewards.example/privacy",
    "https://sim-native.example/privacy",
    "https://sim-playables.example/privacy",
    "https://brimlow.example/privacy",
};

const char* BoolText(bool value) { return value ? "True" : "False"; }

// Only a stored 1 is true; a missing key or another number reads as false.
bool ReadFlag(const char* key) { return PlayerPrefs::GetInt(key, 0) == 1; }
void WriteFlag(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

// The SDK's initialisation report as its delivery thread leaves it for the main thread.
struct GDPRConsent::SdkReport {
  // Guards configuration, which the subscription writes and UpdateDue and Update read. The struct
  // is shared with the handler, so a report delivered while the component is going away still has
  // somewhere to write.
  std::mutex mutex;
  std::optional<SdkConfiguration> configuration;
};

// A copy takes the log setting and the panel; it does not share the other's subscription or
// waiting report.
GDPRConsent::GDPRConsent(const GDPRConsent& other)
    : SingletonMono<GDPRConsent>(other), isLog(other.isLog), _panel(other._panel) {}

// Unsubscribe clears what it has used, so running it both here and in OnDestroy does no harm.
GDPRConsent::~GDPRConsent() { Unsubscribe(); }

void GDPRConsent::EnsureResetHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The loaded texts and the callback are static and would otherwise carry over an engine reset.
  Engine::AddResetHook([] {
    _data.reset();
    OnDataLoaded = nullptr;
  });
}

void GDPRConsent::AwakeSingleton() {
  EnsureResetHook();
  gameObject()->SetName(fmt::format("{}_{}", gameObject()->name(), gameObject()->GetInstanceID().Packed()));
}

void GDPRConsent::Start() {
  // Only the registered instance goes on, so a duplicate does not subscribe or start the SDK a
  // second time.
  if (Registered() != this) return;
  _GetConsent();
}

void GDPRConsent::OnDestroy() {
  Unsubscribe();
  SingletonMono<GDPRConsent>::OnDestroy();
}

void GDPRConsent::Unsubscribe() {
  // The subscription is given back to the object it was made on, which is why sdk_ is kept until
  // now.
  if (sdk_ && sdkSubscription_) sdk_->initialized.Unsubscribe(*sdkSubscription_);
  sdkSubscription_.reset();
  sdk_.reset();
}

void GDPRConsent::_GetConsent() {
  LogRaw("###GET Consent");
  // Subscribed before the start-up is asked for, so that a quick report is not missed.
  sdk_ = IMediationSdk::Current();
  sdkReport_ = std::make_shared<SdkReport>();
  // The handler captures the shared report and not this, since it may run on another thread and
  // after the component has gone. It only stores, and the first report wins.
  sdkSubscription_ = sdk_->initialized.Subscribe([report = sdkReport_](const SdkConfiguration& configuration) {
    std::lock_guard lock(report->mutex);
    if (!report->configuration) report->configuration = configuration;
  });
  // The scene's ads manager starts the SDK; without one (it is never made on demand here, which would
  // pre-empt the one a later scene configures) the SDK is started directly.
  if (AdNetworksManager* manager = AdNetworksManager::Existing()) {
    manager->InitializeMaxSdk();
  } else {
    sdk_->Initialize({});
  }
}

// Tells the engine when Update has work: not before a report is there, at once when one has
// arrived, and not again after Update has taken it.
FrameDue GDPRConsent::UpdateDue() const {
  if (sdkReported_ || !sdkReport_) return FrameDue::Never();
  std::lock_guard lock(sdkReport_->mutex);
  return sdkReport_->configuration ? FrameDue::Now() : FrameDue::Never();
}

void GDPRConsent::Update() {
  if (sdkReported_ || !sdkReport_) return;
  std::optional<SdkConfiguration> configuration;
  {
    // Copied under the lock and handled after its release, so that the events and coroutines that
    // follow do not keep the SDK's thread waiting.
    std::lock_guard lock(sdkReport_->mutex);
    configuration = sdkReport_->configuration;
  }
  if (!configuration) return;
  // Once per run: later reports (a restarted SDK) change nothing.
  sdkReported_ = true;
  Unsubscribe();
  OnSdkInitialized(*configuration);
}

void GDPRConsent::OnSdkInitialized(const SdkConfiguration& configuration) {
  LogRaw("###MaxSdkInitialized - Get consent...");
  // Only Applies returns from the switch; the other two states break out of it to the shared grant
  // below.
  switch (configuration.consentDialogState) {
    case ConsentDialogState::Applies:
      LogRaw("###Show Consent");
      ShowUserConsentCheck();
      return;
    case ConsentDialogState::DoesNotApply: LogRaw("###No need to show consent"); break;
    case ConsentDialogState::Unknown: LogRaw("###Consent state is unknown - check next time"); break;
  }
  // Not stored: a later run whose SDK says consent applies still asks.
  submitUserConsentAnalytics(true, false);
  submitUserConsentAds(true, false);
}

void GDPRConsent::ShowUserConsentCheck() {
  // Saved answers are submitted again rather than just left in place, so that listeners get their
  // events in this run too.
  if (isGDPRSaved()) {
    submitUserConsentAnalytics(isAnalyticsEnabledLastTime(), true);
    submitUserConsentAds(isAdsEnabledLastTime(), true);
    return;
  }
  GetConsentTry();
}

void GDPRConsent::GetConsentTry() {
  if (isInternetConnectionAvailable()) {
    StartCoroutine(RequestData());
  } else {
    // Offline, the method is entered again once there is a connection, and it checks once more
    // before requesting. The weak pointer expires together with life_, so a late callback does not
    // touch a destroyed object.
    WaitInternetConnection([this, life = std::weak_ptr<int>(life_)] {
      if (life.lock()) GetConsentTry();
    });
  }
}

bool GDPRConsent::isInternetConnectionAvailable() { return Reachability::IsReachable(); }

void GDPRConsent::WaitInternetConnection(std::function<void()> action) {
  StartCoroutine(_WaitInternetConnection(std::move(action)));
}

Routine GDPRConsent::_WaitInternetConnection(std::function<void()> action) {
  Log("###GDPRConsent: Start waiting for internet connection");
  // When there is a connection already, the body is skipped and the action runs without a wait.
  while (!isInternetConnectionAvailable()) {
    Log("###GDPRConsent: Check internet connection...");
    co_await WaitForSeconds{INTERNET_CHECK_SECONDS};
  }
  Log("###GDPRConsent: Internet connection wait - OK!");
  if (action) action();
}

std::string GDPRConsent::GetUrl() {
  std::string company = IApplicationInfo::Current()->CompanyName();
  // Lowered so that the search below does not depend on how the name is capitalised. The parameter
  // is unsigned char because tolower is undefined for negative values.
  std::transform(company.begin(), company.end(), company.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const ServerAddresses addresses = ServerAddresses::Get();
  if (company.find(DORVEL_COMPANY_MARK) != std::string::npos) {
    // A configured address replaces the built-in host only; the path is added in both cases, so
    // the configured value must not contain it.
    return (addresses.consentStorage.empty() ? std::string(HOST_DORVEL) : addresses.consentStorage) + PATH_DORVEL;
  }
  return (addresses.consentTexts.empty() ? std::string(HOST_KVR) : addresses.consentTexts) + PATH_KVR;
}

Routine GDPRConsent::RequestData() {
  // Counts the attempts over the whole chain, since each retry is a new RequestData coroutine and
  // not a turn of a loop.
  ++tryCounter_;
  Log(fmt::format("Request data ({})...", tryCounter_));
  co_await NextFrame{};
  // The id is not sent; the texts are only fetched once the device has one.
  while (!GAIDGetter::isGaidSet()) co_await NextFrame{};

  const std::string url = GetUrl();
  Log("Request " + url);
  bool success = false;
  std::string body;
  HttpClient* client = HttpClient::Default();
  if (client == nullptr) {
    Log("Can't get data: no HTTP client");
  } else {
    // The client accepts every encoding it can decode (gzip and deflate among them) and decodes it.
    const std::shared_ptr<HttpOperation> operation = client->Send(HttpRequest::Get(url));
    while (!operation->isDone()) co_await NextFrame{};
    try {
      const HttpResponse& response = operation->Response();
      if (!response.Ok()) {
        Log("Can't get data: " + response.error);
      } else if (response.status != 200) {
        // Only a 200 is taken to carry the texts; another status that passes Ok() is logged and
        // leads to a retry.
        Log("ERR: " + std::string(HttpStatusName(response.status)));
      } else {
        body = response.body;
        success = true;
      }
    } catch (const std::exception& e) {
      Log(std::string("Can't get data ex: ") + e.what());
    }
  }

  // Success means that a body arrived. One that cannot be parsed is not requested again: ApplyData
  // uses the built-in texts for it.
  if (success) {
    Log("Data retrieved OK: " + body);
    ApplyData(body);
    co_return;
  }
  // The counter was raised on entry, so with a maxTryCounter of 3 the third failure ends the
  // chain, after two retries.
  if (tryCounter_ >= maxTryCounter) co_return;
  Log(fmt::format("Retry {} in 0.5 sec...", tryCounter_ + 1));
  co_await WaitForSeconds{RETRY_SECONDS};
  StartCoroutine(RequestData());
}

// Strict about syntax but lenient about shape. Broken JSON gives nullopt and the reason in error,
// if the caller passed one. Valid JSON without a "data" array gives a record with no items, and an
// entry without a string name or text is still added, with that field left at its default.
std::optional<GdprData> GDPRConsent::ParseData(std::string_view json, std::string* error) {
  try {
    const nlohmann::json document = nlohmann::json::parse(json);
    GdprData record;
    if (document.is_object()) {
      const auto found = document.find("data");
      if (found != document.end() && found->is_array()) {
        for (const auto& entry : *found) {
          GdprTextItem item;
          if (entry.is_object()) {
            if (auto name = entry.find("name"); name != entry.end() && name->is_string()) item.name = *name;
            if (auto text = entry.find("text"); text != entry.end() && text->is_string()) item.text = *text;
          }
          record.data.push_back(std::move(item));
        }
      }
    }
    return record;
  } catch (const nlohmann::json::exception& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

// The texts are set before OnDataLoaded and before the panel is shown, so that both can read them
// through GetString.
void GDPRConsent::ApplyData(const std::string& body) {
  std::string error;
  if (auto record = ParseData(body, &error)) {
    _data = std::move(*record);
  } else {
    _data = GetDefaultData();
    Debug::LogError(ERROR_PREFIX + error);
  }
  if (OnDataLoaded) OnDataLoaded();
  // Searched for only when no panel is set; inactive children are included, because a panel may
  // stay switched off until it is needed.
  if (!_panel) {
    if (GDPRPanel* found = gameObject()->GetComponentInChildren<GDPRPanel>(true)) _panel = found;
  }
  if (GDPRPanel* panel = _panel.Get()) {
    panel->ShowPanel([this, life = std::weak_ptr<int>(life_)](bool ads, bool analytics) {
      if (life.lock()) OnRecieveConsentFromPanel(ads, analytics);
    });
  }
}

// The panel gives ads first, but analytics is submitted first, as the ads call also writes the
// flag that marks both answers as saved.
void GDPRConsent::OnRecieveConsentFromPanel(bool ads, bool analytics) {
  submitUserConsentAnalytics(analytics, true);
  submitUserConsentAds(ads, true);
}

void GDPRConsent::submitUserConsentAnalytics(bool value, bool save) {
  LogRaw(std::string("###GDPRConsent: submitUserConsentAnalytics called with value:") + BoolText(value));
  // If the run ends between this call and the ads call, the analytics answer is stored without the
  // saved flag, and the player is asked again next time.
  if (save) SetAnalyticsEnabledLastTime(value);
  // State is set before the event is raised, so a listener that looks at it finds the new answer.
  // The platform's analytics is switched after the listeners have run.
  _isConsentAnalyticsSet = true;
  _isConsentAnalytics = value;
  OnAnalyticsConsent.InvokeAs("GDPRConsent.OnAnalyticsConsent", value);
  const auto analytics = IUsageAnalytics::Current();
  analytics->SetEnabled(value);
  analytics->SetDeviceStatisticsEnabled(value);
}

void GDPRConsent::submitUserConsentAds(bool value, bool save) {
  LogRaw(std::string("###GDPRConsent: submitUserConsentAds called with value:") + BoolText(value));
  _isConsentAdsSet = true;
  _isConsentAds = value;
  // Without save the preferences stay as they were, so isGDPRSaved gives the same answer as before
  // the call.
  if (save) {
    SetAdsEnabledLastTime(value);
    // Written last: a stored ads answer always has its analytics answer beside it.
    WriteFlag(KEY_CONSENT_SAVED, true);
  }
  LogRaw("###GDPRConsent: INVOKE onAdsConsent");
  OnAdsConsent.InvokeAs("GDPRConsent.OnAdsConsent", value);
}

void GDPRConsent::GetConsent() {
  // Raises both events again from the answers already given, for a listener that subscribed late;
  // listeners served before are called again too. While either answer is missing, the method only
  // schedules itself for another try.
  if (_isConsentAdsSet && _isConsentAnalyticsSet) {
    OnAdsConsent.InvokeAs("GDPRConsent.OnAdsConsent", _isConsentAds);
    OnAnalyticsConsent.InvokeAs("GDPRConsent.OnAnalyticsConsent", _isConsentAnalytics);
    return;
  }
  (void)Coroutines::ActionDelayed(
      [this, life = std::weak_ptr<int>(life_)] {
        if (life.lock()) GetConsent();
      },
      GET_CONSENT_RETRY_SECONDS);
}

// Gives nullopt when no texts are loaded or none has this name. If a name occurs twice the first
// item wins, and an item whose text is empty gives an empty string and not nullopt.
std::optional<std::string> GDPRConsent::GetString(std::string_view name) {
  if (!_data) return std::nullopt;
  for (const auto& item : _data->data) {
    if (item.name == name) return item.text;
  }
  return std::nullopt;
}

// The built-in record that ApplyData falls back on. It is put together anew at each call and does
// not touch _data.
GdprData GDPRConsent::GetDefaultData() {
  GdprData record;
  record.data.push_back(
      {"main_text",
       fmt::format("Hey! We hope you're excited to try out our game. Before you get started though, our team wanted "
                   "to let you know, upon getting your consent we're going to continue improving our app with your "
                   "device data. Specifically, we will be using your device data to optimize the app's mechanics, "
                   "application stability, and showing more relevant ads. If you ever change your mind on sharing "
                   "your data, feel free to go contact us at {}.",
                   DATA_PROTECTION_EMAIL)});
  record.data.push_back({"analytics_text", ANALYTICS_PARTNERS});
  std::string ads;
  constexpr std::size_t count = std::size(ADS_PARTNERS);
  for (std::size_t i = 0; i < count; ++i) {
    // The last name is joined with "and", the ones before it with commas: three names a, b and c
    // become "a, b and c". A single name would get no separator.
    if (i > 0) ads += i + 1 == count ? " and " : ", ";
    ads += ADS_PARTNERS[i];
  }
  record.data.push_back({"ads_text", ads});
  std::string links = "Here are links to our partners' privacy policies:\r\n";
  for (const char* address : PRIVACY_POLICIES) links += fmt::format("{}\r\n\r\n", address);
  links += "How your data makes this game better!\r\nThanks for coming in here!";
  record.data.push_back({"links_to_partners", links});
  return record;
}

std::string GDPRConsent::GetDefaultJsonData() {
  nlohmann::json items = nlohmann::json::array();
  // Writes the shape that ParseData reads, {"data":[{"name":"...","text":"..."}]}, so the result
  // can be parsed back into the same items.
  for (const auto& item : GetDefaultData().data) items.push_back({{"name", item.name}, {"text", item.text}});
  return nlohmann::json{{"data", items}}.dump();
}

bool GDPRConsent::isGDPRSaved() { return ReadFlag(KEY_CONSENT_SAVED); }
bool GDPRConsent::isAdsEnabledLastTime() { return ReadFlag(KEY_ADS_LAST_TIME); }
void GDPRConsent::SetAdsEnabledLastTime(bool value) { WriteFlag(KEY_ADS_LAST_TIME, value); }
bool GDPRConsent::isAnalyticsEnabledLastTime() { return ReadFlag(KEY_ANALYTICS_LAST_TIME); }
void GDPRConsent::SetAnalyticsEnabledLastTime(bool value) { WriteFlag(KEY_ANALYTICS_LAST_TIME, value); }

// Without a registered instance the message is dropped, as it is when that instance has isLog off.
void GDPRConsent::Log(std::string_view message) {
  const GDPRConsent* consent = Registered();
  if (consent != nullptr && consent->isLog) Debug::Log(fmt::format("{}{}", LOG_PREFIX, message));
}

// Works like Log but leaves out the prefix, for messages that bring their own "###" mark.
void GDPRConsent::LogRaw(std::string_view message) {
  const GDPRConsent* consent = Registered();
  if (consent != nullptr && consent->isLog) Debug::Log(std::string(message));
}

}  // namespace sixths
