/*
 * Builds a small playable board in code and gives tests short ways to act on it. BuildScene
 * creates the templates, controller, slots and overlays, and StartGame also steps time until the
 * board is laid out. Deal and Lay then write turns and pieces directly, while Place goes through a
 * slot's tap handler and waits for the landing. The preferences store is replaced on both sides of
 * a test, so stored values do not pass between tests.
 */
#include "tests/game/GameFixture.h"

#include <fmt/format.h>

#include "game/GameConfig.h"
#include "game/Slice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Input.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths::testing {

namespace {

// Creates one child per sixth the piece covers, each with its own score point: a Slice3 gets
// Sixth0 to Sixth2 and three entries in addScoreTrs. plusOne may be null, as it is for the coming
// pieces.
Slice* MakePieceTemplate(SliceType type, const std::string& name, GameObject* plusOne) {
  GameObject* object = GameObject::CreateTemplate(name);
  Slice* slice = object->AddComponent<Slice>();
  slice->type = type;
  slice->addScorePrefab = plusOne;
  for (int i = 0; i < SliceSize(type); ++i) {
    GameObject* sixth = GameObject::Create(fmt::format("Sixth{}", i), object->transform());
    GameObject::Create("Picture", sixth->transform());
    GameObject* point = GameObject::Create("ScorePoint", sixth->transform());
    point->transform()->SetLocalPosition({0.f, 1.f});
    slice->addScoreTrs.emplace_back(point->transform());
  }
  return slice;
}

// Overlays start inactive and carry a CanvasGroup, whose alpha the screen tests read while a
// screen fades.
GameObject* MakeOverlay(const std::string& name) {
  GameObject* screen = GameObject::Create(name);
  GameObject::Create(MainController::POP_TEXT_CHILD, screen->transform());
  screen->AddComponent<CanvasGroup>();
  screen->SetActive(false);
  return screen;
}

}  // namespace

void GameFixture::SetUp() {
  EngineFixture::SetUp();
  PlayerPrefs::UseStore(nullptr);
  // Keys pressed in an earlier test of the same process (the engine's reset keeps input state).
  Input::Reset();
}

void GameFixture::TearDown() {
  EngineFixture::TearDown();
  PlayerPrefs::UseStore(nullptr);
}

void GameFixture::BuildScene() {
  // MainController::instance can be used as soon as this returns, before the first frame, so a
  // test can subscribe to events that are raised during start-up.
  SceneManager::Assemble([] {
    GameObject::Create("GameConfig")->AddComponent<GameConfig>();
    GameObject* plusOne = GameObject::CreateTemplate("PlusOne");
    GameObject* count = GameObject::CreateTemplate("SlotCount");
    count->AddComponent<TextMesh>();
    GameObject* explosion = GameObject::CreateTemplate("Explosion");

    auto* controller = GameObject::Create("MainController")->AddComponent<MainController>();
    controller->centerTr = GameObject::Create("Center")->transform();
    GameObject* comingUp = GameObject::Create("ComingUp");
    comingUp->transform()->SetPosition({0.f, -4.f});
    controller->comingUpTr = comingUp->transform();
    controller->sliceExplosion = explosion;
    // Both prefab arrays are indexed by the enum value, while the object names count from one:
    // kind 0 is Slice1 and ComingSlice1.
    for (int kind = 0; kind < SLICE_TYPE_COUNT; ++kind) {
      const auto type = static_cast<SliceType>(kind);
      controller->slicePrefabs[static_cast<std::size_t>(kind)] =
          MakePieceTemplate(type, fmt::format("Slice{}", kind + 1), plusOne);
      controller->comingSlicePrefabs[static_cast<std::size_t>(kind)] =
          MakePieceTemplate(type, fmt::format("ComingSlice{}", kind + 1), nullptr);
    }
    for (int i = 0; i < 6; ++i) {
      GameObject* object = GameObject::Create(fmt::format("Slot{}", i));
      // Slots stand three units apart in a row, so slot 4 is at x = 12.
      object->transform()->SetPosition({static_cast<float>(i) * 3.f, 5.f});
      GameObject* image = GameObject::Create("Image", object->transform());
      for (int p = 0; p < SLOT_POSITIONS; ++p) GameObject::Create(fmt::format("Marker{}", p), image->transform());
      object->AddComponent<Animator>();
      Slot* slot = object->AddComponent<Slot>();
      slot->addScorePrefab = count;
      controller->slots[static_cast<std::size_t>(i)] = slot;
    }
    controller->levelCompleteObj = MakeOverlay("LevelComplete");
    controller->outofMoveObj = MakeOverlay("OutOfMove");
    controller->pauseScreenObj = MakeOverlay("Pause");
    controller->homeScreenObj = MakeOverlay("Home");
    // Home is the one overlay that starts visible; MakeOverlay left it inactive like the others.
    controller->homeScreenObj->SetActive(true);
  });
}

void GameFixture::StartGame() {
  BuildScene();
  // The extra thirtieth of a second carries the clock past the delay instead of stopping right on
  // it.
  StepSeconds(MainController::LAYOUT_DELAY + 1.0 / 30.0);
}

void GameFixture::Deal(Turn current, Turn next) {
  MainController& mc = controller();
  // Either piece may be absent, for example before the first deal. Existing ones are destroyed
  // before ShowTurn puts up the new pair. The turns are written to the controller without asking
  // the generator.
  if (mc.currentSlice) Object::Destroy(mc.currentSlice->gameObject());
  if (mc.nextSlice) Object::Destroy(mc.nextSlice->gameObject());
  mc.currentTurn = current;
  mc.nextTurn = next;
  mc.ShowTurn();
}

void GameFixture::Lay(int i, const std::vector<SliceData>& pieces) { slot(i).SetData(pieces); }

// Uses the same handler as a player's tap, then waits for the landing, so the score and the next
// turn are up to date on return.
void GameFixture::Place(int i) {
  slot(i).OnTap();
  StepSeconds(AFTER_FLIGHT);
}

std::vector<std::string> GameFixture::TextsNamed(const std::string& name) {
  std::vector<std::string> texts;
  for (const auto& object : World::Objects()) {
    // Templates and objects already marked for destruction are skipped, so leftovers awaiting
    // removal are not counted. Matching objects without a TextMesh add no entry, so the list can
    // be shorter than CountNamed reports.
    if (!object || object->isTemplate() || object->IsBeingDestroyed() || object->name() != name) continue;
    if (const auto* text = object->GetComponent<TextMesh>()) texts.push_back(text->text);
  }
  return texts;
}

int GameFixture::CountNamed(const std::string& name) {
  int count = 0;
  for (const auto& object : World::Objects()) {
    if (object && !object->isTemplate() && !object->IsBeingDestroyed() && object->name() == name) ++count;
  }
  return count;
}

}  // namespace sixths::testing
