#include "app/GameScene.h"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "game/AppearAnimation.h"
#include "kit/analytics/FirebaseCrashlytics.h"
#include "kit/analytics/FirebaseInitializer.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/consent/GAIDGetter.h"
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
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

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

TextMesh* AddText(GameObject* object, std::string text, int fontSize, int order, Color color = GameArt::TEXT.ToColor()) {
  auto* mesh = object->AddComponent<TextMesh>();
  mesh->text = std::move(text);
  mesh->fontSize = fontSize;
  mesh->sortingOrder = order;
  mesh->color = color;
  return mesh;
}

void AddAppear(GameObject* object, float seconds) {
  auto* appear = object->AddComponent<AppearAnimation>();
  appear->duration = seconds;
}

// A piece template: one child per sixth carrying the look (turned to its position by ApplyAngle).
// A placed piece's sixth has its upright picture as first child, at the sixth's middle, which is
// also where its plus-one appears; the coming piece turns as a whole and needs neither.
Slice* MakePiece(SliceType type, const std::string& name, float diameter, GameObject* plusOne, const BoardRecord& board) {
  GameObject* object = GameObject::CreateTemplate(name);
  auto* slice = object->AddComponent<Slice>();
  slice->type = type;
  slice->addScorePrefab = plusOne;
  for (int i = 0; i < SliceSize(type); ++i) {
    GameObject* sixth = GameObject::Create(fmt::format("Sixth{}", i), object->transform());
    AddSprite(sixth, GameArt::SliceLook(0), {diameter, diameter}, ORDER_PIECE);
    if (plusOne == nullptr) continue;
    GameObject* picture = GameObject::Create("Picture", sixth->transform());
    picture->transform()->SetLocalPosition(PositionPoint(diameter * 0.5f * MARKER_RADIUS, 0));
    slice->addScoreTrs.emplace_back(picture->transform());
  }
  if (plusOne != nullptr) AddAppear(object, board.appearSeconds);
  return slice;
}



// --- the interface: one canvas over the board, in canvas units of a 1080 × 2340 reference screen.

constexpr Vector2 REFERENCE_RESOLUTION{1080.f, 2340.f};
constexpr float MATCH_WIDTH_OR_HEIGHT = 0.5f;
constexpr Vector2 TOP_CENTER{0.5f, 1.f};
constexpr float LEVEL_ROW_Y = -150.f;
constexpr float LEVEL_CIRCLE_X = 380.f;
constexpr float LEVEL_CIRCLE_SIZE = 120.f;
constexpr Vector2 PROGRESS_SIZE{560.f, 28.f};
constexpr float SCORE_Y = -330.f;
constexpr int SCORE_FONT_SIZE = 110;
constexpr int LEVEL_FONT_SIZE = 56;
constexpr int TITLE_FONT_SIZE = 150;
constexpr int OVERLAY_FONT_SIZE = 96;
constexpr int BUTTON_FONT_SIZE = 56;
constexpr Vector2 ICON_BUTTON_SIZE{120.f, 120.f};
constexpr Vector2 PAUSE_BUTTON_POSITION{-110.f, -330.f};
constexpr Vector2 WIDE_BUTTON_SIZE{520.f, 140.f};
constexpr float WIDE_BUTTON_STEP = 180.f;

RectTransform* Widget(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                      Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* object = GameObject::Create(name, parent);
  auto* rect = object->AddComponent<RectTransform>();
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return rect;
}

// A widget that covers its whole parent.
RectTransform* Stretched(const std::string& name, Transform* parent) {
  RectTransform* rect = Widget(name, parent, {0.f, 0.f}, {0.f, 0.f});
  rect->SetAnchorMin({0.f, 0.f});
  rect->SetAnchorMax({1.f, 1.f});
  rect->SetSizeDelta({0.f, 0.f});
  rect->SetAnchoredPosition({0.f, 0.f});
  return rect;
}

Image* AddImage(RectTransform* rect, const Sprite& sprite, Color color = Color::white()) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->sprite = sprite;
  image->color = color;
  return image;
}

Text* AddLabel(RectTransform* rect, std::string text, int fontSize, Color color = GameArt::TEXT.ToColor()) {
  auto* label = rect->gameObject()->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->fontStyle = FontStyle::Bold;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

// A button whose click runs one of the controller's operations.
Button* AddButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position, const Sprite& face,
                  MainController& controller, void (MainController::*operation)(), Vector2 anchor = {0.5f, 0.5f}) {
  RectTransform* rect = Widget(name, parent, size, position, anchor);
  Image* image = AddImage(rect, face);
  auto* button = rect->gameObject()->AddComponent<Button>();
  button->targetGraphic = image;
  button->onClick.Subscribe(&controller, operation);
  return button;
}

Button* AddWideButton(const std::string& name, const std::string& caption, Transform* parent, float y,
                      MainController& controller, void (MainController::*operation)()) {
  Button* button = AddButton(name, parent, WIDE_BUTTON_SIZE, {0.f, y}, GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP),
                             controller, operation);
  AddLabel(Stretched("Label", button->transform()), caption, BUTTON_FONT_SIZE, GameArt::TEXT_ON_ACCENT.ToColor());
  return button;
}

// A full-screen screen with a backdrop, an opacity group and its "Text" child.
GameObject* AddScreen(const std::string& name, Transform* canvas, const std::string& text, int fontSize, float textY,
                      bool active) {
  RectTransform* rect = Stretched(name, canvas);
  AddImage(rect, GameArt::Plain(), GameArt::BACKDROP.ToColor());
  rect->gameObject()->AddComponent<CanvasGroup>();
  AddLabel(Widget(MainController::POP_TEXT_CHILD, rect, {1000.f, 200.f}, {0.f, textY}), text, fontSize);
  rect->gameObject()->SetActive(active);
  return rect->gameObject();
}

void BuildInterface(MainController& controller) {
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetReferenceResolution(REFERENCE_RESOLUTION);
  scaler->SetMatchWidthOrHeight(MATCH_WIDTH_OR_HEIGHT);
  Transform* canvas = root->transform();

  // The level row: this level's circle, the progress fill, the next level's circle.
  RectTransform* track = Widget("ProgressTrack", canvas, PROGRESS_SIZE, {0.f, LEVEL_ROW_Y}, TOP_CENTER);
  AddImage(track, GameArt::Plain(), GameArt::TRACK.ToColor());
  Image* progress = AddImage(Stretched("ProgressImage", track), GameArt::Plain());
  progress->type = Image::Type::Filled;
  progress->fillMethod = Image::FillMethod::Horizontal;
  progress->SetFillAmount(0.f);
  controller.progressImage = progress;
  for (const bool current : {true, false}) {
    RectTransform* circle = Widget(current ? "Circle1" : "Circle2", canvas, {LEVEL_CIRCLE_SIZE, LEVEL_CIRCLE_SIZE},
                                   {current ? -LEVEL_CIRCLE_X : LEVEL_CIRCLE_X, LEVEL_ROW_Y}, TOP_CENTER);
    Image* disc = AddImage(circle, GameArt::Disc(), GameArt::TRACK.ToColor());
    Text* label = AddLabel(Stretched(current ? "CurrentLevelText" : "NextLevelText", circle), "", LEVEL_FONT_SIZE);
    (current ? controller.circle1 : controller.circle2) = disc;
    (current ? controller.currentLevelText : controller.nextLevelText) = label;
  }
  controller.scoreText = AddLabel(Widget("ScoreText", canvas, {600.f, 160.f}, {0.f, SCORE_Y}, TOP_CENTER), "0", SCORE_FONT_SIZE);
  AddButton("PauseButton", canvas, ICON_BUTTON_SIZE, PAUSE_BUTTON_POSITION, GameArt::Icon(IconKind::Pause), controller,
            &MainController::OnPauseClick, {1.f, 1.f});

  controller.levelCompleteObj = AddScreen("LevelComplete", canvas, "Level complete!", OVERLAY_FONT_SIZE, 0.f, false);
  controller.outofMoveObj = AddScreen("OutOfMove", canvas, "Out of moves", OVERLAY_FONT_SIZE, 0.f, false);

  GameObject* pause = AddScreen("PauseScreen", canvas, "Paused", OVERLAY_FONT_SIZE, 2.f * WIDE_BUTTON_STEP, true);
  AddWideButton("ResumeButton", "Resume", pause->transform(), 0.f, controller, &MainController::OnPauseClose);
  AddWideButton("ReplayButton", "Replay", pause->transform(), -WIDE_BUTTON_STEP, controller, &MainController::OnReplayClick);
  AddWideButton("HomeButton", "Home", pause->transform(), -2.f * WIDE_BUTTON_STEP, controller, &MainController::OnHomeClick);
  AddWideButton("RateButton", "Rate us", pause->transform(), -3.f * WIDE_BUTTON_STEP, controller, &MainController::OnRateClick);
  pause->SetActive(false);
  controller.pauseScreenObj = pause;

  GameObject* home = AddScreen("HomeScreen", canvas, "sixths", TITLE_FONT_SIZE, 2.f * WIDE_BUTTON_STEP, true);
  AddWideButton("PlayButton", "Play", home->transform(), -WIDE_BUTTON_STEP, controller, &MainController::OnPlayHomeClick);
  controller.homeScreenObj = home;
}

}  // namespace

void GameScene::Build(const Settings& settings) {
  const BoardRecord& board = settings.scene.board;
  const float slotDiameter = 2.f * board.slotRadius;

  auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
  camera->orthographicSize = board.cameraSize;
  camera->backgroundColor = GameArt::BACKGROUND_TOP.ToColor();
  camera->backgroundBottom = GameArt::BACKGROUND_BOTTOM.ToColor();

  settings.scene.gameConfig.ApplyTo(*GameObject::Create("GameConfig")->AddComponent<GameConfig>());

  // Templates: the plus-one marker, the clearing count, the explosion and the pieces.
  GameObject* plusOne = GameObject::CreateTemplate("PlusOne");
  AddText(plusOne, "+1", MARKER_FONT_SIZE, ORDER_TEXT, GameArt::GOLD.ToColor());
  AddAppear(plusOne, board.appearSeconds);
  GameObject* slotCount = GameObject::CreateTemplate("SlotCount");
  AddText(slotCount, "", Slot::ADD_SCORE_FONT_SIZE, ORDER_TEXT, GameArt::GOLD.ToColor());
  AddAppear(slotCount, board.appearSeconds);
  GameObject* explosion = GameObject::CreateTemplate("SliceExplosion");
  explosion->AddComponent<ExplosionEffect>();

  auto* controller = GameObject::Create("MainController")->AddComponent<MainController>();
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
  BuildInterface(*controller);

  // Firebase start-up, crash reporting and the remote configuration, fetched once as Firebase is ready.
  GameObject* firebase = GameObject::Create("Firebase");
  firebase->AddComponent<FirebaseInitializer>();
  firebase->AddComponent<FirebaseCrashlytics>();
  auto* remoteConfig = GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
  remoteConfig->_isLog = settings.scene.firebaseRemoteConfig.isLog;
  for (const auto& entry : settings.scene.firebaseRemoteConfig.defaultData) {
    remoteConfig->defaultData.push_back({entry.key, entry.value});
  }

  // The advertising id is asked for as the scene wakes.
  GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>()->isLog = settings.scene.gaidGetter.isLog;
}

}  // namespace sixths
