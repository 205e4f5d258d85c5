#include <SDL.h>
#include "game/Board.h"
