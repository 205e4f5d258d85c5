/*
 * Registers the script commands that stand in for a player or the system: taps, clicks, switches,
 * keys, pause, focus and quit. Each command first checks its words and returns either an error or
 * an action to run. The action looks up its objects only when it runs, so a bad argument is
 * reported by the parse, while a missing board or object is logged at run time. Actions keep
 * copies of their values and do not depend on the parsed arguments.
 */
#include "app/GameScriptCommands.h"

#include <string>

#include <fmt/format.h>

#include "game/MainController.h"
#include "game/Ring.h"
#include "game/Slot.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ITapHandler.h"
#include "platform/render/Input.h"
#include "platform/render/KeyCode.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"

namespace sixths {

namespace {

using Parsed = ScriptRunner::Parsed;

Parsed NoArguments(const char* name, const ScriptRunner::Arguments& args, std::function<void()> action) {
  if (!args.words.empty()) return Parsed::Error(fmt::format("{} takes no arguments", name));
  return Parsed::Run(std::move(action));
}

// A missing word, an extra word and an unknown word all end as an empty optional and give the same
// message. With "on" the action calls `notify` with true.
Parsed Switch(const char* name, const ScriptRunner::Arguments& args, void (*notify)(bool)) {
  const auto on = args.words.size() == 1 ? ScriptRunner::ParseSwitch(args.words[0]) : std::nullopt;
  if (!on) return Parsed::Error(fmt::format("{} needs on or off", name));
  return Parsed::Run([notify, value = *on] { notify(value); });
}

// Taps every component of the named object that takes taps; false when there is none.
bool TapNamed(const std::string& name) {
  GameObject* object = GameObject::Find(name);
  if (object == nullptr) return false;
  bool tapped = false;
  for (const auto& component : object->components()) {
    // The cast picks out components by what they can do, so a new kind of tappable object works
    // without a change here.
    if (auto* handler = dynamic_cast<ITapHandler*>(component.get())) {
      handler->OnTap();
      tapped = true;
    }
  }
  return tapped;
}

}  // namespace

void GameScriptCommands::Register(ScriptRunner& runner) {
  runner.Register(TAP_SLOT, [](const ScriptRunner::Arguments& args) {
    // The range is checked here, so the index is already valid for the ring when the action uses
    // it.
    const auto index = args.words.size() == 1 ? ScriptRunner::ParseInt(args.words[0], 0, Ring::SIZE - 1) : std::nullopt;
    if (!index) return Parsed::Error(fmt::format("{} needs one slot number from 0 to {}", TAP_SLOT, Ring::SIZE - 1));
    return Parsed::Run([index = *index] {
      // Read when the action runs, since the controller may not exist yet, or may be another one,
      // when the script is parsed.
      MainController* controller = MainController::instance.Get();
      Slot* slot = controller != nullptr ? controller->slots[static_cast<std::size_t>(index)].Get() : nullptr;
      if (slot == nullptr) {
        Debug::LogError(fmt::format("script: {} {}: there is no board", TAP_SLOT, index));
        return;
      }
      slot->OnTap();
    });
  });
  runner.Register(CLICK, [](const ScriptRunner::Arguments& args) {
    // Takes the rest of the line and not a single word, so an object's name may contain spaces.
    if (args.rest.empty()) return Parsed::Error(fmt::format("{} needs the name of an object", CLICK));
    return Parsed::Run([name = args.rest] {
      // A button of the interface first, else a world object that takes taps (a slot).
      auto clicked = UiInput::Click(name);
      // The world is tried only if the interface click failed, so one command never does both.
      if (clicked || TapNamed(name)) return;
      // The click's own message already names the command and the object.
      Debug::LogError("script: " + clicked.ErrorMessage());
    });
  });
  runner.Register(TOGGLE, [](const ScriptRunner::Arguments& args) {
    if (args.rest.empty()) return Parsed::Error(fmt::format("{} needs the name of a switch", TOGGLE));
    return Parsed::Run([name = args.rest] {
      GameObject* object = GameObject::Find(name);
      Toggle* toggle = object != nullptr ? object->GetComponent<Toggle>() : nullptr;
      if (toggle == nullptr) {
        Debug::LogError(fmt::format("script: {} {}: no active switch has this name", TOGGLE, name));
        return;
      }
      // An object was found but refused the click, which gets its own message, apart from the one
      // for a missing switch.
      if (!toggle->Click()) Debug::LogError(fmt::format("script: {} {}: the switch is not interactable", TOGGLE, name));
    });
  });
  runner.Register(KEY, [](const ScriptRunner::Arguments& args) {
    const auto key = args.words.size() == 1 ? KeyCodeFromName(args.words[0]) : std::nullopt;
    if (!key) return Parsed::Error(fmt::format("{} needs one key name (a letter, a digit, escape, space, ...)", KEY));
    return Parsed::Run([key = *key] {
      // Down in this frame, released at once: a key tap.
      Input::PressKey(key);
      Input::ReleaseKey(key);
    });
  });
  // Pause and focus differ only in the function they notify, so both share the on or off check.
  runner.Register(PAUSE, [](const ScriptRunner::Arguments& args) { return Switch(PAUSE, args, &Application::NotifyPause); });
  runner.Register(FOCUS, [](const ScriptRunner::Arguments& args) { return Switch(FOCUS, args, &Application::NotifyFocus); });
  runner.Register(QUIT, [](const ScriptRunner::Arguments& args) { return NoArguments(QUIT, args, &Application::Quit); });
}

}  // namespace sixths
