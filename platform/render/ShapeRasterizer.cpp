#include "platform/render/ShapeRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace sixths {
namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
// Dividers and hub lines of a slot face, as a fraction of the radius (never under a pixel).
constexpr float SLOT_LINE_WIDTH = 0.02f;
// Extra pixels kept around a cropped bitmap so that the anti-aliased rim is never cut.
constexpr float CROP_MARGIN = 2.0f;

struct V2 {
  float x;
  float y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Length(V2 a) { return std::sqrt(Dot(a, a)); }
// Positive when b lies counter-clockwise of a; the triangle test depends on this sign.
float Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }

// Exact signed distances of the primitives the pictures are made of (negative inside).
float SdCircle(V2 p, float r) { return Length(p) - r; }

// Measures to a box whose sides are pulled in by radius and then grown by it, which rounds the
// corners without changing the outer size. With half = (2, 1), radius 0 and p = (3, 0), q is (1,
// -1) and the result is 1. Inside, the first term is zero and the larger, less negative part of q
// gives the distance to the nearest side.
float SdBox(V2 p, V2 half, float radius) {
  const V2 q{std::abs(p.x) - half.x + radius, std::abs(p.y) - half.y + radius};
  const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float SdCapsule(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a;
  const V2 ba = b - a;
  // The position of the nearest point along the segment, held to its ends so that they come out
  // round. a and b must differ, or this divides by zero.
  const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Length(pa - ba * h) - r;
}

// Takes the nearest of the three edges for the size of the distance and the side of all three for
// its sign. No two corners may coincide, as each edge length is a divisor.
float SdTriangle(V2 p, V2 p0, V2 p1, V2 p2) {
  const V2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  const V2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  const V2 pq0 = v0 - e0 * std::clamp(Dot(v0, e0) / Dot(e0, e0), 0.0f, 1.0f);
  const V2 pq1 = v1 - e1 * std::clamp(Dot(v1, e1) / Dot(e1, e1), 0.0f, 1.0f);
  const V2 pq2 = v2 - e2 * std::clamp(Dot(v2, e2) / Dot(e2, e2), 0.0f, 1.0f);
  // Corrects for the winding, so corners may be listed clockwise or counter-clockwise.
  const float s = (Cross(e0, e2) < 0.0f) ? -1.0f : 1.0f;
  const float d0 = Dot(pq0, pq0), d1 = Dot(pq1, pq1), d2 = Dot(pq2, pq2);
  const float c0 = s * Cross(v0, e0), c1 = s * Cross(v1, e1), c2 = s * Cross(v2, e2);
  // Squares are compared so that one square root is enough.
  const float d = std::min({d0, d1, d2});
  // The point is inside only when it lies on the inner side of every edge, so the smallest value
  // decides.
  const float c = std::min({c0, c1, c2});
  return -std::sqrt(d) * (c < 0.0f ? -1.0f : 1.0f);
}

// ratio is the radius of the inner corners divided by outer: 0.9 and 0.48 put them at 0.432.
float SdStar5(V2 p, float outer, float ratio) {
  // Folds the plane into one tenth of the star and measures to its edge.
  const V2 k1{0.809016994375f, -0.587785252292f};
  const V2 k2{-k1.x, k1.y};
  p.x = std::abs(p.x);
  // Mirrors the point across the line if it lies on the far side and leaves it alone otherwise, as
  // the max is then zero.
  p = p - k1 * (2.0f * std::max(Dot(k1, p), 0.0f));
  p = p - k2 * (2.0f * std::max(Dot(k2, p), 0.0f));
  p.x = std::abs(p.x);
  p.y -= outer;
  // Runs from a tip to the next inner corner of a star of outer radius 1; letting h reach outer
  // stretches it to the real size.
  const V2 ba = V2{-k1.y, k1.x} * ratio - V2{0.0f, 1.0f};
  const float h = std::clamp(Dot(p, ba) / Dot(ba, ba), 0.0f, outer);
  return Length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) < 0.0f ? -1.0f : 1.0f);
}

// A band of the given width along a circle of radius r.
float SdAnnulus(V2 p, float r, float halfWidth) { return std::abs(Length(p) - r) - halfWidth; }

// Intersection of two regions whose edges meet at right angles: exact at the outer corners too.
float Intersect(float a, float b) {
  // Outside both regions the nearest point is the corner, 5 away for 3 and 4; the plain maximum
  // would give 4.
  if (a > 0.0f && b > 0.0f) return std::sqrt(a * a + b * b);
  return std::max(a, b);
}

float Union(float a, float b) { return std::min(a, b); }
// Negating the distance swaps inside and outside of the cut, so only what lies outside it remains.
float Subtract(float a, float cut) { return std::max(a, -cut); }

// Clockwise angle from "up", 0 to 360.
float ClockwiseFromUp(V2 p) {
  // x and y are swapped against the usual order, which puts zero at the top and counts clockwise:
  // (1, 0) gives 90 and (-1, 0) gives -90, then 270.
  float a = std::atan2(p.x, p.y) / DEG;
  if (a < 0.0f) a += 360.0f;
  return a;
}

// Within angle degrees clockwise of "up" and at most span wide: the arcs of the pictograms.
float SdArc(V2 p, float radius, float halfWidth, float fromDeg, float toDeg) {
  const float a = ClockwiseFromUp(p);
  // Angles are compared without wrapping, so fromDeg must not exceed toDeg and both must lie
  // within 0 to 360. An arc across the top has to be split, as the lock's shackle is.
  if (a >= fromDeg && a <= toDeg) return SdAnnulus(p, radius, halfWidth);
  // Beyond the span the distance to the nearer end point counts, which gives the stroke round
  // ends.
  auto endDistance = [&](float deg) {
    const V2 end{std::sin(deg * DEG) * radius, std::cos(deg * DEG) * radius};
    return Length(p - end) - halfWidth;
  };
  return std::min(endDistance(fromDeg), endDistance(toDeg));
}

float SdSpeaker(V2 p) {
  const float body = SdBox(p - V2{-0.5f, 0.0f}, V2{0.14f, 0.22f}, 0.04f);
  // Two triangles make up the four-sided cone; subtracting 0.02 at the end grows and rounds it.
  const float cone = Union(SdTriangle(p, {-0.42f, 0.22f}, {0.02f, 0.56f}, {0.02f, -0.56f}),
                           SdTriangle(p, {-0.42f, 0.22f}, {0.02f, -0.56f}, {-0.42f, -0.22f}));
  return Union(body, cone - 0.02f);
}

// Keeps a band of the solid box from its edge to 0.08 inside: distances 0 and -0.08 both give 0,
// and -0.04 gives -0.04.
float SdPhoneOutline(V2 p) { return std::abs(SdBox(p, V2{0.27f, 0.5f}, 0.1f) + 0.04f) - 0.04f; }

// Works in units of the icon's radius with y up, and the caller scales the result. Parts are
// merged with Union and holes cut with Subtract; a constant subtracted from a part thickens it and
// rounds its corners.
float SdIcon(IconKind icon, V2 p) {
  switch (icon) {
    case IconKind::None:
      // Counts as outside everywhere: even a box one pixel wide scales it to 0.5, where coverage
      // reaches zero.
      return 1.0f;
    case IconKind::Pause:
      return Union(SdBox(p - V2{-0.26f, 0.0f}, V2{0.13f, 0.52f}, 0.07f),
                   SdBox(p - V2{0.26f, 0.0f}, V2{0.13f, 0.52f}, 0.07f));
    case IconKind::Play:
      return SdTriangle(p, {-0.3f, 0.5f}, {-0.3f, -0.5f}, {0.52f, 0.0f}) - 0.08f;
    case IconKind::Home: {
      const float roof = SdTriangle(p, {-0.72f, 0.08f}, {0.72f, 0.08f}, {0.0f, 0.72f}) - 0.05f;
      const float body = SdBox(p - V2{0.0f, -0.28f}, V2{0.48f, 0.4f}, 0.06f);
      const float door = SdBox(p - V2{0.0f, -0.46f}, V2{0.13f, 0.24f}, 0.04f);
      return Subtract(Union(roof, body), door);
    }
    case IconKind::Replay: {
      // The arc runs clockwise to the top, where the head continues it to the right; the 70
      // degrees left open make room for the head.
      const float arc = SdArc(p, 0.5f, 0.1f, 70.0f, 360.0f);
      const float head = SdTriangle(p, {-0.02f, 0.82f}, {-0.02f, 0.18f}, {0.34f, 0.5f}) - 0.03f;
      return Union(arc, head);
    }
    case IconKind::SoundOn: {
      const V2 q = p - V2{0.02f, 0.0f};
      const float waves = Union(SdArc(q, 0.32f, 0.065f, 45.0f, 135.0f), SdArc(q, 0.6f, 0.065f, 45.0f, 135.0f));
      return Union(SdSpeaker(p), waves);
    }
    case IconKind::SoundOff: {
      const float cross = Union(SdCapsule(p, {0.28f, -0.22f}, {0.72f, 0.22f}, 0.07f),
                                SdCapsule(p, {0.28f, 0.22f}, {0.72f, -0.22f}, 0.07f));
      return Union(SdSpeaker(p), cross);
    }
    case IconKind::VibrateOn: {
      float d = SdPhoneOutline(p);
      for (float side : {-1.0f, 1.0f}) {
        const V2 a{0.48f * side, 0.32f}, b{0.62f * side, 0.11f}, c{0.48f * side, -0.11f}, e{0.62f * side, -0.32f};
        d = Union(d, Union(SdCapsule(p, a, b, 0.05f), Union(SdCapsule(p, b, c, 0.05f), SdCapsule(p, c, e, 0.05f))));
      }
      return d;
    }
    case IconKind::VibrateOff: {
      const float slash = SdCapsule(p, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.07f);
      // The phone is cut with a slash 0.09 wider on each side, which leaves a gap around the
      // visible one.
      return Union(Subtract(SdPhoneOutline(p), slash - 0.09f), slash);
    }
    case IconKind::Hand: {
      const float finger = SdCapsule(p, {-0.08f, -0.1f}, {-0.08f, 0.72f}, 0.15f);
      const float palm = SdBox(p - V2{0.12f, -0.36f}, V2{0.36f, 0.32f}, 0.17f);
      const float knuckles = Union(SdCircle(p - V2{0.17f, -0.06f}, 0.14f), SdCircle(p - V2{0.38f, -0.12f}, 0.13f));
      const float thumb = SdCapsule(p, {-0.22f, -0.3f}, {-0.5f, -0.02f}, 0.12f);
      return Union(Union(finger, palm), Union(knuckles, thumb));
    }
    case IconKind::Star:
      return SdStar5(p - V2{0.0f, -0.06f}, 0.9f, 0.48f) - 0.03f;
    case IconKind::Close:
      return Union(SdCapsule(p, {-0.45f, -0.45f}, {0.45f, 0.45f}, 0.11f),
                   SdCapsule(p, {-0.45f, 0.45f}, {0.45f, -0.45f}, 0.11f));
    case IconKind::Check:
      return Union(SdCapsule(p, {-0.52f, 0.02f}, {-0.16f, -0.36f}, 0.11f),
                   SdCapsule(p, {-0.16f, -0.36f}, {0.56f, 0.42f}, 0.11f));
    case IconKind::Lock: {
      const float body = SdBox(p - V2{0.0f, -0.26f}, V2{0.5f, 0.38f}, 0.1f);
      const float shackle = Union(SdArc(p - V2{0.0f, 0.2f}, 0.28f, 0.08f, 270.0f, 360.0f),
                                  Union(SdArc(p - V2{0.0f, 0.2f}, 0.28f, 0.08f, 0.0f, 90.0f),
                                        Union(SdCapsule(p, {-0.28f, 0.2f}, {-0.28f, 0.0f}, 0.08f),
                                              SdCapsule(p, {0.28f, 0.2f}, {0.28f, 0.0f}, 0.08f))));
      const float keyhole = Union(SdCircle(p - V2{0.0f, -0.2f}, 0.1f), SdBox(p - V2{0.0f, -0.34f}, V2{0.04f, 0.12f}, 0.02f));
      return Union(Subtract(body, keyhole), shackle);
    }
    case IconKind::Grid: {
      float d = 1.0f;
      for (float gx : {-0.42f, 0.42f})
        for (float gy : {-0.42f, 0.42f}) d = Union(d, SdBox(p - V2{gx, gy}, V2{0.32f, 0.32f}, 0.1f));
      return d;
    }
    case IconKind::Video: {
      const float body = SdBox(p - V2{-0.14f, 0.0f}, V2{0.5f, 0.38f}, 0.1f);
      const float lens = SdTriangle(p, {0.3f, 0.0f}, {0.78f, 0.32f}, {0.78f, -0.32f}) - 0.04f;
      return Union(body, lens);
    }
    case IconKind::Lightbulb: {
      const float bulb = SdCircle(p - V2{0.0f, 0.2f}, 0.46f);
      const float neck = SdBox(p - V2{0.0f, -0.34f}, V2{0.22f, 0.16f}, 0.05f);
      const float cap = SdBox(p - V2{0.0f, -0.66f}, V2{0.15f, 0.08f}, 0.05f);
      return Union(Union(bulb, neck), cap);
    }
  }
  return 1.0f;
}

float Radius(float halfWidth, float halfHeight) { return std::min(halfWidth, halfHeight); }

// Expects pixels: 0.5 outside gives 0, the edge itself 0.5, and 0.5 inside gives 1.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

struct Colour {
  float r, g, b, a;
};
Colour ToColour(Rgba c) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)};
}
Colour Mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// How much of a pixel a fill amount keeps, with a pixel-wide ramp across the cut.
float FillCoverage(V2 p, float hw, float hh, const FillMask& fill) {
  if (fill.method == FillMethod::None || fill.amount >= 1.0f) return 1.0f;
  if (fill.amount <= 0.0f) return 0.0f;
  switch (fill.method) {
    case FillMethod::None:
      return 1.0f;
    case FillMethod::Horizontal: {
      // For hw = 50 and amount 0.25 the cut is at x = -25. Origin 0 keeps what is left of it; any
      // other origin mirrors x and keeps the right quarter.
      const float edge = -hw + fill.amount * 2.0f * hw;
      return fill.origin == 0 ? Coverage(p.x - edge) : Coverage(-p.x - edge);
    }
    case FillMethod::Vertical: {
      const float edge = -hh + fill.amount * 2.0f * hh;
      // With y up, origin 0 keeps the lower part and any other the upper.
      return fill.origin == 0 ? Coverage(p.y - edge) : Coverage(-p.y - edge);
    }
    case FillMethod::Radial360: {
      // Origins 0 to 3 start at the bottom, right, top and left; other values are clamped to
      // these.
      constexpr float ORIGIN_DEGREES[] = {180.0f, 90.0f, 0.0f, 270.0f};
      const float start = ORIGIN_DEGREES[std::clamp(fill.origin, 0, 3)];
      float a = ClockwiseFromUp(p) - start;
      if (!fill.clockwise) a = -a;
      // The added full turns make the value positive first, because fmod keeps the sign of its
      // argument.
      a = std::fmod(a + 720.0f, 360.0f);
      const float sweep = fill.amount * 360.0f;
      // Angle to the nearer of the two cut lines. Its sine times the distance from the centre
      // gives the pixel distance to that line; past 90 degrees the centre itself is nearest, hence
      // the limit below. With a sweep of 90 from the top, (10, 10) is at 45 degrees and 10 pixels
      // inside.
      const float nearest = std::min({a, 360.0f - a, std::abs(a - sweep)});
      const float distance = Length(p) * std::sin(std::min(nearest, 90.0f) * DEG);
      return a <= sweep ? Coverage(-distance) : Coverage(distance);
    }
  }
  return 1.0f;
}

// One shape with everything that does not depend on the pixel worked out once.
class ShapeEvaluator {
 public:
  // Turns the description's fractions into pixels by multiplying with the smaller half side. The
  // shape is kept by reference and must outlive the evaluator.
  ShapeEvaluator(const ShapeDesc& shape, float hw, float hh)
      : s_(shape), hw_(hw), hh_(hh), radius_(Radius(hw, hh)), fill_(ToColour(shape.fill)), accent_(ToColour(shape.accent)) {
    inner_ = s_.inner * radius_;
    if (s_.kind == ShapeKind::Sector) {
      mid_ = (inner_ + radius_) / 2.0f;
      halfBand_ = (radius_ - inner_) / 2.0f;
      round_ = s_.corner * radius_;
      const float half = s_.span / 2.0f * DEG;
      // Outward normals of the two straight sides of a sector that points up. A point between the
      // sides has a negative dot product with both.
      n1_ = V2{std::cos(half), -std::sin(half)};
      n2_ = V2{-std::cos(half), -std::sin(half)};
      // Each side moves in by half the gap, so two neighbours are a full, parallel gap apart.
      inset_ = s_.gap * radius_ / 2.0f;
    }
    if (s_.kind == ShapeKind::SlotFace) {
      halfLine_ = std::max(SLOT_LINE_WIDTH * radius_, 1.0f) / 2.0f;
      for (int k = 0; k < s_.dividers; ++k) {
        // Dividers sit between positions: position p is centred on p × (360 / n) counter-clockwise.
        const float angle = (90.0f + (static_cast<float>(k) + 0.5f) * 360.0f / static_cast<float>(s_.dividers)) * DEG;
        dividers_.push_back(V2{std::cos(angle), std::sin(angle)});
      }
    }
    outlineHalf_ = s_.outline * radius_ / 2.0f;
    border_ = s_.border * radius_;
  }

  float Distance(V2 p) const {
    const float base = BaseDistance(p);
    if (outlineHalf_ <= 0.0f) return base;
    // Keeps only a band along the inside of the edge: with outlineHalf_ = 2, base values 0 and -4
    // lie on its edges and -10 is 6 outside.
    return std::abs(base + outlineHalf_) - outlineHalf_;
  }

  // Colour and coverage of one pixel centre given in the shape's own frame.
  Colour Sample(V2 p, const FillMask& fill) const {
    const float d = Distance(p);
    float coverage = Coverage(d);
    if (coverage <= 0.0f) return {0, 0, 0, 0};
    coverage *= FillCoverage(p, hw_, hh_, fill);
    if (coverage <= 0.0f) return {0, 0, 0, 0};
    // Layers are mixed in this order: shading, then slot lines, then the border, which therefore
    // covers the lines at the rim.
    Colour c = Shade(p);
    if (s_.kind == ShapeKind::SlotFace) c = Mix(c, accent_, SlotLines(p));
    // With a border of 3, a pixel 1 inside the edge is fully accent and one 10 inside keeps its
    // colour.
    if (border_ > 0.0f) c = Mix(c, accent_, Coverage(-(d + border_)));
    if (s_.kind == ShapeKind::Glow) {
      const float t = std::clamp(1.0f - Length(p) / radius_, 0.0f, 1.0f);
      // Fades with the square of the distance from the rim: halfway out a quarter remains.
      coverage *= t * t;
    }
    // Only alpha is scaled; the colour channels are not premultiplied.
    c.a *= coverage;
    return c;
  }

 private:
  float BaseDistance(V2 p) const {
    switch (s_.kind) {
      case ShapeKind::Rect:
        return SdBox(p, V2{hw_, hh_}, 0.0f);
      case ShapeKind::RoundedRect:
        return SdBox(p, V2{hw_, hh_}, std::clamp(s_.corner, 0.0f, 1.0f) * radius_);
      case ShapeKind::Disc:
      case ShapeKind::SlotFace:
      case ShapeKind::Glow:
        return SdCircle(p, radius_);
      case ShapeKind::Ring:
        // The centre line and half width of the band: inner 0.5 at radius 40 gives 30 and 10, so
        // the ring spans 20 to 40.
        return SdAnnulus(p, (1.0f + s_.inner) * radius_ / 2.0f, (1.0f - s_.inner) * radius_ / 2.0f);
      case ShapeKind::Sector: {
        // Band and wedge are both shrunk by round_, and the result is grown by the same amount,
        // which rounds the corners and keeps the outer edges in place.
        const float band = SdAnnulus(p, mid_, halfBand_) + round_;
        const float wedge = std::max(Dot(p, n1_), Dot(p, n2_)) + inset_ + round_;
        return Intersect(band, wedge) - round_;
      }
      case ShapeKind::Icon:
        // The point is scaled to the icon's unit radius and the distance back to pixels, or the
        // soft edge would have the wrong width.
        return SdIcon(s_.icon, p * (1.0f / radius_)) * radius_;
    }
    return 1.0f;
  }

  Colour Shade(V2 p) const {
    switch (s_.shade) {
      case ShapeShade::Flat:
        return fill_;
      case ShapeShade::Vertical:
        // The top edge has the fill colour and the bottom edge the accent.
        return Mix(fill_, accent_, std::clamp((hh_ - p.y) / (2.0f * hh_), 0.0f, 1.0f));
      case ShapeShade::Radial: {
        // Shapes with a hole start the gradient at its rim, so the whole range of colours is
        // visible.
        const float inner = s_.kind == ShapeKind::Sector || s_.kind == ShapeKind::Ring ? inner_ : 0.0f;
        return Mix(fill_, accent_, std::clamp((Length(p) - inner) / std::max(radius_ - inner, 1.0f), 0.0f, 1.0f));
      }
    }
    return fill_;
  }

  // How much of the accent-coloured dividers and hub circle covers this point of a slot face.
  float SlotLines(V2 p) const {
    // Without a hub circle the huge value leaves the decision to the dividers.
    float d = inner_ > 0.0f ? SdAnnulus(p, inner_, halfLine_) : 1e9f;
    if (d < -0.5f) return 1.0f;
    for (const V2& dir : dividers_) {
      // Distance to the segment from the hub to the rim along dir.
      const float along = std::clamp(Dot(p, dir), inner_, radius_);
      d = std::min(d, Length(p - dir * along) - halfLine_);
    }
    return Coverage(d);
  }

  const ShapeDesc& s_;
  float hw_, hh_, radius_;
  Colour fill_, accent_;
  float inner_ = 0, mid_ = 0, halfBand_ = 0, round_ = 0, inset_ = 0, halfLine_ = 0, outlineHalf_ = 0, border_ = 0;
  V2 n1_{0, 0}, n2_{0, 0};
  std::vector<V2> dividers_;
};

std::uint32_t Pack(Colour c) {
  // Adding a half before cutting off the fraction rounds to nearest: 254.6 becomes 255, and 255
  // stays 255.
  auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f) & 0xFFu; };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

struct Bounds {
  float minX, minY, maxX, maxY;
  void Add(V2 p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
};

V2 Rotate(V2 p, float degrees) {
  const float c = std::cos(degrees * DEG), s = std::sin(degrees * DEG);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Bounds of the shape after rotation, in the frame centred on the box with y up.
Bounds RotatedBounds(const ShapeDesc& s, float hw, float hh, float rotation) {
  // Starts inside out, so the first point added sets all four sides.
  Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
  const float r = Radius(hw, hh);
  if (s.kind == ShapeKind::Sector) {
    // The corners of the band plus every axis direction the outer arc crosses.
    const float centre = 90.0f + rotation;
    const float from = centre - s.span / 2.0f, to = centre + s.span / 2.0f;
    for (float deg : {from, to}) {
      const V2 dir{std::cos(deg * DEG), std::sin(deg * DEG)};
      b.Add(dir * r);
      b.Add(dir * (s.inner * r));
    }
    // An arc bulges past its corners where it crosses an axis. For span 90 and rotation 30 it runs
    // from 75 to 165 degrees, so the point at 90 is added and 180 is beyond the end.
    for (float axis = std::ceil(from / 90.0f) * 90.0f; axis <= to; axis += 90.0f) {
      b.Add(V2{std::cos(axis * DEG), std::sin(axis * DEG)} * r);
    }
    return b;
  }
  if (s.IsRotationInvariant()) return {-r, -r, r, r};
  for (V2 corner : {V2{-hw, -hh}, V2{hw, -hh}, V2{hw, hh}, V2{-hw, hh}}) b.Add(Rotate(corner, rotation));
  return b;
}

}  // namespace

// Ignores rotation and fill: x and y are in the shape's own frame, and the result has the unit of
// the half sizes.
float ShapeRasterizer::SignedDistance(const ShapeDesc& shape, float x, float y, float halfWidth, float halfHeight) {
  return ShapeEvaluator(shape, halfWidth, halfHeight).Distance(V2{x, y});
}

struct ShapeRows::State {
  RasterRequest request;
  float hw = 0, hh = 0;
  bool rotated = false;
  float c = 1, s = 0;
  ShapeEvaluator evaluator;
  explicit State(const RasterRequest& r)
      : request(r),
        hw(static_cast<float>(r.boxWidth) / 2.0f),
        hh(static_cast<float>(r.boxHeight) / 2.0f),
        evaluator(request.shape, hw, hh) {}
};

ShapeRows::ShapeRows(const RasterRequest& request) {
  if (request.boxWidth <= 0 || request.boxHeight <= 0) return;
  state_ = std::make_unique<State>(request);
  const float hw = state_->hw, hh = state_->hh;
  const Bounds b = RotatedBounds(request.shape, hw, hh, request.rotationDegrees);
  // Bounds are y-up around the box centre; the bitmap is y-down from the box's corner.
  const int left = static_cast<int>(std::floor(hw + b.minX - CROP_MARGIN));
  const int right = static_cast<int>(std::ceil(hw + b.maxX + CROP_MARGIN));
  const int top = static_cast<int>(std::floor(hh - b.maxY - CROP_MARGIN));
  const int bottom = static_cast<int>(std::ceil(hh - b.minY + CROP_MARGIN));
  placement_.left = left;
  placement_.top = top;
  placement_.width = right - left;
  placement_.height = bottom - top;
  state_->rotated = !request.shape.IsRotationInvariant() && request.rotationDegrees != 0.0f;
  state_->c = std::cos(-request.rotationDegrees * DEG);
  state_->s = std::sin(-request.rotationDegrees * DEG);
}

ShapeRows::~ShapeRows() = default;

void ShapeRows::Row(int row, std::uint32_t* out) const {
  const State& st = *state_;
  const float y = st.hh - (static_cast<float>(placement_.top + row) + 0.5f);
  for (int col = 0; col < placement_.width; ++col) {
    const float x = static_cast<float>(placement_.left + col) + 0.5f - st.hw;
    const V2 p = st.rotated ? V2{x * st.c - y * st.s, x * st.s + y * st.c} : V2{x, y};
    out[col] = Pack(st.evaluator.Sample(p, st.request.fill));
  }
}

RasterImage ShapeRasterizer::Rasterize(const RasterRequest& request) {
  const ShapeRows rows(request);
  RasterImage image = rows.Placement();
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0u);
  for (int row = 0; row < image.height; ++row) {
    rows.Row(row, image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width));
  }
  return image;
}

}  // namespace sixths
