#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"
#include "Local.h"
