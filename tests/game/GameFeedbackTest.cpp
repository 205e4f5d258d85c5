/*
 * Drives the game's sound, vibration and hint screen through controller calls and button handlers,
 * and checks the result on recorders instead of real devices. An audio backend that lists played
 * clip names and haptics that count impacts are installed after the base set-up and removed before
 * the base tear-down. Tests call Start to build the scene with a wired feedback component, act on
 * it, then compare clip names, impact counts, icon sprites and stored preferences.
 */
#include "game/GameFeedback.h"

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/Prefs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/AudioOutput.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/SoundSynth.h"
#include "platform/sdk/DesktopHaptics.h"
#include "platform/sdk/Haptics.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths {
namespace {

class GameFeedbackTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    AudioOutput::Install(audio_);
    IHaptics::Install(haptics_);
  }
  void TearDown() override {
    // The hint source is static and outlives the component, so it is cleared here; otherwise one
    // test's answer would carry over to the next.
    GameFeedback::SetHintAllowedSource(nullptr);
    IHaptics::Install(nullptr);
    AudioOutput::Install(nullptr);
    GameFixture::TearDown();
  }
  // The scene with a feedback component: switch icons on two screens and a fading hint screen.
  void Start() {
    BuildScene();
    GameObject* object = GameObject::Create("GameFeedback");
    // The object stays inactive until its references are filled, so code that runs on activation
    // finds the icons, clips and hint screen in place.
    object->SetActive(false);
    feedback_ = object->AddComponent<GameFeedback>();
    feedback_->audioSource = object->AddComponent<AudioSource>();
    feedback_->buttonClip = SoundSynth::Make(SoundEffect::Button);
    feedback_->addToSlotClip = SoundSynth::Make(SoundEffect::AddToSlot);
    feedback_->explosionClip = SoundSynth::Make(SoundEffect::Explosion);
    for (Ref<Image>* icon : {&feedback_->soundIcon, &feedback_->soundIconHome, &feedback_->vibrateIcon, &feedback_->vibrateIconHome}) {
      *icon = GameObject::Create("Icon")->AddComponent<Image>();
    }
    // Distinct names let the tests tell from an icon's sprite which state it shows.
    feedback_->soundOn.name = "sound on";
    feedback_->soundOff.name = "sound off";
    feedback_->vibrateOn.name = "vibrate on";
    feedback_->vibrateOff.name = "vibrate off";
    GameObject* hint = GameObject::Create("Hint");
    hint->AddComponent<CanvasGroup>();
    hint->SetActive(false);
    feedback_->hintScreenObj = hint;
    object->SetActive(true);
    // The controller starts only in a frame after the scene is built, so time has to pass before a
    // test uses the board.
    StepSeconds(0.5);
  }
  std::shared_ptr<NullAudioBackend> audio_ = std::make_shared<NullAudioBackend>();
  std::shared_ptr<DesktopHaptics> haptics_ = std::make_shared<DesktopHaptics>([] { return 0.0; }, HapticsMode::Log);
  Ref<GameFeedback> feedback_;
};

TEST_F(GameFeedbackTest, HintShowsOnceAndOnlyWhenTheRemoteValueAllows) {
  struct Row {
    const char* name;
    bool allowed;
    bool alreadyShown;
    bool shows;
  };
  const Row rows[] = {
      {"allowed, first time", true, false, true},
      {"allowed, already shown", true, true, false},
      {"not allowed: no screen and no stored flag", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a new engine, because an earlier row leaves its scene and preferences behind.
    // The recorders are installed again after the reset.
    Engine::Reset();
    AudioOutput::Install(audio_);
    IHaptics::Install(haptics_);
    PlayerPrefs::DeleteAll();
    Prefs::SetHintShowed(row.alreadyShown);
    // The flag is captured by value, so the stored function does not depend on the loop's row.
    GameFeedback::SetHintAllowedSource([allowed = row.allowed] { return allowed; });
    Start();
    controller().ShowHitsScreen();
    StepSeconds(0.4);
    EXPECT_EQ(feedback_->hintScreenObj->activeSelf(), row.shows);
    // A refused hint must not use up its one showing: in the third row false || false keeps the
    // flag unset.
    EXPECT_EQ(Prefs::IsHintShowed(), row.alreadyShown || row.shows);
    if (row.shows) {
      EXPECT_FLOAT_EQ(feedback_->hintScreenObj->GetComponent<CanvasGroup>()->alpha(), 1.f);
      // Dropping what was played so far makes the list below hold just the closing click.
      audio_->ClearPlayed();
      feedback_->CloseHintScreen();
      StepSeconds(0.4);
      EXPECT_FALSE(feedback_->hintScreenObj->activeSelf());
      EXPECT_EQ(audio_->Played(), std::vector<std::string>{"button"});
    }
  }
}

TEST_F(GameFeedbackTest, WithoutRemoteConfigurationTheHintWaitsForALaterClearing) {
  Start();
  controller().ShowHitsScreen();  // no remote configuration in this scene: reads as false
  EXPECT_FALSE(feedback_->hintScreenObj->activeSelf());
  EXPECT_FALSE(Prefs::IsHintShowed());
  // The source is asked again at the next call, so a value that arrives late works without
  // rebuilding the scene.
  GameFeedback::SetHintAllowedSource([] { return true; });  // the value arrived
  controller().ShowHitsScreen();
  EXPECT_TRUE(feedback_->hintScreenObj->activeSelf());
}

TEST_F(GameFeedbackTest, SwitchesStoreShowAndGateTheirFeedback) {
  Start();
  EXPECT_EQ(feedback_->soundIcon->sprite.name, "sound on");
  EXPECT_EQ(feedback_->vibrateIconHome->sprite.name, "vibrate on");

  // The click follows the new state, not the old one: switching off is silent and switching on
  // clicks once.
  feedback_->OnToggleSound();  // off: silent
  EXPECT_TRUE(audio_->Played().empty());
  EXPECT_FALSE(Prefs::IsSoundEnabled());
  EXPECT_EQ(feedback_->soundIcon->sprite.name, "sound off");
  EXPECT_EQ(feedback_->soundIconHome->sprite.name, "sound off");
  controller().PlayExplosion();
  EXPECT_TRUE(audio_->Played().empty());
  feedback_->OnToggleSound();  // on again: one click
  EXPECT_EQ(audio_->Played(), std::vector<std::string>{"button"});

  feedback_->OnToggleVibrate();
  EXPECT_EQ(feedback_->vibrateIcon->sprite.name, "vibrate off");
  controller().LightVibration();
  controller().HeavyVibration();
  EXPECT_EQ(haptics_->ImpactCount(), 0);
  controller().PlayAddToSlot();  // sounds unaffected by vibration
  EXPECT_EQ(audio_->Played().back(), "add_to_slot");
  feedback_->OnToggleVibrate();
  // A count of one here also shows that the two requests made while vibration was off were not
  // kept for later.
  controller().HeavyVibration();
  EXPECT_EQ(haptics_->ImpactCount(), 1);
}

TEST_F(GameFeedbackTest, PlacementsSoundAndShakeByWhatTheyDid) {
  // With the flag already stored, the hint screen cannot open during the placements below.
  PlayerPrefs::SetInt(Prefs::HINT_SHOWED_KEY, 1);
  Start();
  Deal({SliceType::Slice1, 0});
  Place(2);
  EXPECT_EQ(audio_->Played(), std::vector<std::string>{"add_to_slot"});
  EXPECT_EQ(haptics_->ImpactCount(), 1);
  // Slice3 at 0 covers positions 0 to 2 and Slice2 at 3 covers 3 and 4, so only position 5 is open
  // for the dealt Slice1.
  Lay(4, {{SliceType::Slice3, 0}, {SliceType::Slice2, 3}});
  Deal({SliceType::Slice1, 5});
  audio_->ClearPlayed();
  Place(4);  // fills slot 4: it clears
  // A placement that clears plays the explosion in place of the add sound. The impact count was
  // not reset, so two means one more impact.
  EXPECT_EQ(audio_->Played(), std::vector<std::string>{"explosion"});
  EXPECT_EQ(haptics_->ImpactCount(), 2);
}

}  // namespace
}  // namespace sixths
