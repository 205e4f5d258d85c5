// A behaviour for lifecycle tests: it writes "<tag>.<Callback>" into an EventRecorder for every
// callback the engine makes, and runs optional test hooks from Awake, Start and Update.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "support/EngineFixture.h"

namespace sixths::testing {

// Turns engine callbacks into a readable sequence: each override passes its name to Note, which
// records it under the probe's tag. Probes given the same recorder interleave in one list, so
// order across objects can be compared. Awake, Start and Update can also run a test's hook.
class Probe : public Behaviour {
 public:
  Probe(EventRecorder* recorder, std::string tag) : recorder_(recorder), tag_(std::move(tag)) {}
  // A copy keeps the same recorder, tag and hooks, so its events cannot be told from the
  // original's.
  Probe(const Probe&) = default;

  std::function<void(Probe&)> onAwake;
  std::function<void(Probe&)> onStart;
  std::function<void(Probe&)> onUpdate;
  bool recordUpdates = true;

  [[nodiscard]] const std::string& tag() const { return tag_; }

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start", onStart); }
  void Update() override {
    if (recordUpdates) Note("Update");
    // Runs even with recordUpdates off, which silences only the per-frame entries.
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (recordUpdates) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  // Records before running the hook, so events the hook causes come after the callback's own
  // entry.
  void Note(const char* what, const std::function<void(Probe&)>& hook = {}) {
    recorder_->Record(tag_ + "." + what);
    if (hook) hook(*this);
  }
  // Not owned: must be non-null and outlive the probe, since OnDestroy still writes to it.
  EventRecorder* recorder_;
  std::string tag_;
};

}  // namespace sixths::testing
