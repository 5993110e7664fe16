#include "low/A.h"
#include "game/G.h"
#include <SDL.h>
