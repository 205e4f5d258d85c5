/*
 * The report methods turn their numbers into text pairs; SubmitCustomStats puts the fixed head
 * before them and passes the list to the base's LogEvent, which calls SendEvent at once or later
 * from its queue. Start raises the readiness flag that the base tests through CheckConditions.
 */
#include "kit/analytics/FirebaseLogger.h"

#include "kit/analytics/FirebaseInitializer.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<FirebaseLogger, Behaviour> registration{"FirebaseLogger"};
}  // namespace

void FirebaseLogger::Awake() {
  // The base puts _name into its log lines, so it is set before any base code runs.
  _name = LOG_NAME;
  GdprDependAnalyticsService::Awake();
}

void FirebaseLogger::Start() {
  GdprDependAnalyticsService::Start();
  // The base's Start makes the same test, but its return ends only the base's part. Without this
  // line a duplicate component would subscribe too.
  if (Existing() != this) return;
  if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
    // Bound to this component: never called once it is destroyed.
    initializer->onFirebaseInitialized.Subscribe([this] { _isFirebaseReady = true; }, *this);
    // The event is raised once and never replayed: a logger made after it would wait forever.
    if (initializer->isFirebaseInitialized()) _isFirebaseReady = true;
  }
}

void FirebaseLogger::LogLevelComplete(int level, float time, const std::string& gamemode, const std::string& difficulty) {
  SubmitCustomStats({{IFirebaseAnalytics::PARAMETER_ITEM_NAME, EVENT_LEVEL_COMPLETE},
                     {"level", NumberText::ToText(level)},
                     {"completition_time", NumberText::ToCurrentCultureText(time)},
                     {"game_mode", gamemode},
                     {"difficulty", difficulty}},
                    EVENT_LEVEL_COMPLETE);
}

void FirebaseLogger::SubmitScore(int score, bool /*isNewRecord*/) {
  // No item name is sent here, so only the parameters tell this report from a completed level.
  SubmitCustomStats({{"score", NumberText::ToText(score)}}, EVENT_LEVEL_COMPLETE);
}

void FirebaseLogger::SubmitAmount(int amount, bool /*isNewRecord*/) {
  SubmitCustomStats({{"amount", NumberText::ToText(amount)}}, EVENT_LEVEL_COMPLETE);
}

void FirebaseLogger::SubmitScoreAmount(int score, int amount, bool /*isNewRecord*/) {
  SubmitCustomStats({{"score", NumberText::ToText(score)}, {"amount", NumberText::ToText(amount)}}, EVENT_LEVEL_COMPLETE);
}

void FirebaseLogger::SubmitCustomStats(const Stats& stats, const std::string& _parameterName) {
  Debug::Log("FirebaseLogger: Submit firebase stats");
  Parameters parameters;
  // Two extra places for the item id and "game_id": one stat makes three parameters, with no
  // reallocation.
  parameters.reserve(stats.size() + 2);
  parameters.emplace_back(IFirebaseAnalytics::PARAMETER_ITEM_ID, std::int64_t{0});
  parameters.emplace_back("game_id", Application::identifier());
  for (const auto& [name, value] : stats) parameters.emplace_back(name, value);
  LogEvent(_parameterName, std::move(parameters));
}

void FirebaseLogger::SendEvent(const std::string& name, Parameters& parameters) {
  // The parameters are moved out; the base does not use them again after SendEvent returns.
  IFirebaseAnalytics::Current()->LogEvent(name, std::move(parameters));
}

}  // namespace sixths
