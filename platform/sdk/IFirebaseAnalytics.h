// Firebase analytics as the kit's event logger sees it: an event is a name and an ordered list of
// parameters, each a 64-bit integer, a double or a text. FirebaseLogger and the ad revenue report are
// the callers; DesktopFirebaseAnalytics is the implementation. Bad names or values never throw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sixths {

struct AnalyticsParameter {
  using Value = std::variant<std::int64_t, double, std::string>;

  std::string name;
  Value value;

  AnalyticsParameter(std::string parameterName, std::int64_t number) : name(std::move(parameterName)), value(number) {}
  AnalyticsParameter(std::string parameterName, int number)
      : name(std::move(parameterName)), value(static_cast<std::int64_t>(number)) {}
  AnalyticsParameter(std::string parameterName, double number) : name(std::move(parameterName)), value(number) {}
  AnalyticsParameter(std::string parameterName, std::string text)
      : name(std::move(parameterName)), value(std::move(text)) {}
  AnalyticsParameter(std::string parameterName, const char* text) : name(std::move(parameterName)), value(std::string(text)) {}

  // "int", "double" or "text".
  [[nodiscard]] std::string_view Kind() const;
};

class IFirebaseAnalytics {
 public:
  // The service's predefined parameter names.
  static constexpr const char* PARAMETER_ITEM_ID = "item_id";
  static constexpr const char* PARAMETER_ITEM_NAME = "item_name";

  virtual ~IFirebaseAnalytics() = default;

  // Records the event. Returns at once; storing it happens off the calling thread.
  virtual void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) = 0;

  // The service the kit talks to: the installed one, else a process-wide DesktopFirebaseAnalytics
  // writing into the data directory. Safe from any thread.
  [[nodiscard]] static std::shared_ptr<IFirebaseAnalytics> Current();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IFirebaseAnalytics> analytics);
};

}  // namespace sixths
