#include "game/Board.h"
#include "tools/devserver/Server.h"
#include "app/settings/Section.h"
