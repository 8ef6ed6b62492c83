#pragma once

// EXIF orientation arithmetic (values 1 to 8; 0, never set, counts as 1).

// The orientation after a quarter turn to the left; 0 for a value outside 0..8.
int orientationTurnedLeft(int orientation);

// The orientation after a quarter turn to the right; 0 for a value outside 0..8.
int orientationTurnedRight(int orientation);

// The orientation after the picture as shown is mirrored left to right, or
// top to bottom; 0 for a value outside 0..8.
int orientationMirroredLeftRight(int orientation);
int orientationMirroredTopBottom(int orientation);

// Whether `newOrientation` is the left-right mirror of `oldOrientation`
// (pairs 1-2, 3-4, 5-6, 7-8) and whether it is the top-bottom mirror (pairs
// 1-4, 2-3, 5-8, 6-7). Both flags are cleared first.
void orientationMirrorFlags(int oldOrientation, int newOrientation, bool& horizontal, bool& vertical);
