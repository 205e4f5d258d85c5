/*
 * Registers the image widget as a kind of Graphic and holds its fill amount within 0 to 1.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<Image, Graphic> registration{"Image"};
}  // namespace

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

}  // namespace sixths
