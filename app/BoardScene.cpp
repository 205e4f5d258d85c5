#include "app/BoardScene.h"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "game/AppearAnimation.h"
#include "game/BannerRoom.h"
#include "game/ExplosionEffect.h"
#include "game/GameArt.h"
#include "game/GameConfig.h"
#include "game/MainController.h"
#include "game/Ring.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sixths {

namespace {

// Drawing order of the scene's layers.
constexpr int ORDER_SLOT = 1;
constexpr int ORDER_PIECE = 2;
constexpr int ORDER_TEXT = 5;

// Slot 0 sits at the top of the ring and the ring runs clockwise from there.
constexpr float FIRST_SLOT_DEGREES = 90.f;
constexpr float SLOT_STEP_DEGREES = -60.f;
// Explosion markers and plus-one points sit this far out from a slot's centre, as a share of its radius.
constexpr float MARKER_RADIUS = 0.62f;
// The coming piece is drawn at this share of a slot's size (before its 0.8 scale).
constexpr float COMING_PIECE_SHARE = 0.7f;
// World sizes as shares of a slot's radius, so that the board can be laid out at any scale: the
// heights of the plus-one markers, of a clearing's count and of the coming piece's label, and the
// size of a clearing effect.
constexpr float PLUS_ONE_HEIGHT = 0.33f;
constexpr float COUNT_HEIGHT = 0.74f;
constexpr float NEXT_LABEL_HEIGHT = 0.26f;
constexpr float EXPLOSION_SIZE = 0.81f;
// The label's centre sits this far below the coming piece's centre: past the piece's own radius
// (COMING_PIECE_SHARE × NEXT_PIECE_SCALE), a small gap and half the label.
constexpr float NEXT_LABEL_BELOW = COMING_PIECE_SHARE * MainController::NEXT_PIECE_SCALE + 1.3f * NEXT_LABEL_HEIGHT;
constexpr const char* NEXT_LABEL = "Next";
// A tapped slot swells by this much and back.
constexpr float SLOT_PUNCH_SCALE = 0.06f;
constexpr float SLOT_PUNCH_SECONDS = 0.2f;
constexpr int MARKER_FONT_SIZE = 45;

Vector3 OnCircle(float radius, float degrees) {
  const float radians = degrees * std::numbers::pi_v<float> / 180.f;
  return {radius * std::cos(radians), radius * std::sin(radians)};
}

// Position p of a slot, counter-clockwise from the top as pieces turn.
Vector3 PositionPoint(float radius, int position) {
  return OnCircle(radius, FIRST_SLOT_DEGREES + static_cast<float>(position) * Slice::DEGREES_PER_SIXTH);
}

SpriteRenderer* AddSprite(GameObject* object, const Sprite& sprite, Vector2 size, int order) {
  auto* renderer = object->AddComponent<SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = size;
  renderer->sortingOrder = order;
  return renderer;
}

// A world text `height` units tall at its font size.
TextMesh* AddText(GameObject* object, std::string text, int fontSize, float height, int order,
                  Color color = GameArt::TEXT.ToColor()) {
  auto* mesh = object->AddComponent<TextMesh>();
  mesh->text = std::move(text);
  mesh->fontSize = fontSize;
  mesh->characterSize = height / static_cast<float>(fontSize);
  mesh->sortingOrder = order;
  mesh->color = color;
  return mesh;
}

void AddAppear(GameObject* object, float seconds) {
  auto* appear = object->AddComponent<AppearAnimation>();
  appear->duration = seconds;
}

// A piece template: one child per sixth carrying the look, each turned to its place for angle 0
// (ApplyAngle turns them again for a placed piece). A placed piece's sixth has its upright picture
// as first child, at the sixth's middle, which is also where its plus-one appears; the coming piece
// turns as a whole by its angle and needs neither.
Slice* MakePiece(SliceType type, const std::string& name, float diameter, GameObject* plusOne, const BoardRecord& board) {
  GameObject* object = GameObject::CreateTemplate(name);
  auto* slice = object->AddComponent<Slice>();
  slice->type = type;
  slice->addScorePrefab = plusOne;
  for (int i = 0; i < SliceSize(type); ++i) {
    GameObject* sixth = GameObject::Create(fmt::format("Sixth{}", i), object->transform());
    sixth->transform()->SetLocalRotation(static_cast<float>(i) * Slice::DEGREES_PER_SIXTH);
    AddSprite(sixth, GameArt::SliceLook(0), {diameter, diameter}, ORDER_PIECE);
    if (plusOne == nullptr) continue;
    GameObject* picture = GameObject::Create("Picture", sixth->transform());
    picture->transform()->SetLocalPosition(PositionPoint(diameter * 0.5f * MARKER_RADIUS, 0));
    slice->addScoreTrs.emplace_back(picture->transform());
  }
  if (plusOne != nullptr) AddAppear(object, board.appearSeconds);
  return slice;
}


}  // namespace

MainController& BoardScene::Build(const Settings& settings) {
  const BoardRecord& board = settings.scene.board;
  const float slotDiameter = 2.f * board.slotRadius;

  auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
  camera->orthographicSize = board.cameraSize;
  camera->backgroundColor = GameArt::BACKGROUND_TOP.ToColor();
  camera->backgroundBottom = GameArt::BACKGROUND_BOTTOM.ToColor();
  auto* room = camera->gameObject()->AddComponent<BannerRoom>();
  room->view = camera;

  settings.scene.gameConfig.ApplyTo(*GameObject::Create("GameConfig")->AddComponent<GameConfig>());

  // Templates: the plus-one marker, the clearing count, the explosion and the pieces.
  GameObject* plusOne = GameObject::CreateTemplate("PlusOne");
  AddText(plusOne, "+1", MARKER_FONT_SIZE, PLUS_ONE_HEIGHT * board.slotRadius, ORDER_TEXT, GameArt::GOLD.ToColor());
  AddAppear(plusOne, board.appearSeconds);
  GameObject* slotCount = GameObject::CreateTemplate("SlotCount");
  AddText(slotCount, "", Slot::ADD_SCORE_FONT_SIZE, COUNT_HEIGHT * board.slotRadius, ORDER_TEXT, GameArt::GOLD.ToColor());
  AddAppear(slotCount, board.appearSeconds);
  GameObject* explosion = GameObject::CreateTemplate("SliceExplosion");
  explosion->AddComponent<ExplosionEffect>()->size = EXPLOSION_SIZE * board.slotRadius;

  auto* controller = GameObject::Create("MainController")->AddComponent<MainController>();
  controller->developerKeys = settings.application.developerKeys;
  controller->sliceExplosion = explosion;
  for (int kind = 0; kind < SLICE_TYPE_COUNT; ++kind) {
    const auto type = static_cast<SliceType>(kind);
    const auto index = static_cast<std::size_t>(kind);
    controller->slicePrefabs[index] = MakePiece(type, fmt::format("Slice{}", kind + 1), slotDiameter * GameArt::SLICE_IN_SLOT, plusOne, board);
    controller->comingSlicePrefabs[index] =
        MakePiece(type, fmt::format("ComingSlice{}", kind + 1), slotDiameter * COMING_PIECE_SHARE, nullptr, board);
  }
  for (int i = 0; i < GameArt::SliceLookCount(); ++i) controller->sliceCollection.push_back(GameArt::SliceLook(i));

  const Vector3 center{0.f, board.centerY};
  GameObject* centerObject = GameObject::Create("Center");
  centerObject->transform()->SetPosition(center);
  controller->centerTr = centerObject->transform();
  GameObject* comingUp = GameObject::Create("ComingUp");
  comingUp->transform()->SetPosition({0.f, board.comingUpY});
  controller->comingUpTr = comingUp->transform();
  // The label stays while the coming pieces come and go, under the ring's centre line.
  GameObject* nextLabel = GameObject::Create("NextLabel");
  nextLabel->transform()->SetPosition({0.f, board.comingUpY - NEXT_LABEL_BELOW * board.slotRadius});
  AddText(nextLabel, NEXT_LABEL, MARKER_FONT_SIZE, NEXT_LABEL_HEIGHT * board.slotRadius, ORDER_TEXT, GameArt::TEXT_MUTED.ToColor());

  for (int i = 0; i < Ring::SIZE; ++i) {
    GameObject* object = GameObject::Create(fmt::format("Slot{}", i));
    object->transform()->SetPosition(center + OnCircle(board.ringRadius, FIRST_SLOT_DEGREES + SLOT_STEP_DEGREES * static_cast<float>(i)));
    object->AddComponent<CircleCollider2D>()->radius = board.slotRadius;
    GameObject* image = GameObject::Create("Image", object->transform());
    AddSprite(image, GameArt::SlotFace(), {slotDiameter, slotDiameter}, ORDER_SLOT);
    for (int p = 0; p < SLOT_POSITIONS; ++p) {
      GameObject* marker = GameObject::Create(fmt::format("Marker{}", p), image->transform());
      marker->transform()->SetLocalPosition(PositionPoint(board.slotRadius * MARKER_RADIUS, p));
    }
    object->AddComponent<Animator>()->SetClip(Slot::CLICK_TRIGGER, Animator::Punch(SLOT_PUNCH_SCALE, SLOT_PUNCH_SECONDS));
    auto* slot = object->AddComponent<Slot>();
    slot->addScorePrefab = slotCount;
    controller->slots[static_cast<std::size_t>(i)] = slot;
  }

  controller->progressColor = GameArt::ACCENT.ToColor();
  return *controller;
}

}  // namespace sixths
