/*
 * Registers the text widget as a kind of Graphic.
 */
#include "platform/ui/Text.h"

#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<Text, Graphic> registration{"Text"};
}  // namespace

}  // namespace sixths
