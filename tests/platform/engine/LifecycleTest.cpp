#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public EngineFixture {
 protected:
  EventRecorder rec;
};

TEST_F(LifecycleTest, AddedToActiveObjectWakesAtOnceAndStartsBeforeFirstUpdate) {
  GameObject* object = GameObject::Create("A");
  object->AddComponent<Probe>(&rec, "a");
  EXPECT_THAT(rec.events(), ElementsAre("a.Awake", "a.OnEnable"));
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                        "a.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivatedAndOnlyOnce) {
  GameObject* object = GameObject::Create("A");
  object->SetActive(false);
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->recordUpdates = false;
  StepFrames(1);
  EXPECT_THAT(rec.events(), IsEmpty());
  object->SetActive(true);
  StepFrames(1);
  object->SetActive(false);
  object->SetActive(true);
  StepFrames(1);
  EXPECT_THAT(rec.events(),
              ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnEnable"));
}

TEST_F(LifecycleTest, ActivationCascadesDownTheTreeInOrder) {
  GameObject* root = GameObject::Create("root");
  root->SetActive(false);
  GameObject* child = GameObject::Create("child", root->transform());
  GameObject* grandchild = GameObject::Create("grandchild", child->transform());
  GameObject* off = GameObject::Create("off", root->transform());
  off->SetActive(false);
  root->AddComponent<Probe>(&rec, "root")->recordUpdates = false;
  child->AddComponent<Probe>(&rec, "child")->recordUpdates = false;
  grandchild->AddComponent<Probe>(&rec, "grand")->recordUpdates = false;
  off->AddComponent<Probe>(&rec, "off")->recordUpdates = false;
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());

  root->SetActive(true);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_FALSE(off->activeInHierarchy());
  root->SetActive(false);
  EXPECT_THAT(rec.events(), ElementsAre("root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "grand.Awake",
                                        "grand.OnEnable", "root.OnDisable", "child.OnDisable", "grand.OnDisable"));
}

TEST_F(LifecycleTest, ObjectMadeDuringAwakeWakesAtOnce) {
  GameObject* object = GameObject::Create("A");
  object->SetActive(false);
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->recordUpdates = false;
  probe->onAwake = [this](Probe&) {
    GameObject::Create("B")->AddComponent<Probe>(&rec, "b")->recordUpdates = false;
    rec.Record("a.Awake returns");
  };
  object->SetActive(true);
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("a.Awake", "b.Awake", "b.OnEnable", "a.Awake returns", "a.OnEnable",
                                        // Start follows the order in which the behaviours were enabled.
                                        "b.Start", "a.Start"));
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButIsNotEnabledUntilSwitchedOn) {
  GameObject* object = GameObject::Create("A");
  object->SetActive(false);
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->recordUpdates = false;
  probe->SetEnabled(false);
  object->SetActive(true);
  StepFrames(1);
  probe->SetEnabled(true);
  StepFrames(1);
  probe->SetEnabled(false);
  EXPECT_THAT(rec.events(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.OnDisable"));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameThenHandlesReadEmpty) {
  GameObject* object = GameObject::Create("A");
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  Ref<GameObject> objectRef = object;
  Ref<Probe> probeRef = probe;
  StepFrames(1);
  rec.Clear();
  probe->onUpdate = [](Probe& self) { Object::Destroy(self.gameObject()); };
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(probeRef, nullptr);
  rec.Clear();
  StepFrames(3);
  EXPECT_THAT(rec.events(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenDisablesFirst) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  parent->AddComponent<Probe>(&rec, "p")->recordUpdates = false;
  child->AddComponent<Probe>(&rec, "c")->recordUpdates = false;
  Ref<GameObject> childRef = child;
  rec.Clear();
  Object::Destroy(parent);
  EXPECT_TRUE(childRef);  // deferred
  StepFrames(1);
  EXPECT_FALSE(childRef);
  EXPECT_THAT(rec.events(), ElementsAre("p.Start", "c.Start", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingAChildDetachesItFromItsParent) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  Object::Destroy(child);
  Object::Destroy(child);  // queued twice: the second is skipped
  StepFrames(1);
  EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST_F(LifecycleTest, NeverWokenObjectsGetNoDestroyCallbacks) {
  GameObject* object = GameObject::Create("A");
  object->SetActive(false);
  object->AddComponent<Probe>(&rec, "a");
  Object::Destroy(object);
  StepFrames(1);
  EXPECT_THAT(rec.events(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
  GameObject* object = GameObject::Create("A");
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->recordUpdates = false;
  Object::Destroy(probe);
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnDestroy"));
  EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
  EXPECT_NE(object->transform(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyHappensAfterItsGameTime) {
  GameObject* object = GameObject::Create("A");
  Ref<GameObject> ref = object;
  Object::Destroy(object, 0.5f);
  StepFrames(29);
  EXPECT_TRUE(ref);
  StepFrames(1);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone) {
  GameObject* object = GameObject::Create("A");
  Object::Destroy(object->transform());
  StepFrames(1);
  EXPECT_NE(object->transform(), nullptr);
  EXPECT_TRUE(LogContains("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject instead"));
}

TEST_F(LifecycleTest, NoCallbackRunsOnAComponentWhileItIsBeingDestroyed) {
  GameObject* object = GameObject::Create("A");
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->recordUpdates = false;
  StepFrames(1);
  // OnDisable of the dying object's other behaviour tries to revive it.
  struct Reviver : Behaviour {
    void OnDisable() override { gameObject()->SetActive(true); }
  };
  object->AddComponent<Reviver>();
  rec.Clear();
  Object::DestroyImmediate(object);
  EXPECT_THAT(rec.events(), ElementsAre("a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, AddComponentToADyingObjectIsRefused) {
  GameObject* object = GameObject::Create("A");
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  Probe* added = nullptr;
  struct Adder : Behaviour {
    Probe** out;
    EventRecorder* rec;
    Adder(Probe** o, EventRecorder* r) : out(o), rec(r) {}
    void OnDestroy() override { *out = gameObject()->AddComponent<Probe>(rec, "late"); }
  };
  object->AddComponent<Adder>(&added, &rec);
  (void)probe;
  Object::DestroyImmediate(object);
  EXPECT_EQ(added, nullptr);
  EXPECT_TRUE(LogContains("AddComponent: 'A' is being destroyed; add components to a live object"));
}

TEST_F(LifecycleTest, SceneAssemblyWakesEverythingTogetherInCreationOrder) {
  SceneManager::RegisterScene("main", [this] {
    auto* first = GameObject::Create("first")->AddComponent<Probe>(&rec, "first");
    first->recordUpdates = false;
    first->onAwake = [this](Probe&) {
      // Made later in the assembly, but already there when the first Awake runs.
      rec.Record(GameObject::Find("second") ? "sees second" : "misses second");
    };
    GameObject::Create("second")->AddComponent<Probe>(&rec, "second")->recordUpdates = false;
    rec.Record("assembled");
  });
  ASSERT_TRUE(SceneManager::LoadScene("main"));
  EXPECT_EQ(SceneManager::activeSceneName(), "main");
  EXPECT_THAT(rec.events(), ElementsAre("assembled", "first.Awake", "sees second", "first.OnEnable", "second.Awake",
                                        "second.OnEnable"));
}

TEST_F(LifecycleTest, LoadingASceneDestroysAllButDontDestroyOnLoadObjects) {
  SceneManager::RegisterScene("one", [this] {
    GameObject::Create("scene-object")->AddComponent<Probe>(&rec, "one")->recordUpdates = false;
    GameObject* kept = GameObject::Create("kept");
    GameObject* keptChild = GameObject::Create("kept-child", kept->transform());
    Object::DontDestroyOnLoad(keptChild);  // marks the whole tree through its root
  });
  SceneManager::RegisterScene("two", [this] { rec.Record("two assembled"); });
  GameObject* templateObject = GameObject::CreateTemplate("template");
  SceneManager::LoadScene("one");
  Ref<GameObject> kept = GameObject::Find("kept");
  Ref<GameObject> keptChild = GameObject::Find("kept/kept-child");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(keptChild);
  StepFrames(1);
  rec.Clear();
  SceneManager::LoadScene("two");
  EXPECT_THAT(rec.events(), ElementsAre("one.OnDisable", "one.OnDestroy", "two assembled"));
  EXPECT_EQ(GameObject::Find("scene-object"), nullptr);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(keptChild);
  EXPECT_TRUE(Ref<GameObject>(templateObject));
  EXPECT_EQ(SceneManager::activeSceneName(), "two");
}

TEST_F(LifecycleTest, SceneLoadRequestedDuringAFrameHappensAtItsEnd) {
  SceneManager::RegisterScene("next", [this] { rec.Record("next assembled"); });
  GameObject* object = GameObject::Create("A");
  auto* probe = object->AddComponent<Probe>(&rec, "a");
  probe->onUpdate = [](Probe&) { SceneManager::LoadScene("next"); };
  rec.Clear();
  StepFrames(1);
  EXPECT_THAT(rec.events(),
              ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy", "next assembled"));
}

TEST_F(LifecycleTest, UnknownSceneIsAnError) {
  EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
  EXPECT_TRUE(LogContains(
      "LoadScene: no scene named 'nowhere' is registered; register it with SceneManager::RegisterScene first"));
}

TEST_F(LifecycleTest, ResetDestroysEverythingWithCallbacks) {
  GameObject::Create("A")->AddComponent<Probe>(&rec, "a")->recordUpdates = false;
  GameObject::CreateTemplate("T")->AddComponent<Probe>(&rec, "t");
  rec.Clear();
  Engine::Reset();
  EXPECT_THAT(rec.events(), ElementsAre("a.OnDisable", "a.OnDestroy"));
  EXPECT_EQ(World::ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ApplicationNoticesReachWokenBehavioursOnActiveObjects) {
  GameObject::Create("A")->AddComponent<Probe>(&rec, "a")->recordUpdates = false;
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  off->AddComponent<Probe>(&rec, "off");
  rec.Clear();
  Application::NotifyPause(true);
  Application::NotifyPause(true);  // no change, no notice
  Application::NotifyFocus(false);
  Application::NotifyQuit();
  Application::NotifyQuit();
  EXPECT_THAT(rec.events(), ElementsAre("a.Pause(true)", "a.Focus(false)", "a.Quit"));
  EXPECT_FALSE(Application::isPlaying());
}

// A component that throws from its callbacks, as one reading bad outside data would.
class Thrower : public Behaviour {
 public:
  int updates = 0;

 protected:
  void Start() override { throw std::runtime_error("bad start"); }
  void Update() override {
    ++updates;
    throw std::runtime_error("bad value");
  }
  void OnApplicationPause(bool) override { throw std::runtime_error("bad pause"); }
};

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  GameObject* object = GameObject::Create("T");
  auto* thrower = object->AddComponent<Thrower>();
  GameObject::Create("B")->AddComponent<Probe>(&rec, "b");
  StepFrames(2);
  Application::NotifyPause(true);

  EXPECT_EQ(thrower->updates, 2);
  EXPECT_THAT(rec.events(), ElementsAre("b.Awake", "b.OnEnable", "b.Start", "b.Update", "b.LateUpdate", "b.Update",
                                        "b.LateUpdate", "b.Pause(true)"));
  EXPECT_TRUE(LogContains("Thrower.Start: exception: bad start"));
  EXPECT_TRUE(LogContains("Thrower.Update: exception: bad value"));
  EXPECT_TRUE(LogContains("Thrower.OnApplicationPause: exception: bad pause"));
}

// Whether a behaviour takes Update/LateUpdate follows from its class: an override that calls the
// base keeps being called, for every instance, for subclasses and for copies.
TEST_F(LifecycleTest, OverridesThatCallTheBaseKeepTheirFrameCallbacks) {
  class Chained : public Behaviour {
   public:
    int updates = 0;
    int lateUpdates = 0;

   protected:
    void Update() override {
      Behaviour::Update();
      ++updates;
    }
    void LateUpdate() override {
      Behaviour::LateUpdate();
      ++lateUpdates;
    }
  };
  class Subclass : public Chained {};
  auto* first = GameObject::Create("A")->AddComponent<Chained>();
  StepFrames(2);
  auto* second = GameObject::Create("B")->AddComponent<Chained>();
  Chained* sub = GameObject::Create("C")->AddComponent<Subclass>();
  auto* copy = Object::Instantiate(*first);
  copy->updates = copy->lateUpdates = 0;  // the counts came along with the copy
  StepFrames(3);
  EXPECT_EQ(first->updates, 5);
  EXPECT_EQ(first->lateUpdates, 5);
  for (const Chained* later : {second, sub, copy}) {
    EXPECT_EQ(later->updates, 3);
    EXPECT_EQ(later->lateUpdates, 3);
  }
}

// Behaviours without their own Update/LateUpdate leave the frame walks; destroying many of them
// (past the point where the lists are compacted) keeps the others updating once a frame, in order.
TEST_F(LifecycleTest, FrameWalksKeepTheirOrderAsBehavioursWithoutUpdatesComeAndGo) {
  class Idle : public Behaviour {};
  std::vector<Ref<GameObject>> idle;
  for (int i = 0; i < 150; ++i) {
    idle.emplace_back(GameObject::Create("Idle"));
    idle.back()->AddComponent<Idle>();
    if (i == 50) GameObject::Create("A")->AddComponent<Probe>(&rec, "a");
    if (i == 100) GameObject::Create("B")->AddComponent<Probe>(&rec, "b");
  }
  StepFrames(1);
  rec.Clear();
  for (auto& object : idle) Object::Destroy(object.Get());
  StepFrames(1);
  GameObject::Create("C")->AddComponent<Probe>(&rec, "c");
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "c.Awake", "c.OnEnable",
                                        "c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                                        "c.LateUpdate"));
  EXPECT_TRUE(Object::FindObjectsOfType<Idle>().empty());
}

}  // namespace
}  // namespace sixths::testing
