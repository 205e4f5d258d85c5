#include "game/Ring.h"
