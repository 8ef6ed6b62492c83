#pragma once

#include "IntRect.h"
#include "Vector2.h"

class PixelOrganization;

// Orientation codes (0 to 8) say how stored pixels turn into the upright
// image: 0 and 1 upright, 2 mirrored left to right, 3 turned 180 degrees, 4
// mirrored top to bottom, 5 rows and columns exchanged (stored row 0 is the
// upright left column), 6 turned 90 degrees clockwise, 7 mirrored about the
// top-right to bottom-left diagonal, 8 turned 90 degrees counter-clockwise.
// Codes 5 to 8 exchange width and height.
//
// Rectangles are mapped inside a stored frame F = (L, T, R, B); the upright
// frame has the same top-left corner. Codes outside 0..8 act like 2.

void StoredToOrientedRect(int code, IntRect const& frame, IntRect const& rect, IntRect& result);
// The inverse of StoredToOrientedRect for the same stored frame.
void OrientedToStoredRect(int code, IntRect const& frame, IntRect const& rect, IntRect& result);
void OrientedSize(int code, Vector2<int> const& size, Vector2<int>& result);

// The orientation code of an image. The pixel organisation has no field of
// its own for it; the code lives in its reserved value, which the imaging
// core carries unchanged through copies, views and conversions.
int OrientationOf(PixelOrganization const& organization);
void SetOrientation(PixelOrganization& organization, int code);
