#include "platform/ui/Canvas.h"
#include "platform/render/Screen.h"
