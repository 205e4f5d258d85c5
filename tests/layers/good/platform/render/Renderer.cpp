#include "platform/ui/Image.h"
#  include <SDL2/SDL.h>
