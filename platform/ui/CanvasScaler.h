// How a canvas maps canvas units to screen pixels: a constant factor, or scaling with the screen size
// against a reference resolution, matched by width, height or a blend (matchWidthOrHeight 0 = width,
// 1 = height). Screen fitting reads and writes these settings; each change re-lays the canvas out.
#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  CanvasScaler() { ++revision_; }
  CanvasScaler(const CanvasScaler& other) : Behaviour(other), uiScaleMode_(other.uiScaleMode_), referenceResolution_(other.referenceResolution_),
        matchWidthOrHeight_(other.matchWidthOrHeight_), scaleFactor_(other.scaleFactor_) { ++revision_; }
  CanvasScaler& operator=(const CanvasScaler&) = delete;
  ~CanvasScaler() override { ++revision_; }

  [[nodiscard]] ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode);
  [[nodiscard]] Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 resolution);
  [[nodiscard]] float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  // Clamped to [0, 1].
  void SetMatchWidthOrHeight(float match);
  [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  // Pixels per canvas unit for a screen of this size.
  [[nodiscard]] float ComputeScale(Vector2 screenPixels) const;
  // Moves on whenever any scaler is made, changed, enabled, disabled or gone: a canvas that found its
  // layout current keeps that answer until this or the screen's size moves.
  [[nodiscard]] static std::uint64_t revision() { return revision_; }

 protected:
  void OnEnable() override {
    ++revision_;
    RefreshCanvas();
  }
  void OnDisable() override {
    ++revision_;
    RefreshCanvas();
  }

 private:
  void RefreshCanvas();
  ScaleMode uiScaleMode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution_{800.f, 600.f};
  float matchWidthOrHeight_ = 0.f;
  float scaleFactor_ = 1.f;
  // The last scale worked out, for the screen size it was for: the canvas asks every frame, and the
  // settings change only through the setters, which drop it.
  mutable Vector2 computedFor_{-1.f, -1.f};
  mutable float computedScale_ = 1.f;
  static inline std::uint64_t revision_ = 0;
};

}  // namespace sixths
