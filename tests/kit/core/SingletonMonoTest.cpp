/*
 * Checks how a SingletonMono finds, creates, keeps and gives up its one instance in a scene. The
 * component under test records a line when it wakes as the singleton, so the recorded events show
 * how many instances woke, in what order and with what data. Tests assemble scenes through
 * SceneManager callbacks or start from an empty one, read the instance, and compare both the
 * pointer and the events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kit/core/SingletonMono.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

// The component has no link to the fixture, so it records through this pointer. AwakeSingleton
// uses it unchecked, so SetUp must have set it before a RemoteService wakes.
EventRecorder* recorder = nullptr;

class RemoteService : public SingletonMono<RemoteService> {
 public:
  RemoteService() = default;
  RemoteService(const RemoteService&) = default;
  std::string label = "default";

 protected:
  // The label shows whether data set after AddComponent, or copied from a template, was already in
  // place at waking.
  void AwakeSingleton() override { recorder->Record("AwakeSingleton " + gameObject()->name() + " " + label); }
};

class SingletonMonoTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    recorder = &rec;
  }
  EventRecorder rec;
};

TEST_F(SingletonMonoTest, ReadingWithNothingInTheSceneCreatesASurvivingObjectNamedAfterTheType) {
  RemoteService* service = RemoteService::instance();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->gameObject()->name(), "RemoteService");
  EXPECT_THAT(rec.events(), ElementsAre("AwakeSingleton RemoteService default"));  // before the read returned
  EXPECT_EQ(RemoteService::instance(), service);
  // Loading an empty scene removes what doesn't survive a load. The same pointer and a single
  // event afterwards mean the service was kept, not rebuilt.
  SceneManager::RegisterScene("empty", [] {});
  SceneManager::LoadScene("empty");
  EXPECT_EQ(RemoteService::instance(), service);
  EXPECT_EQ(rec.events().size(), 1u);
}

TEST_F(SingletonMonoTest, ACopyInALaterSceneRemovesItselfAndTheFirstStays) {
  auto place = [](const char* label) {
    // The label is assigned after AddComponent has returned, yet the event contains it: objects
    // wake once the scene's assembly is over.
    return [label] { GameObject::Create("Services")->AddComponent<RemoteService>()->label = label; };
  };
  SceneManager::RegisterScene("first", place("first"));
  SceneManager::RegisterScene("second", place("second"));
  SceneManager::LoadScene("first");
  Ref<RemoteService> first = RemoteService::instance();
  SceneManager::LoadScene("second");
  // The second scene's copy has to be gone after one frame, when the objects are counted.
  StepFrames(1);
  EXPECT_EQ(RemoteService::instance(), first.Get());
  EXPECT_EQ(Object::FindObjectsOfTypeAll<RemoteService>().size(), 1u);
  // There is no line for "second": the surplus copy never reached AwakeSingleton.
  EXPECT_THAT(rec.events(), ElementsAre("AwakeSingleton Services first"));
}

TEST_F(SingletonMonoTest, AReadFindsAnObjectPlacedInTheSceneBeforeItWakes) {
  SceneManager::RegisterScene("main", [this] {
    GameObject::Create("Placed")->AddComponent<RemoteService>()->label = "placed";
    // Read during the assembly, before the placed object woke.
    rec.Record(std::string("read finds ") + RemoteService::instance()->gameObject()->name());
  });
  SceneManager::LoadScene("main");
  EXPECT_THAT(rec.events(), ElementsAre("read finds Placed", "AwakeSingleton Placed placed"));
}

TEST_F(SingletonMonoTest, WithOnlyATemplateTheInstanceIsACopyOfIt) {
  GameObject* templateObject = GameObject::CreateTemplate("ServiceTemplate");
  templateObject->AddComponent<RemoteService>()->label = "from template";
  RemoteService* service = RemoteService::instance();
  ASSERT_NE(service, nullptr);
  EXPECT_NE(service->gameObject(), templateObject);
  EXPECT_FALSE(service->gameObject()->isTemplate());
  // The template itself doesn't wake, so there is one event, and its name suffix shows that it
  // came from the copy.
  EXPECT_THAT(rec.events(), ElementsAre("AwakeSingleton ServiceTemplate(Clone) from template"));
}

TEST_F(SingletonMonoTest, AReadInTheFrameOfTheDestructionGivesNoneAndTheNextFrameANewOne) {
  RemoteService* service = RemoteService::instance();
  GameObject* killer = GameObject::Create("killer");
  struct Killer : Behaviour {
    EventRecorder* rec = nullptr;
    Ref<RemoteService> target;
    void Update() override {
      // Update runs in both frames stepped below. In the second the target is gone, so the
      // function returns and the line is recorded once.
      if (!target) return;
      // Destroys at once, so the read on the next line falls in the same frame as the destruction.
      DestroyImmediate(target->gameObject());
      rec->Record(RemoteService::instance() == nullptr ? "none this frame" : "found this frame");
    }
  };
  auto* k = killer->AddComponent<Killer>();
  k->rec = &rec;
  k->target = service;
  StepFrames(2);
  RemoteService* again = RemoteService::instance();
  ASSERT_NE(again, nullptr);
  EXPECT_THAT(rec.events(), ElementsAre("AwakeSingleton RemoteService default", "none this frame",
                                        "AwakeSingleton RemoteService default"));
}

TEST_F(SingletonMonoTest, ResetForgetsTheInstance) {
  RemoteService::instance();
  Engine::Reset();
  EXPECT_NE(RemoteService::instance(), nullptr);  // not stuck on the reset's destruction time
  // One wake before the reset and one after it.
  EXPECT_EQ(rec.events().size(), 2u);
}

}  // namespace
}  // namespace sixths::testing
