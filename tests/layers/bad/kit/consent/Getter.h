#include "kit/core/Log.h"
#include "tools/devserver/Server.h"
