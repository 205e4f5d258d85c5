// The social SDK as the kit sees it: asynchronous initialisation with a completion callback, app
// activation, app events (a name, an optional value to sum and a parameter map) and login with read
// permissions. FacebookEventLogger and OrvFacebookLoginButton are the callers; DesktopFacebookSdk is
// the desktop implementation. Every callback runs later on the main thread, never within the call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/DateTime.h"

namespace sixths {

// An app event's parameter value: a whole number, a number or a text.
using FacebookEventValue = std::variant<std::int64_t, double, std::string>;
using FacebookEventParameters = std::map<std::string, FacebookEventValue>;

struct FacebookAccessToken {
  std::string tokenString;
  std::string userId;
  std::vector<std::string> permissions;
  std::vector<std::string> declinedPermissions;
  DateTime expirationTime;
};

// The answer to a login: a token on success; none when the player cancelled or the login failed,
// with `cancelled` or `error` saying which.
struct FacebookLoginResult {
  std::optional<FacebookAccessToken> accessToken;
  bool cancelled = false;
  std::string error;
};

class IFacebookSdk {
 public:
  using InitDone = std::function<void()>;
  using LoginDone = std::function<void(const FacebookLoginResult&)>;

  // The permission every login grants, asked for or not.
  static constexpr const char* PUBLIC_PROFILE = "public_profile";

  virtual ~IFacebookSdk() = default;

  [[nodiscard]] virtual bool IsInitialized() const = 0;
  // Starts initialisation; `onInitComplete` runs once it has finished (at once on a later frame when
  // the SDK is initialised already). A second call while one is under way waits for the same end.
  virtual void Init(InitDone onInitComplete) = 0;
  // Records that the app came to the foreground. Before initialisation it is refused with an error line.
  virtual void ActivateApp() = 0;
  // Records an app event; returns at once. Before initialisation, or against the service's limits,
  // the event is refused with an error line.
  virtual void LogAppEvent(std::string name, std::optional<double> valueToSum, FacebookEventParameters parameters) = 0;
  // Asks the player to log in. With a live token that already holds the permissions the login
  // succeeds on the next frame without asking. One login at a time: another one meanwhile fails.
  virtual void LogInWithReadPermissions(std::vector<std::string> permissions, LoginDone onResult) = 0;
  // The switches behind the advertiser id and the SDK's own automatic events.
  virtual void SetAdvertiserIdCollectionEnabled(bool enabled) = 0;
  virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;

  // The SDK the kit talks to: the installed one, else a process-wide DesktopFacebookSdk with its
  // defaults writing into the data directory. Safe from any thread.
  [[nodiscard]] static std::shared_ptr<IFacebookSdk> Current();
  // Moves on whenever Current would hand out another SDK (ServiceSlot::Generation).
  [[nodiscard]] static std::uint64_t Generation();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IFacebookSdk> sdk);
};

}  // namespace sixths
