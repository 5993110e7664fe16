#pragma once
#include "low/A.h"
#include "rally/R.h"
