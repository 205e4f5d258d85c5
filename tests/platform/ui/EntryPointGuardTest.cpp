// Every way into component code outside the behaviour callbacks: an exception thrown there is logged
// under the entry point's name and the game goes on (the next frame runs, later handlers still run).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ThreadSafeEvent.h"
#include "platform/engine/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace sixths::testing {
namespace {

[[noreturn]] void Throw() { throw std::runtime_error("bad remote value"); }

class Receiver : public Behaviour {
 protected:
  void Awake() override {
    RegisterMessage("OnBoom", [](std::string_view) { Throw(); });
  }
};

// Notes its Awake, which an assembly that never ended would hold back.
class Waker : public Behaviour {
 public:
  std::vector<std::string>* woke = nullptr;

 protected:
  void Awake() override {
    if (woke != nullptr) woke->push_back("awake");
  }
};

class EntryPointGuardTest : public EngineFixture {
 protected:
  // Members: the witness and hooks of one row live until the next row's reset, the last until TearDown.
  EventRecorder rec;
  std::vector<std::string> after;
};

TEST_F(EntryPointGuardTest, AThrowAtAnyEntryPointIsLoggedAndTheGameGoesOn) {
  struct Row {
    const char* entry;
    // Sets up the throwing code (it runs at once or during the next frames) and, where there is
    // one, a handler after it that notes into `after` that it still ran.
    std::function<void(std::vector<std::string>& after)> arrange;
    const char* line;
    std::size_t laterRuns;  // three frames of a poll hook, one click or one raise
  };
  const Row rows[] = {
      {"SendMessage",
       [](std::vector<std::string>&) {
         GameObject* object = GameObject::Create("Target");
         object->AddComponent<Receiver>();
         EXPECT_TRUE(object->SendMessage("OnBoom"));
       },
       "Receiver.OnBoom: exception: bad remote value", 0},
      {"poll hook",
       [](std::vector<std::string>& after) {
         Engine::AddPollHook(Throw);
         Engine::AddPollHook([&after] { after.push_back("next poll hook"); });
       },
       "Engine.PollHook: exception: bad remote value", 3},
      {"input hook", [](std::vector<std::string>&) { Engine::SetInputHook(Throw); },
       "Engine.InputHook: exception: bad remote value", 0},
      {"button",
       [](std::vector<std::string>& after) {
         auto* button = GameObject::Create("Play")->AddComponent<Button>();
         button->onClick.Subscribe(Throw);
         button->onClick.Subscribe([&after] { after.push_back("next click handler"); });
         EXPECT_TRUE(UiInput::Click("Play").Ok());
       },
       "Button.onClick: exception: bad remote value", 1},
      {"toggle",
       [](std::vector<std::string>&) {
         auto* toggle = GameObject::Create("Sound")->AddComponent<Toggle>();
         toggle->onValueChanged.Subscribe(Event<bool>::Handler([](bool) { Throw(); }));
         toggle->SetIsOn(!toggle->isOn());
       },
       "Toggle.onValueChanged: exception: bad remote value", 0},
      {"event handler",
       [](std::vector<std::string>& after) {
         Event<int> changed;
         changed.Subscribe(Event<int>::Handler([](int) { Throw(); }));
         changed.Subscribe([&after](int) { after.push_back("next event handler"); });
         changed.Invoke(1);
       },
       "Event.Invoke: exception: bad remote value", 1},
      {"worker-thread event",
       [](std::vector<std::string>&) {
         ThreadSafeEvent<> ready;
         ready.Subscribe(Throw);
         ready.Invoke();
       },
       "ThreadSafeEvent.Invoke: exception: bad remote value", 0},
      {"tween completion", [](std::vector<std::string>&) { Tween::Value(0.f, 1.f, 0.01f, [](float) {}).OnComplete(Throw); },
       "Tween.OnComplete: exception: bad remote value", 0},
      {"scene builder",
       [](std::vector<std::string>& after) {
         SceneManager::RegisterScene("Broken", [&after] {
           GameObject::Create("Half")->AddComponent<Waker>()->woke = &after;
           Throw();
         });
         // The assembly still ends: what was built before the throw wakes.
         EXPECT_TRUE(SceneManager::LoadScene("Broken"));
       },
       "SceneManager.Assemble: exception: bad remote value", 1},
      {"tween setter", [](std::vector<std::string>&) { Tween::Value(0.f, 1.f, 0.01f, [](float) { Throw(); }); },
       "Tween.Update: exception: bad remote value", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    Engine::Reset();
    ClearLog();
    rec.Clear();
    after.clear();
    GameObject* witness = GameObject::Create("Witness");
    witness->AddComponent<Probe>(&rec, "w");
    Object::DontDestroyOnLoad(witness);  // outlives the scene row's load
    row.arrange(after);
    StepFrames(3);
    EXPECT_TRUE(LogContains(row.line)) << ::testing::PrintToString(LogLines());
    EXPECT_EQ(std::count(rec.events().begin(), rec.events().end(), "w.Update"), 3);
    EXPECT_EQ(after.size(), row.laterRuns);
  }
}

}  // namespace
}  // namespace sixths::testing
