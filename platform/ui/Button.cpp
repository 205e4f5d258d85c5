/*
 * Registers Button, with Selectable as its base, during static initialisation.
 */
#include "platform/ui/Button.h"

#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<Button, Selectable> registration{"Button"};
}  // namespace

}  // namespace sixths
