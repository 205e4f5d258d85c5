/*
 * Finds a graphic's rect and combines its own alpha with that of the canvas groups.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

namespace {
const TypeRegistration<Graphic, Behaviour> registration{"Graphic"};
}  // namespace

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// The walk starts at this object, so a group beside the graphic counts too.
float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::AlphaAt(*gameObject()); }

}  // namespace sixths
