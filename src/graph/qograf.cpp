#include "graph/qograf.h"

double GraphPaintTime = -1.0;
