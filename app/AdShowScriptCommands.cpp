/*
 * Adds one script command in two stages: its words are checked while the line is parsed, and the
 * ads manager is looked up only when the command runs.
 */
#include "app/AdShowScriptCommands.h"

#include <fmt/format.h>

#include <string>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "platform/engine/Debug.h"

namespace sixths {

void AdShowScriptCommands::Register(ScriptRunner& runner) {
  runner.Register(SHOW, [](const ScriptRunner::Arguments& args) {
    if (args.words.empty() || args.words.size() > 2) {
      return ScriptRunner::Parsed::Error("ad-show takes a format (interstitial or rewarded) and an optional unit name");
    }
    const std::string format = args.words[0];
    if (format != "interstitial" && format != "rewarded") {
      return ScriptRunner::Parsed::Error("ad-show: unknown format \"" + format + "\" (interstitial or rewarded)");
    }
    // "ad-show rewarded" alone leaves the name empty, and the empty name is passed on to the
    // manager.
    const std::string name = args.words.size() > 1 ? args.words[1] : std::string();
    // Captured by value, since this runs after the parsing call has returned.
    return ScriptRunner::Parsed::Run([format, name] {
      IAdnetworksManager* ads = AdNetworksManager::Current();
      if (ads == nullptr) {
        Debug::LogError("script: ad-show: no ads in this scene");
        return;
      }
      if (format == "interstitial") {
        ads->ShowInterstitial(name);
        return;
      }
      // Parsing refused other formats, so only "rewarded" gets here; the callback logs the
      // outcome.
      ads->ShowRewardedVideo(
          [](bool rewarded) { Debug::Log(fmt::format("script: ad-show: rewarded {}", rewarded ? "True" : "False")); },
          name, false, "", nullptr);
    });
  });
}

}  // namespace sixths
