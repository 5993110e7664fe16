#include "game/G.h"
#include "low/A.h"
#include <SDL.h>
#include <mosquitto.h>
