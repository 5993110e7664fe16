#pragma once
#include "game/G.h"
