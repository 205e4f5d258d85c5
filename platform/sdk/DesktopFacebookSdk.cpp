#include "platform/sdk/DesktopFacebookSdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <fstream>
#include <random>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/Time.h"
#include "platform/sdk/FacebookEventRules.h"

namespace sixths {
namespace {

ServiceSlot<IFacebookSdk>& Slot() {
  // The factory uses make_shared because EnsurePolled needs weak_from_this to work.
  static ServiceSlot<IFacebookSdk> slot([] { return std::make_shared<DesktopFacebookSdk>(DataDirectory::Get()); });
  return slot;
}

constexpr std::pair<DesktopFacebookSdk::LoginOutcome, std::string_view> OUTCOME_NAMES[] = {
    {DesktopFacebookSdk::LoginOutcome::Ask, "ask"},
    {DesktopFacebookSdk::LoginOutcome::Accept, "accept"},
    {DesktopFacebookSdk::LoginOutcome::Cancel, "cancel"},
    {DesktopFacebookSdk::LoginOutcome::Error, "error"},
};

// Random digits for a token or a user id; not the engine's random stream, whose draws replay games.
std::string RandomDigits(std::size_t count, bool hex) {
  // One generator per thread, seeded on that thread's first call, so no lock is needed.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, hex ? 15 : 9);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back("0123456789abcdef"[digit(generator)]);
  return text;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
  return text.empty() ? "none" : text;
}

nlohmann::json Record(const std::string& time, const std::string& name, std::optional<double> valueToSum,
                      const FacebookEventParameters& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& entry : parameters) {
    const std::string& key = entry.first;
    // The visitor stores the value as the type the variant holds, so a number stays a number in
    // the JSON instead of becoming text.
    std::visit([&params, &key](const auto& v) { params[key] = v; }, entry.second);
  }
  nlohmann::json record = {{"time", time}, {"name", name}, {"params", std::move(params)}};
  // Without a value the key is left out of the record altogether, not written as null or 0.
  if (valueToSum) record["valueToSum"] = *valueToSum;
  return record;
}

}  // namespace

std::shared_ptr<IFacebookSdk> IFacebookSdk::Current() { return Slot().Current(); }

std::uint64_t IFacebookSdk::Generation() { return Slot().Generation(); }

void IFacebookSdk::Install(std::shared_ptr<IFacebookSdk> sdk) { Slot().Install(std::move(sdk)); }

std::optional<DesktopFacebookSdk::LoginOutcome> DesktopFacebookSdk::OutcomeFromName(std::string_view name) {
  for (const auto& [outcome, text] : OUTCOME_NAMES) {
    if (text == name) return outcome;
  }
  return std::nullopt;
}

std::string_view DesktopFacebookSdk::OutcomeName(LoginOutcome outcome) {
  for (const auto& [value, text] : OUTCOME_NAMES) {
    if (value == outcome) return text;
  }
  return "?";
}

DesktopFacebookSdk::DesktopFacebookSdk(std::filesystem::path directory) : DesktopFacebookSdk(std::move(directory), Options{}) {}

// Members are initialised in declaration order, so directory_ is already set when events_ builds
// its path from it. The parameter has been moved from by then and must not be used there.
DesktopFacebookSdk::DesktopFacebookSdk(std::filesystem::path directory, Options options)
    : directory_(std::move(directory)), options_(options), events_(directory_ / EVENTS_FILE),
      worker_(std::make_unique<SdkWorker>("facebook")) {}

// Queued jobs hold a raw this pointer, so they have to finish while the members still exist.
// Draining first also gets events that are still queued written.
DesktopFacebookSdk::~DesktopFacebookSdk() {
  worker_->Drain();
  worker_.reset();
}

void DesktopFacebookSdk::EnsurePolled() {
  if (pollRegistered_) return;
  // A strong pointer in the hook would keep the SDK alive for as long as the engine holds the
  // hook. With a weak one, the hook does nothing and reports Never once the SDK is gone.
  std::weak_ptr<DesktopFacebookSdk> weak = weak_from_this();
  assert(!weak.expired() && "DesktopFacebookSdk must be made with make_shared: its poll hook holds a weak pointer");
  pollRegistered_ = true;
  Engine::AddPollHook(
      [weak] {
        if (auto self = weak.lock()) self->Poll();
      },
      [weak] {
        const auto self = weak.lock();
        return self ? self->NextDue() : FrameDue::Never();
      });
}

// Stamps the callback with the current frame. Poll runs only entries with a smaller stamp, so one
// queued in frame 10 runs in frame 11 at the earliest, even if Poll has yet to run in frame 10.
void DesktopFacebookSdk::Deliver(std::function<void()> run) {
  EnsurePolled();
  deliveries_.push_back({Time::frameCount(), std::move(run)});
}

void DesktopFacebookSdk::Init(InitDone onInitComplete) {
  SIXTHS_ASSERT_MAIN_THREAD();
  // Three cases: once initialised, the callback is simply delivered on a later frame; while
  // initialisation is running, it joins the waiting list; only the first call starts the clock and
  // the worker job. An empty callback may enter the list, as Poll tests each one before calling
  // it.
  if (initialized_) {
    if (onInitComplete) Deliver(std::move(onInitComplete));
    return;
  }
  initWaiting_.push_back(std::move(onInitComplete));
  if (initStarted_) return;
  initStarted_ = true;
  initFrame_ = Time::frameCount();
  initDue_ = Time::unscaledTimeAsDouble() + options_.initSeconds;
  EnsurePolled();
  worker_->Post([this] { LoadNames(); });
}

FrameDue DesktopFacebookSdk::NextDue() const {
  // Checked first because deliveries can be waiting whether or not initialisation has started, for
  // example after a login refused before Init.
  if (!deliveries_.empty()) return FrameDue::Now();
  if (!initStarted_ || initialized_) return FrameDue::Never();
  return Time::frameCount() <= initFrame_ ? FrameDue::Now() : FrameDue::AtUnscaledTime(initDue_);
}

void DesktopFacebookSdk::Poll() {
  // On a manual clock frames are not real time: waiting for the worker here keeps the frame in which
  // initialisation completes the same on every run.
  const bool initDue = initStarted_ && !initialized_ && Time::frameCount() > initFrame_ &&
                       Time::unscaledTimeAsDouble() >= initDue_;
  if (initDue && !namesLoaded_.load() && Engine::manualClock() != nullptr) worker_->Drain();
  // On the real clock, names that are still loading just postpone completion: a later Poll tests
  // the flag again.
  if (initDue && namesLoaded_.load()) {
    initialized_ = true;
    Debug::Log(fmt::format("{}initialised", LOG_PREFIX));
    // The list is emptied before any callback runs. A callback that calls Init again finds
    // initialized_ set and goes through Deliver, so the list being walked doesn't change.
    for (auto& done : std::exchange(initWaiting_, {})) {
      if (done) done();
    }
  }
  // Callbacks may queue more: those wait for the next frame.
  const int frame = Time::frameCount();
  std::vector<Delivery> due;
  // The stable partition keeps callbacks in the order they were queued. The due ones move to a
  // local vector before running, because a callback that calls Deliver appends to deliveries_ and
  // could invalidate iterators into it.
  const auto later = std::stable_partition(deliveries_.begin(), deliveries_.end(),
                                           [frame](const Delivery& d) { return d.frame < frame; });
  std::move(deliveries_.begin(), later, std::back_inserter(due));
  deliveries_.erase(deliveries_.begin(), later);
  for (auto& delivery : due) delivery.run();
}

void DesktopFacebookSdk::ActivateApp() {
  SIXTHS_ASSERT_MAIN_THREAD();
  if (!initialized_) {
    Debug::LogError(fmt::format("{}app activation refused: the SDK is not initialised", LOG_PREFIX));
    return;
  }
  // The timestamp is computed in the capture list, on the main thread, so a busy worker doesn't
  // shift it. Activations skip Store: they aren't checked against the event rules and don't add to
  // the known names.
  worker_->Post([this, time = JsonLinesFile::Timestamp(DateTime::UtcNow())] {
    if (auto written = events_.Append(Record(time, ACTIVATE_APP_EVENT, std::nullopt, {})); !written) {
      Debug::LogError(fmt::format("{}{}; the app activation is lost", LOG_PREFIX, written.ErrorMessage()));
    }
  });
}

void DesktopFacebookSdk::LogAppEvent(std::string name, std::optional<double> valueToSum, FacebookEventParameters parameters) {
  SIXTHS_ASSERT_MAIN_THREAD();
  // Initialisation completes only after LoadNames has finished, so events that pass this test are
  // checked against the full list of names from earlier runs.
  if (!initialized_) {
    Debug::LogError(fmt::format("{}app event \"{}\" refused: the SDK is not initialised", LOG_PREFIX, name));
    return;
  }
  // The time is taken now, on the caller's clock; the rest happens on the worker.
  worker_->Post([this, time = JsonLinesFile::Timestamp(DateTime::UtcNow()), name = std::move(name), valueToSum,
                 parameters = std::move(parameters)] { Store(time, name, valueToSum, parameters); });
}

void DesktopFacebookSdk::LoadNames() {
  // A missing file just yields no lines. The set stays empty and the flag is still set, so a first
  // run can initialise too.
  std::ifstream in(directory_ / NAMES_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) knownNames_.insert(line);
  }
  // Set last, because Poll takes this flag as proof that the names are loaded.
  namesLoaded_.store(true);
}

void DesktopFacebookSdk::Store(const std::string& time, const std::string& name, std::optional<double> valueToSum,
                               const FacebookEventParameters& parameters) {
  // The check comes before the insert, so a refused event doesn't add its name to the set or the
  // file.
  if (auto refused = FacebookEventRules::Check(name, parameters, knownNames_)) {
    Debug::LogError(fmt::format("{}app event \"{}\" refused: {}", LOG_PREFIX, name, *refused));
    return;
  }
  // The second member is true only for a name not yet in the set, so an event sent five times adds
  // one line to the names file but five records to the event file.
  if (knownNames_.insert(name).second) {
    std::error_code ignored;
    std::filesystem::create_directories((directory_ / NAMES_FILE).parent_path(), ignored);
    std::ofstream names(directory_ / NAMES_FILE, std::ios::app);
    names << name << '\n';
  }
  if (auto written = events_.Append(Record(time, name, valueToSum, parameters)); !written) {
    Debug::LogError(fmt::format("{}{}; the app event \"{}\" is lost", LOG_PREFIX, written.ErrorMessage(), name));
  }
}

void DesktopFacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions, LoginDone onResult) {
  SIXTHS_ASSERT_MAIN_THREAD();
  // Takes onResult by reference and moves it away, so it may run only once per login; each use
  // below returns straight after it.
  const auto fail = [this, &onResult](std::string error) {
    Debug::LogError(fmt::format("{}login failed: {}", LOG_PREFIX, error));
    Deliver([onResult = std::move(onResult), error = std::move(error)] {
      if (onResult) onResult(FacebookLoginResult{std::nullopt, false, error});
    });
  };
  if (!initialized_) return fail("the SDK is not initialised");
  if (loginUnderWay_) return fail("another login is under way");
  // A live token is enough only if it holds every requested permission; an empty request is met by
  // any live token. This path never sets loginUnderWay_, so it doesn't block a login made before
  // its callback runs.
  if (const auto token = CurrentAccessToken();
      token && std::all_of(permissions.begin(), permissions.end(), [&token](const std::string& permission) {
        return std::find(token->permissions.begin(), token->permissions.end(), permission) != token->permissions.end();
      })) {
    Debug::Log(fmt::format("{}login with the live token of user {}", LOG_PREFIX, token->userId));
    Deliver([onResult = std::move(onResult), token = *token] {
      if (onResult) onResult(FacebookLoginResult{token, false, ""});
    });
    return;
  }
  // Stays set until the result is delivered, not just until the player answers, so a second login
  // in between fails.
  loginUnderWay_ = true;
  if (options_.loginOutcome != LoginOutcome::Ask) {
    FinishLogin(options_.loginOutcome, std::move(permissions), std::move(onResult));
    return;
  }
  Debug::Log(fmt::format("{}login asks the player for {}", LOG_PREFIX, Joined(permissions)));
  pendingLogin_ = PendingLoginRequest{std::move(permissions), std::move(onResult)};
  // The configured outcomes above never wait for the player, so they leave the revision alone.
  ++revision_;
}

std::optional<std::vector<std::string>> DesktopFacebookSdk::PendingLogin() const {
  if (!pendingLogin_) return std::nullopt;
  return pendingLogin_->permissions;
}

bool DesktopFacebookSdk::AnswerLogin(LoginOutcome answer) {
  SIXTHS_ASSERT_MAIN_THREAD();
  // Ask is no answer: the login stays pending and can still be answered later.
  if (!pendingLogin_ || answer == LoginOutcome::Ask) return false;
  // The request is taken out and the slot cleared before finishing, so PendingLogin no longer
  // reports it while the result waits for delivery.
  PendingLoginRequest request = std::move(*pendingLogin_);
  pendingLogin_.reset();
  ++revision_;
  FinishLogin(answer, std::move(request.permissions), std::move(request.onResult));
  return true;
}

void DesktopFacebookSdk::FinishLogin(LoginOutcome answer, std::vector<std::string> permissions, LoginDone onResult) {
  FacebookLoginResult result;
  switch (answer) {
    case LoginOutcome::Accept: {
      FacebookAccessToken token;
      token.tokenString = "EAA" + RandomDigits(40, true);
      // Reads token_ directly instead of CurrentAccessToken, so a user whose token has expired
      // keeps the same id at the next login.
      token.userId = token_ ? token_->userId : RandomDigits(15, false);
      token.permissions = {PUBLIC_PROFILE};
      for (auto& permission : permissions) {
        // Skips duplicates, including PUBLIC_PROFILE itself: a request for "email" twice gives
        // PUBLIC_PROFILE and one "email".
        if (std::find(token.permissions.begin(), token.permissions.end(), permission) == token.permissions.end()) {
          token.permissions.push_back(std::move(permission));
        }
      }
      // 60 days times 86,400 seconds puts the expiry 5,184,000 seconds ahead.
      token.expirationTime = DateTime::UtcNow().AddSeconds(TOKEN_LIFETIME_DAYS * 86'400.0);
      Debug::Log(fmt::format("{}login succeeded for user {} with {}", LOG_PREFIX, token.userId, Joined(token.permissions)));
      // Stored at once, so CurrentAccessToken returns the new token before the caller's callback
      // has run.
      token_ = token;
      result.accessToken = std::move(token);
      break;
    }
    case LoginOutcome::Cancel:
      Debug::Log(fmt::format("{}login cancelled by the player", LOG_PREFIX));
      result.cancelled = true;
      break;
    // Both callers filter out Ask before coming here; it shares the error branch so that the
    // switch covers each outcome.
    case LoginOutcome::Ask:
    case LoginOutcome::Error:
      result.error = "the login dialog reported an error";
      Debug::LogError(fmt::format("{}login failed: {}", LOG_PREFIX, result.error));
      break;
  }
  Deliver([this, onResult = std::move(onResult), result = std::move(result)] {
    // Cleared before the callback, so the callback itself may start another login.
    loginUnderWay_ = false;
    if (onResult) onResult(result);
  });
}

std::optional<FacebookAccessToken> DesktopFacebookSdk::CurrentAccessToken() const {
  // A token expiring at this very moment already counts as expired. It is hidden, not erased,
  // since FinishLogin still takes the user id from it.
  if (!token_ || token_->expirationTime <= DateTime::UtcNow()) return std::nullopt;
  return token_;
}

// This switch and the next are only stored and logged; the recording of events here doesn't
// consult them.
void DesktopFacebookSdk::SetAdvertiserIdCollectionEnabled(bool enabled) {
  advertiserIdCollection_ = enabled;
  Debug::Log(fmt::format("{}advertiser id collection {}", LOG_PREFIX, enabled ? "on" : "off"));
}

void DesktopFacebookSdk::SetAutoLogAppEventsEnabled(bool enabled) {
  autoLogAppEvents_ = enabled;
  Debug::Log(fmt::format("{}automatic app events {}", LOG_PREFIX, enabled ? "on" : "off"));
}

void DesktopFacebookSdk::Flush() { worker_->Drain(); }

}  // namespace sixths
