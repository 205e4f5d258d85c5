// The layers in front of the ads manager: finding the next component by class name, the fallback to
// the ads manager singleton, the wrong-assignment error line of both twins, and an expansion layer
// that becomes the current manager and passes every call through unchanged.
#include "kit/AdNetworks/AdNetworkSelectorBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "kit/AdNetworks/AdnetworksManagerExpansionBase.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/RewardedAdUnit.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths::testing {
namespace {

// A next manager that writes down every call it receives, with its arguments.
class RecordingManager : public Behaviour, public IAdnetworksManager {
 public:
  // Both bases declare gameObject(), so the interface's version is answered by naming the
  // component's explicitly.
  [[nodiscard]] GameObject* gameObject() const override { return Component::gameObject(); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override {
    calls.push_back("ShowBanner " + name + " " + placement + " " + (isForced ? "1" : "0"));
  }
  void ShowInterstitial(const std::string& name) override { calls.push_back("ShowInterstitial " + name); }
  void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override {
    calls.push_back("ShowInterstitial+closed " + identifier);
    // Runs the callback at once, so a test can count it without stepping frames.
    if (onAdClosed) onAdClosed();
  }
  void ShowRewardedVideo(std::function<void(bool)> onWatched, const std::string& identifier, bool isForced,
                         const std::string& placement, std::function<void()> onShowingError) override {
    calls.push_back("ShowRewardedVideo " + identifier + " " + (isForced ? "1" : "0") + " " + placement);
    // Reports both a reward and an error, which a real show would not do, so that one request
    // proves both callbacks arrive.
    if (onWatched) onWatched(true);
    if (onShowingError) onShowingError();
  }
  bool IsInterstitialLoaded(const std::string& name) override {
    calls.push_back("IsInterstitialLoaded " + name);
    return true;
  }
  bool IsRewardedVideoReady(const std::string& name) override {
    calls.push_back("IsRewardedVideoReady " + name);
    return true;
  }
  bool RewardedVideoLoaded(const std::string& name) override {
    calls.push_back("RewardedVideoLoaded " + name);
    return true;
  }
  BannerAdUnit* GetBanner(const std::string& name) override {
    calls.push_back("GetBanner " + name);
    // Handing out the address of its own member lets a test compare pointers and see that the
    // layer returns this very unit.
    return &banner;
  }
  InterstitialAdUnit* GetInterstitial(const std::string& name) override {
    calls.push_back("GetInterstitial " + name);
    return &interstitial;
  }
  RewardedAdUnit* GetRewardedVideo(const std::string& name) override {
    calls.push_back("GetRewardedVideo " + name);
    return &rewarded;
  }

  std::vector<std::string> calls;
  MaxAdsBannerUnit banner{"", "b"};
  MaxAdsInterstitialAdUnit interstitial{"", "i"};
  MaxAdsRewardedAdUnit rewarded{"", "r"};
};

// An expansion layer aimed at the recording manager, and one aimed at the ads manager.
class ProbeLayer : public AdnetworksManagerExpansionBase<ProbeLayer> {
 public:
  // This text has to match the name RecordingManager is registered under below, since the lookup
  // goes by registered name and not by the C++ type.
  [[nodiscard]] std::string _typeTargetManager() const override { return "SelectorRecordingManager"; }
};
class ManagerLayer : public AdnetworksManagerExpansionBase<ManagerLayer> {
 public:
  [[nodiscard]] std::string _typeTargetManager() const override { return "AdNetworksManager"; }
};
// An initialiser link whose next link is not in the scene.
class ProbeLink : public AdNetworkSelectorInitializerBase<ProbeLink> {
 public:
  [[nodiscard]] std::string _typeTargetManager() const override { return "SelectorMissingLink"; }

 protected:
  void Awake() override {
    // The singleton step comes first, then the link looks for its target. The expansion layers
    // above need no Awake of their own, as their base does both.
    SingletonMono<ProbeLink>::Awake();
    _CheckManagerToUse();
  }
};

// These objects register the names during static initialisation, before a test runs. Without them
// the lookup by class name would not find the probes.
const TypeRegistration<RecordingManager, Behaviour> recordingRegistration{"SelectorRecordingManager"};
const TypeRegistration<ProbeLayer> probeLayerRegistration{"SelectorProbeLayer"};
const TypeRegistration<ManagerLayer> managerLayerRegistration{"SelectorManagerLayer"};
const TypeRegistration<ProbeLink> probeLinkRegistration{"SelectorProbeLink"};

// Makes a component the way the scene does: fields set before it wakes.
template <typename C, typename F>
C* MakeInScene(const std::string& name, F&& configure) {
  GameObject* object = GameObject::Create(name);
  // An inactive object delays the wake step until configure has run. Fields such as
  // isMainAdsController and managerToUse are read on waking, so setting them later would be too
  // late for that step. The object owns the component, and the returned pointer is only borrowed.
  object->SetActive(false);
  C* made = object->AddComponent<C>();
  configure(*made);
  object->SetActive(true);
  return made;
}

// Counts lines that match in full, so repeated log entries can be told from a single one.
long CountLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

class AdNetworkSelectorTest : public ManagerFixture {};

TEST_F(AdNetworkSelectorTest, MainLayerIsCurrentFindsItsTargetByClassNameAndForwardsEveryCallUnchanged) {
  MakeManager();
  // The target is already in the scene when the layer wakes and searches for it.
  auto* target = MakeInScene<RecordingManager>("NextManager", [](RecordingManager&) {});
  auto* layer = MakeInScene<ProbeLayer>("ProbeLayer", [](ProbeLayer& l) {
    l.isMainAdsController = true;
    // Switched off on purpose, so that finding it enabled later proves the wake step turned it on.
    l.SetEnabled(false);
  });
  // An ads manager is in the scene too, so the main flag is what makes the layer current.
  ASSERT_EQ(AdNetworksManager::Current(), layer);
  EXPECT_TRUE(layer->enabled()) << "the wake step enables the registered layer";
  EXPECT_EQ(layer->managerToUse.Get(), target->Component::gameObject());
  ASSERT_EQ(layer->ad(), target);

  // The calls go through the interface of the current manager, the way the game makes them.
  IAdnetworksManager* current = AdNetworksManager::Current();
  int closed = 0;
  int watched = 0;
  int errors = 0;
  current->HideBanner();
  current->ShowBanner("top", "menu", true);
  current->ShowInterstitial("level");
  current->ShowInterstitial([&] { ++closed; }, "pause");
  // The callback adds 1 only when it receives true, so the counter checks the argument as well as
  // the call.
  current->ShowRewardedVideo([&](bool earned) { watched += earned ? 1 : 0; }, "cont", false, "over", [&] { ++errors; });
  EXPECT_TRUE(current->IsInterstitialLoaded("a"));
  EXPECT_TRUE(current->IsRewardedVideoReady("b"));
  EXPECT_TRUE(current->RewardedVideoLoaded("c"));
  EXPECT_EQ(current->GetBanner("d"), &target->banner);
  EXPECT_EQ(current->GetInterstitial("e"), &target->interstitial);
  EXPECT_EQ(current->GetRewardedVideo("f"), &target->rewarded);
  // This one call is not passed on: the layer answers with its own object, and so it leaves no
  // entry in the target's list.
  EXPECT_EQ(current->gameObject(), layer->Component::gameObject());

  const std::vector<std::string> expected{"HideBanner",
                                          "ShowBanner top menu 1",
                                          "ShowInterstitial level",
                                          "ShowInterstitial+closed pause",
                                          "ShowRewardedVideo cont 0 over",
                                          "IsInterstitialLoaded a",
                                          "IsRewardedVideoReady b",
                                          "RewardedVideoLoaded c",
                                          "GetBanner d",
                                          "GetInterstitial e",
                                          "GetRewardedVideo f"};
  // Comparing the whole list checks the order and the arguments, and that no call is forwarded
  // twice.
  EXPECT_EQ(target->calls, expected);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(watched, 1);
  EXPECT_EQ(errors, 1) << "the callbacks travel with the request";
}

TEST_F(AdNetworkSelectorTest, ALayerNotMarkedMainLeavesTheManagerCurrentAndReachesItWhenNamed) {
  AdNetworksManager* manager = MakeManager();
  // No field is set, so the main flag keeps its default and the layer does not take over.
  auto* layer = MakeInScene<ManagerLayer>("ManagerLayer", [](ManagerLayer&) {});
  EXPECT_EQ(AdNetworksManager::Current(), manager);
  EXPECT_EQ(layer->managerToUse.Get(), manager->gameObject());
  EXPECT_EQ(layer->ad(), manager);
}

TEST_F(AdNetworkSelectorTest, AMissingTargetFallsBackToTheAdsManagerSingleton) {
  AdNetworksManager* manager = MakeManager();
  auto* link = MakeInScene<ProbeLink>("ProbeLink", [](ProbeLink&) {});
  EXPECT_FALSE(link->managerToUse);
  // The manager implements several interfaces, and a pointer to each base can differ in address.
  // The cast picks the one that ad() returns.
  EXPECT_EQ(link->ad(), static_cast<IAdnetworksInitializer*>(manager));
  auto* layer = MakeInScene<ProbeLayer>("ProbeLayer", [](ProbeLayer&) {});
  EXPECT_FALSE(layer->managerToUse) << "no recording manager in this scene";
  EXPECT_EQ(layer->ad(), static_cast<IAdnetworksManager*>(manager));
  // An absent target is a normal case and stays silent; the error line is kept for a target that
  // is set but does not fit.
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("YOU ASSIGNED WRONG"), std::string::npos) << line;
}

TEST_F(AdNetworkSelectorTest, ATargetWithoutTheContractLogsOnEveryUseAndFallsBackToTheSingleton) {
  AdNetworksManager* manager = MakeManager();
  // A bare object with no manager component: the reference is valid, but the search for the
  // interface on it fails.
  GameObject* wrong = GameObject::Create("NotAManager");
  auto* layer = MakeInScene<ProbeLayer>("ProbeLayer", [&](ProbeLayer& l) { l.managerToUse = wrong; });
  auto* link = MakeInScene<ProbeLink>("ProbeLink", [&](ProbeLink& l) { l.managerToUse = wrong; });
  EXPECT_EQ(layer->managerToUse.Get(), wrong) << "a scene setting is kept, not looked up";

  struct Case {
    // Returning const void* lets both interface types share one table. Each side is cast to the
    // same interface first, because a void pointer keeps the address it was given and adjusts
    // nothing.
    std::function<const void*()> use;
    const void* expected;
    std::string line;
  };
  const std::vector<Case> cases{
      {[&] { return static_cast<const void*>(layer->ad()); }, static_cast<IAdnetworksManager*>(manager),
       "### YOU ASSIGNED WRONG IAdnetworksManager to ProbeLayer !!!"},
      {[&] { return static_cast<const void*>(link->ad()); }, static_cast<IAdnetworksInitializer*>(manager),
       "### YOU ASSIGNED WRONG IAdnetworksInitializer to ProbeLink !!!"},
  };
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(c.use(), c.expected);
    // The second use has to log again: a failed search is not remembered, so two uses give two
    // lines.
    EXPECT_EQ(c.use(), c.expected);
    EXPECT_EQ(CountLine(LogLines(), c.line), 2) << c.line;
  }
  // The same layer as the main controller: the game's request still reaches the ads manager.
  ClearLog();
  layer->ShowInterstitial("x");
  // Exactly one line, so a forwarded request resolves its target once.
  EXPECT_EQ(CountLine(LogLines(), "### YOU ASSIGNED WRONG IAdnetworksManager to ProbeLayer !!!"), 1);
}

TEST_F(AdNetworkSelectorTest, TheCachedTargetIsKeptUntilItIsDestroyedThenTheSingletonAnswers) {
  AdNetworksManager* manager = MakeManager();
  auto* first = MakeInScene<RecordingManager>("NextManager", [](RecordingManager&) {});
  auto* layer = MakeInScene<ProbeLayer>("ProbeLayer", [](ProbeLayer&) {});
  // This first use fills the cache that the rest of the test relies on.
  ASSERT_EQ(layer->ad(), first);
  // A second manager component on the target object does not replace the cached one.
  auto* second = first->Component::gameObject()->AddComponent<RecordingManager>();
  EXPECT_EQ(layer->ad(), first);
  (void)second;
  Object::Destroy(first->Component::gameObject());
  // Destroy takes effect with the frame, so one has to pass before the target is gone. From here
  // on first must not be used.
  StepFrames(1);
  EXPECT_EQ(layer->ad(), static_cast<IAdnetworksManager*>(manager)) << "never a dangling pointer";
}

// The layer implements the manager interface itself, so a plain search on its own object would
// find the layer, and every request would forward to itself without end. It is passed over, logged
// as a wrong assignment, and the singleton answers.
TEST_F(AdNetworkSelectorTest, ALayerAimedAtItsOwnObjectSkipsItself) {
  AdNetworksManager* manager = MakeManager();
  GameObject* own = nullptr;
  auto* layer = MakeInScene<ManagerLayer>("SelfLayer", [&](ManagerLayer& l) { own = l.Component::gameObject(); });
  // Set after waking, so it replaces the target found by name, and before the first ad() call in
  // this test.
  layer->managerToUse = own;
  EXPECT_EQ(layer->ad(), static_cast<IAdnetworksManager*>(manager));
  EXPECT_TRUE(LogContains("### YOU ASSIGNED WRONG IAdnetworksManager to SelfLayer !!!"));
}

}  // namespace
}  // namespace sixths::testing
