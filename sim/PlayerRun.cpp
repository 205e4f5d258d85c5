// One simulated player: its days and sessions on the manual clock, each session a real start of the
// game headless (App, the game scene and the kit as `sixths --headless` builds them) in the player's
// own data directory, quit at the session's end, so stored state, daily caps and day boundaries
// behave as they do on a device.
#include "sim/PlayerRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameScene.h"
#include "app/NetworkServices.h"
#include "app/Settings.h"
#include "kit/consent/VpnCheckerController.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PrefsStore.h"
#include "platform/engine/Time.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "sim/PlayerRunDetail.h"
#include "sim/PlayerSeed.h"
#include "sim/SimulatedPlayer.h"

namespace sixths::sim {

namespace {

// Every player's first day starts at this UTC midnight (a Monday), whatever the machine's date, so
// that records never depend on when the simulation ran.
constexpr std::int64_t FIRST_DAY_UNIX_SECONDS = 1767571200;  // 2026-01-05T00:00:00Z
constexpr double SECONDS_PER_DAY = 86400.0;
// Sessions start between 08:00 and 23:00.
constexpr double DAY_STARTS_AT = 8.0 * 3600.0;
constexpr double DAY_ENDS_AT = 23.0 * 3600.0;
// A session that has not ended this long after its planned end (the player never got to quit) is
// ended by the run.
constexpr double SESSION_OVERRUN_SECONDS = 600.0;

// Error lines of the game, kept for the record's failure reason; everything else is dropped.
class ErrorKeeper final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    if (level != LogLevel::Error) return;
    std::lock_guard lock(mutex_);
    if (first_.empty()) first_ = std::string(text);
    ++count_;
  }
  [[nodiscard]] bool TakesNormalLines() const override { return false; }
  [[nodiscard]] std::string First() {
    std::lock_guard lock(mutex_);
    return first_;
  }

 private:
  std::mutex mutex_;
  std::string first_;
  int count_ = 0;
};

// Error lines of the settings' reading (unknown keys), kept to be logged again at every session.
class ErrorLines final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    if (level == LogLevel::Error) lines.emplace_back(text);
  }
  [[nodiscard]] bool TakesNormalLines() const override { return false; }
  std::vector<std::string> lines;
};

// The played settings as read and checked, with the error lines the reading logged; null settings
// when the file does not read (the session's own reading then fails with the reason).
struct ReadSettings {
  std::shared_ptr<const Settings> settings;
  std::vector<std::string> errorLines;
};

// Every session of every player a worker plays reads the same file: it is read once per process
// (main thread only) and each session gets a copy, its error lines logged again as a reading would.
const ReadSettings& SettingsOnce(const std::filesystem::path& file) {
  static std::map<std::filesystem::path, ReadSettings> read;
  if (const auto found = read.find(file); found != read.end()) return found->second;
  auto lines = std::make_shared<ErrorLines>();
  Debug::AddSink(lines);
  Result<Settings> loaded = Settings::Load(file);
  Debug::RemoveSink(lines);
  ReadSettings entry;
  if (loaded) entry.settings = std::make_shared<const Settings>(std::move(loaded).Value());
  entry.errorLines = std::move(lines->lines);
  return read.emplace(file, std::move(entry)).first->second;
}

// One embedded server for every session a worker process plays, started by the first: its set-up
// and its threads' start and stop were a share of every session's start and quit. Each session
// still sets all it serves from its own settings.
EmbeddedServerHost& SharedServer() {
  static EmbeddedServerHost host;
  return host;
}

// The date seen by the game and every thread of the kit: the session's start plus the engine clock,
// as read by the frame loop's poll phase (after the network's wait), so a worker never reads a clock
// the main thread is moving.
struct SimulatedDate {
  std::atomic<std::int64_t> ticks{0};
  std::int64_t sessionStartTicks = 0;
  void Follow() { ticks.store(sessionStartTicks + static_cast<std::int64_t>(std::llround(Time::realtimeAsDouble() * 1e7))); }
};

// The demand tier shapes every format: its fill and mean latency for all, its mean revenue for the
// interstitial, the other formats keeping their shipped ratio to the interstitial's revenue.
void ApplyTier(const PlayerModel::DemandTier& tier, AdMediationRecord& mediation) {
  const double interMedian = std::max(1e-9, mediation.interstitial.demand.revenuePerMilleMedian);
  for (AdFormatDemandRecord* record : {&mediation.banner, &mediation.interstitial, &mediation.rewarded}) {
    AdFormatDemand& demand = record->demand;
    const double ratio = demand.revenuePerMilleMedian / interMedian;
    demand.fillRate = std::clamp(tier.fill, 0.0, 1.0);
    // Log-normal draws: the median that gives the tier's mean with the format's spread.
    const double latencySpread = demand.latencySpread;
    demand.latencyMedianSeconds = std::max(1e-3, tier.latencySeconds) / std::exp(latencySpread * latencySpread / 2.0);
    const double revenueSpread = demand.revenuePerMilleSpread;
    demand.revenuePerMilleMedian = std::max(0.0, tier.revenuePerImpression) * 1000.0 * ratio / std::exp(revenueSpread * revenueSpread / 2.0);
  }
}

std::string RemoteText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Poisson and exponential draws on the player's own stream.
int Poisson(std::mt19937_64& random, double mean) { return mean > 0.0 ? std::poisson_distribution<int>(mean)(random) : 0; }
double Exponential(std::mt19937_64& random, double mean) {
  return mean > 0.0 ? std::exponential_distribution<double>(1.0 / mean)(random) : 0.0;
}

struct Session {
  double start = 0.0;    // seconds into the day
  double seconds = 0.0;  // its length
};

std::vector<Session> PlanDay(std::mt19937_64& random, const PlayerModel& model, bool firstDay) {
  int count = Poisson(random, model.sessionsPerDay);
  // The day of the install has its first session.
  if (firstDay) count = std::max(count, 1);
  std::vector<Session> sessions;
  for (int i = 0; i < count; ++i) {
    Session session;
    session.start = std::uniform_real_distribution<double>(DAY_STARTS_AT, DAY_ENDS_AT)(random);
    const double mean = std::max(0.0, model.sessionMinutes) * 60.0;
    session.seconds = std::clamp(Exponential(random, mean), 10.0, std::max(10.0, 4.0 * mean));
    sessions.push_back(session);
  }
  std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) { return a.start < b.start; });
  // One session at a time: one that would start while the last is still on waits for it to end.
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    sessions[i].start = std::max(sessions[i].start, sessions[i - 1].start + sessions[i - 1].seconds + 60.0);
  }
  return sessions;
}

}  // namespace

PlayerRecord RunPlayer(const PlayerRunInput& in) { return RunPlayer(in, nullptr); }

PlayerRecord RunPlayer(const PlayerRunInput& in, PlayerRunDetail* detail) {
  const auto wallStart = std::chrono::steady_clock::now();
  PlayerRecord record;
  record.variant = in.variant;
  record.player = in.playerIndex;
  record.seed = PlayerSeed(in.seedBase, in.playerIndex);
  record.levelByDay.assign(static_cast<std::size_t>(std::max(0, in.days)), 0);

  PlayerSessionContext context;
  context.model = in.model;
  context.random.seed(record.seed);
  context.record = &record;
  context.adLog = detail != nullptr ? &detail->adLog : nullptr;

  // Who the player is: the demand tier, a tunnel, no network. Drawn first, always the same draws.
  const std::vector<PlayerModel::DemandTier> tiers =
      in.model.demandTiers.empty() ? std::vector<PlayerModel::DemandTier>{PlayerModel::DemandTier{}} : in.model.demandTiers;
  double pick = context.Uniform();
  std::size_t tierIndex = 0;
  for (; tierIndex + 1 < tiers.size(); ++tierIndex) {
    if (pick < tiers[tierIndex].share) break;
    pick -= tiers[tierIndex].share;
  }
  const PlayerModel::DemandTier tier = tiers[tierIndex];
  const bool tunnel = context.Chance(in.model.tunnelShare);
  const bool offline = context.Chance(in.model.offlineShare);

  auto keeper = std::make_shared<ErrorKeeper>();
  SimulatedDate date;
  DateTime::SetUtcNowSource([&date] { return DateTime(date.ticks.load(), DateTimeKind::Utc); });

  const auto adjust = [&](Settings& settings) {
    settings.runtime.skipIdleFrames = !in.stepEveryFrame;
    ApplyTier(tier, settings.ads.mediation);
    if (tunnel) settings.sdk.network.extraInterfaces.emplace_back(VpnCheckerController::TUNNEL_NAME);
    // The simulated device's network is the model's, not the host's (which would also be listed
    // from the kernel at every question).
    settings.sdk.network.reachability = offline ? "none" : "local";
    // The stand-in's simulated check latency is real time on its worker; with the clock standing
    // still while the worker runs it would only cost wall time.
    settings.sdk.firebase.checkSeconds = 0.f;
    for (const auto& [key, value] : in.remoteOverrides.items()) settings.servers.embedded.remoteConfigOverrides[key] = RemoteText(value);
  };

  bool failed = false;
  std::string failure;
  int sessionNumber = 0;
  // The preference file stays open from one session to the next, as each quit left it: what a new
  // start would load from it is what the store holds (no other process writes it meanwhile).
  std::unique_ptr<PrefsStore> keptPrefs;
  for (int day = 0; day < in.days && !failed; ++day) {
    const std::vector<Session> sessions = PlanDay(context.random, in.model, day == 0);
    for (const Session& session : sessions) {
      ++sessionNumber;
      ++record.sessions;
      context.sessionSeconds = session.seconds;
      context.quitByPlayer = false;
      const double startUnix = static_cast<double>(FIRST_DAY_UNIX_SECONDS) + day * SECONDS_PER_DAY + session.start;
      date.sessionStartTicks = DateTime::UNIX_EPOCH_TICKS + static_cast<std::int64_t>(std::llround(startUnix * 1e7));

      Engine::Reset();
      Debug::ClearSinks();
      Debug::AddSink(keeper);
      DesktopNativePopups::Shared().Clear();
      date.Follow();
      const ReadSettings& played = SettingsOnce(in.settingsFile);
      for (const std::string& line : played.errorLines) Debug::LogError(line);

      Options options;
      options.headless = true;
      options.dataDir = in.dataDir;
      options.configFile = in.settingsFile;
      options.waitForAnswers = true;
      options.prefsToItself = true;
      options.settings = played.settings;
      options.keptPrefs = &keptPrefs;
      options.embeddedServer = &SharedServer();
      options.seconds = session.seconds + SESSION_OVERRUN_SECONDS;
      // The game's and the ad network's streams for this session, from the player's seed.
      options.seed = static_cast<std::uint32_t>(PlayerSeed(record.seed, sessionNumber));
      context.followDate = [&date] { date.Follow(); };
      App app(options, [&context](const Settings& settings) {
        GameScene::Build(settings);
        GameObject::Create("SimulatedPlayer")->AddComponent<SimulatedPlayer>(context);
      });
      app.AdjustSettings(adjust);
      const int status = app.Run();
      if (detail != nullptr) {
        detail->framesStepped += context.framesStepped;
        detail->framesSkipped += context.framesSkipped;
        detail->framesRunFromTweenPhase += context.framesRunFromTweenPhase;
      }
      if (status != App::EXIT_OK) {
        failed = true;
        failure = fmt::format("session {} ended with status {}: {}", sessionNumber, status, keeper->First());
        break;
      }
      if (!context.quitByPlayer) {
        failed = true;
        failure = fmt::format("session {} did not end by the player's quit: {}", sessionNumber, keeper->First());
        break;
      }
      record.levels = std::max(record.levels, context.highestLevel);
    }
    if (!sessions.empty() && !failed) ++record.daysPlayed;
    record.levelByDay[static_cast<std::size_t>(day)] = record.levels;
    if (context.Chance(in.model.churnPerDay)) {
      for (int rest = day + 1; rest < in.days; ++rest) record.levelByDay[static_cast<std::size_t>(rest)] = record.levels;
      break;
    }
  }
  keptPrefs.reset();
  record.turns = context.turns;

  Engine::Reset();
  DateTime::SetUtcNowSource(nullptr);
  Debug::ClearSinks();
  Debug::AddSink(std::make_shared<ConsoleLogSink>());
  if (failed) {
    record.status = "failed";
    Debug::LogError(fmt::format("sixths simulate: player {} ({}): {}", in.playerIndex, in.variant, failure));
  }
  if (detail != nullptr) {
    detail->wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    detail->failure = failure;
  }
  return record;
}

}  // namespace sixths::sim
