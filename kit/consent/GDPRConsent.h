// Decides once per run whether the player's consent to personalised ads and to analytics must be
// asked, obtains it (from the stored answer, or from the consent panel filled with downloaded texts)
// and announces the two answers through OnAnalyticsConsent and OnAdsConsent. Whether to ask at all
// comes from the mediation SDK's initialisation report. Main thread only; the SDK's report is handed
// over through the main-thread dispatcher, the texts come through the asynchronous HttpClient.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/SingletonMono.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class GDPRPanel;
class IMediationSdk;
struct SdkConfiguration;

struct GdprTextItem {
  std::string name;
  std::string text;
};

struct GdprData {
  std::vector<GdprTextItem> data;
};

class GDPRConsent : public SingletonMono<GDPRConsent> {
 public:
  static constexpr const char* LOG_PREFIX = "#GDPR_Consent: ";
  static constexpr const char* ERROR_PREFIX = "#GDPR_Consent ERROR: ";

  // Preference keys, written directly (without the kit's key prefix): 1 true, anything else false.
  static constexpr const char* KEY_CONSENT_SAVED = "_isConsentSaved";
  static constexpr const char* KEY_ADS_LAST_TIME = "_isAdsEnabledLastTime";
  static constexpr const char* KEY_ANALYTICS_LAST_TIME = "_isAnalyticsEnabledLastTime";

  // The text document's paths on its two hosts, and the hosts used when the settings name none.
  static constexpr const char* PATH_KVR = "/gdpr_consent_games_2/gdpr_game_data_kvr.json";
  static constexpr const char* PATH_DORVEL = "/public-ostrel/docs/gdpr_consent.json";
  static constexpr const char* HOST_KVR = "https://consent.tarn-games.example";
  static constexpr const char* HOST_DORVEL = "https://storage.cloud-host.example";
  // A company name containing this (in any letter case) takes its texts from the storage host.
  static constexpr const char* DORVEL_COMPANY_MARK = "dorvel";

  static constexpr int maxTryCounter = 3;
  static constexpr float RETRY_SECONDS = 0.5f;
  static constexpr float INTERNET_CHECK_SECONDS = 5.f;
  static constexpr float GET_CONSENT_RETRY_SECONDS = 0.3f;

  GDPRConsent() = default;
  GDPRConsent(const GDPRConsent& other);
  ~GDPRConsent() override;

  // --- Scene settings ----------------------------------------------------------------------------
  bool isLog = true;
  // The panel to open; when unset, the first one among this object's children (inactive included).
  Ref<GDPRPanel> _panel;

  Event<bool> OnAdsConsent;
  Event<bool> OnAnalyticsConsent;
  // Raised each time a text record has been applied, before the panel opens.
  static inline std::function<void()> OnDataLoaded;

  // The registered component, or nullptr before one has woken.
  [[nodiscard]] static GDPRConsent* Registered() { return Existing(); }

  [[nodiscard]] bool isConsentAdsSet() const { return _isConsentAdsSet; }
  [[nodiscard]] bool isConsentAds() const { return _isConsentAds; }
  [[nodiscard]] bool isConsentAnalyticsSet() const { return _isConsentAnalyticsSet; }
  [[nodiscard]] bool isConsentAnalytics() const { return _isConsentAnalytics; }
  [[nodiscard]] int tryCounter() const { return tryCounter_; }

  // Re-announces the answers (ads, then analytics) once both exist; until then retries every 0.3 s.
  void GetConsent();

  // The text of the first item of the applied record with exactly this name.
  [[nodiscard]] static std::optional<std::string> GetString(std::string_view name);
  [[nodiscard]] static const std::optional<GdprData>& data() { return _data; }
  // The built-in record, used when the downloaded one cannot be read.
  [[nodiscard]] static GdprData GetDefaultData();
  [[nodiscard]] static std::string GetDefaultJsonData();
  // The record in `json`, or the parser's message.
  [[nodiscard]] static std::optional<GdprData> ParseData(std::string_view json, std::string* error);

  [[nodiscard]] static bool isInternetConnectionAvailable();
  // Runs `action` once the network is reachable: tested at once, then every 5 seconds, without limit.
  void WaitInternetConnection(std::function<void()> action);

  // The address the texts are fetched from, chosen by the application's company name.
  [[nodiscard]] static std::string GetUrl();

  [[nodiscard]] static bool isAdsEnabledLastTime();
  static void SetAdsEnabledLastTime(bool value);
  [[nodiscard]] static bool isAnalyticsEnabledLastTime();
  static void SetAnalyticsEnabledLastTime(bool value);

 protected:
  void AwakeSingleton() override;
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDestroy() override;

 private:
  struct SdkReport;
  void _GetConsent();
  void OnSdkInitialized(const SdkConfiguration& configuration);
  void ShowUserConsentCheck();
  void GetConsentTry();
  Routine RequestData();
  Routine _WaitInternetConnection(std::function<void()> action);
  void ApplyData(const std::string& body);
  void OnRecieveConsentFromPanel(bool ads, bool analytics);
  void submitUserConsentAnalytics(bool value, bool save);
  void submitUserConsentAds(bool value, bool save);
  void Unsubscribe();

  // The component's own log: prefixed, and only with isLog on the registered instance.
  static void Log(std::string_view message);
  // The "###" lines: unprefixed, under the same switch.
  static void LogRaw(std::string_view message);
  static void EnsureResetHook();
  [[nodiscard]] static bool isGDPRSaved();

  bool _isConsentAdsSet = false;
  bool _isConsentAds = false;
  bool _isConsentAnalyticsSet = false;
  bool _isConsentAnalytics = false;
  int tryCounter_ = 0;
  bool sdkReported_ = false;
  std::shared_ptr<IMediationSdk> sdk_;
  std::optional<std::uint64_t> sdkSubscription_;
  // Filled by the SDK's delivery thread, read by Update.
  std::shared_ptr<SdkReport> sdkReport_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  static inline std::optional<GdprData> _data;
};

}  // namespace sixths
