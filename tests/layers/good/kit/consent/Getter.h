#include "kit/core/Log.h"
#include "platform/sdk/Haptics.h"
#include "platform/ui/Image.h"
