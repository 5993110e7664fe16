#include "high/H.h"
#include "low/A.h"
#include <QWidget>
