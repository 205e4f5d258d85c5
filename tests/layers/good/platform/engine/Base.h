#pragma once
#include <vector>
#include "platform/engine/Other.h"
