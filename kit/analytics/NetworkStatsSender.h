// Reports the player's progress to the reward server: each report is one GET of
// "<server>/games/progress?game_id=<app id>&gaid=<advertising id>&<values>&is_new_record=<True|False>",
// whose reply is only logged. The game reports each completed level (SubmitScore), the login button a
// successful login (SubmitCustomStats). An analytics service whose readiness is a known advertising id.
//
// A report is never dropped quietly: from the moment it is submitted until the server accepts it, it
// is kept in the preferences, so one that failed, or was still waiting at quit, goes out at the next
// start. Main thread only; requests go through the asynchronous HttpClient, polled per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/analytics/GdprDependAnalyticsService.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Routine.h"

namespace sixths {

struct HttpResponse;

class NetworkStatsSender : public GdprDependAnalyticsService<NetworkStatsSender, std::string> {
 public:
  enum class ServerType { newServer = 0 };
  // Named values in the order they are added.
  using Stats = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* LOG_NAME = "NetworkStatsSender";
  // The path of the progress report under the reward server's base address.
  static constexpr const char* PROGRESS_PATH = "/games/";
  static constexpr float COOLDOWN_DEFAULT = 10.f;
  // Preference key of the reports not yet accepted by the server (a JSON list).
  static constexpr const char* PENDING_KEY = "network_stats_pending";
  // Beyond this many waiting reports the oldest is dropped, with an error line.
  static constexpr std::size_t PENDING_LIMIT = 1000;

  NetworkStatsSender() = default;
  // A copy carries the settings only: the kept reports are the preferences' and are read on waking.
  NetworkStatsSender(const NetworkStatsSender& other)
      : GdprDependAnalyticsService(other), _cooldown(other._cooldown), _isIgnoreOnCooldown(other._isIgnoreOnCooldown) {}

  // --- Scene settings ----------------------------------------------------------------------------
  float _cooldown = COOLDOWN_DEFAULT;
  // True drops scores submitted during the cooldown; false keeps them for the next submission.
  bool _isIgnoreOnCooldown = false;

  // The score times the current multiplier as "score".
  void SubmitScore(int score, bool isNewRecord);
  void SubmitAmount(int amount, bool isNewRecord);
  void SubmitScoreAmount(int score, int amount, bool isNewRecord);
  // One value per entry, named by its key, in order.
  void SubmitCustomStats(const Stats& stats, bool isNewRecord);

  // Adds to the delayed score and sends the sum once the cooldown has passed since the last send.
  void SubmitScoreCooldown(int score, bool isNewRecord);
  // Sends the delayed score now (nothing when there is none) and restarts the cooldown.
  void SubmitScoreCooldownForced(bool isNewRecord);
  void SubmitScoreAmountCooldownForced(int amount, bool isNewRecord);

  // A multiplier that lasts `seconds` of UTC time, or one without end.
  void SetScoreMultiplier(int multiplier, int seconds);
  void SetScoreMultiplier(int multiplier);
  [[nodiscard]] int GetScoreMultiplied(int score);

  // The custom identifier when one is set, else the application's package id. An empty value goes
  // back to the package id.
  [[nodiscard]] std::string AppIdentifier() const;
  void SetAppIdentifier(std::string_view value);

  // The base address of the server in use (ends in "/games/").
  [[nodiscard]] std::string ServerBase() const;
  // Reports submitted and not yet accepted by the server.
  [[nodiscard]] std::size_t pendingCount() const { return _pending.size(); }

 protected:
  void Awake() override;
  void AwakeSingleton() override;
  void Start() override;
  void OnInitialization() override {}
  [[nodiscard]] bool CheckConditions() override;
  void SendEvent(const std::string& name, std::string& parameters) override;

 private:
  struct PendingReport {
    std::uint64_t id = 0;
    // The values from order 4 on ("&score=3&is_new_record=True").
    std::string parameters;
    // "progress?game_id=...": set once the advertising id was known; empty before.
    std::string query;
    bool inFlight = false;
  };

  void _SubmitEvent(std::string parameters);
  // Builds the entry's query with the identifier and id of this moment and logs its address.
  void Build(std::uint64_t id);
  // Requests go one at a time, in the order their events were sent, so that the server sees the
  // reports in the order they were made.
  void _Send(const std::string& address);
  Routine SendRequests();
  void OnRequestDone(std::uint64_t id, const HttpResponse& response);
  [[nodiscard]] PendingReport* Find(std::uint64_t id);
  std::uint64_t Keep(std::string parameters);
  void Forget(std::uint64_t id);
  void LoadPending();
  void SavePending() const;
  void ResendPending();

  std::map<ServerType, std::string> _serverList;
  ServerType _server = ServerType::newServer;
  bool _isCustomIdentifier = false;
  std::string _identifierCustom;
  int _scoreMultiplier = 1;
  DateTime _multiplierStartsTime;
  int _multiplierDuration = 0;
  bool _isMultiplierSet = false;
  float _timeLastSend = -COOLDOWN_DEFAULT;
  int _scoreDelayed = 0;

  std::vector<PendingReport> _pending;
  std::deque<std::pair<std::string, std::uint64_t>> _sendQueue;
  Coroutine _requests;
  std::uint64_t _nextPendingId = 1;
};

}  // namespace sixths
