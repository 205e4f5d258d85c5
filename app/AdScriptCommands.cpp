#include "app/AdScriptCommands.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"

namespace sixths {
namespace {

void RegisterAnswer(ScriptRunner& runner, const char* name, bool (DesktopMediationSdk::*answer)(), const char* nothing) {
  runner.Register(name, [name, answer, nothing](const ScriptRunner::Arguments& args) {
    if (!args.words.empty()) return ScriptRunner::Parsed::Error(fmt::format("{} takes no arguments", name));
    return ScriptRunner::Parsed::Run([name, answer, nothing] {
      const auto sdk = std::dynamic_pointer_cast<DesktopMediationSdk>(IMediationSdk::Current());
      if (!sdk || !((*sdk).*answer)()) {
        Debug::LogError(fmt::format("script: {}: {}", name, nothing));
        return;
      }
      // The answer's reports reach their handlers before this frame's drain, whichever way the
      // delivery thread is scheduled, so a scripted session replays the same log.
      sdk->Drain();
    });
  });
}

}  // namespace

void AdScriptCommands::Register(ScriptRunner& runner) {
  RegisterAnswer(runner, CLOSE, &DesktopMediationSdk::UserClose, "no ad on screen");
  RegisterAnswer(runner, CLICK, &DesktopMediationSdk::UserClick, "no ad on screen");
  RegisterAnswer(runner, SKIP, &DesktopMediationSdk::Skip, "no ad on screen");
}

}  // namespace sixths
