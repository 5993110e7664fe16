#include "game/G.h"
#include <emscripten.h>
