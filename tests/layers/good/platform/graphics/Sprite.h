#include "platform/engine/Base.h"
