#pragma once

#include "IntRect.h"

// An overlay's angle in degrees as a quarter-turn orientation code (1, 3, 6
// or 8) and the residual angle in -45 .. 45 that is left to rotate. With fit
// mode 0, a source and a target of unlike shape (one wider than tall, the
// other taller than wide) first turn a quarter, quarterTurnFlag picking
// which way (+90 degrees when set, -90 otherwise).
void splitOverlayAngle(int fitMode, const IntRect& source, const IntRect& target, float angle, float& residual,
                       int& orientation, bool quarterTurnFlag);
