#pragma once

#include "DngRect.h"
#include "IntRect.h"

// The same four edges as a DNG-layer rectangle. Throws DngException
// "Overflow in dng_rect constructor" when the width or height does not fit a
// 32-bit signed integer.
DngRect IntRectToDngRect(const IntRect& rect);

// The same four edges back.
IntRect DngRectToIntRect(const DngRect& rect);
