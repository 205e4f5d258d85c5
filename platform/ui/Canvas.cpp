#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

namespace {
const TypeRegistration<Canvas, Behaviour> registration{"Canvas"};

RectTransform* EnsureRect(GameObject& object) {
  if (auto* rect = dynamic_cast<RectTransform*>(object.transform())) return rect;
  return object.AddComponent<RectTransform>();
}
}  // namespace

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Canvas::Awake() {
  EnsureRect(*gameObject());
  Refresh();
}

bool Canvas::NeedsLayout() const {
  // Asked every frame and between frames; the answer can only change with the screen or a scaler.
  if (currentAtScreen_ == Screen::sizeRevision() && currentAtScalers_ == CanvasScaler::revision()) return false;
  const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const auto* scaler = gameObject()->GetComponent<CanvasScaler>();
  const float scale = scaler != nullptr && scaler->enabled() ? scaler->ComputeScale(screen) : 1.f;
  const bool needed = screen != laidOutFor_ || scale != laidOutScale_;
  if (!needed) {
    currentAtScreen_ = Screen::sizeRevision();
    currentAtScalers_ = CanvasScaler::revision();
  }
  return needed;
}

void Canvas::Update() {
  if (NeedsLayout()) Refresh();
}

FrameDue Canvas::UpdateDue() const { return NeedsLayout() ? FrameDue::Now() : FrameDue::Never(); }

void Canvas::Refresh() {
  if (gameObject() == nullptr) return;
  RectTransform* rect = EnsureRect(*gameObject());
  if (rect == nullptr) return;
  const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const auto* scaler = GetComponent<CanvasScaler>();
  scaleFactor_ = scaler != nullptr && scaler->enabled() ? scaler->ComputeScale(screen) : 1.f;
  if (!(scaleFactor_ > 0.f)) scaleFactor_ = 1.f;
  laidOutFor_ = screen;
  laidOutScale_ = scaleFactor_;
  currentAtScreen_ = ~std::uint64_t{0};
  const Vector2 size = screen / scaleFactor_;
  rect->SetAnchorMin(Vector2::zero());
  rect->SetAnchorMax(Vector2::zero());
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(size / 2.f);
  rect->SetLocalRotation(0.f);
  rect->SetLocalScale(Vector3::one());
}

}  // namespace sixths
