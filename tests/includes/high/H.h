#pragma once
#include "game/G.h"
#include "low/A.h"
#include <QWidget>
#include <glib.h>
