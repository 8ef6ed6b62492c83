#pragma once

class BFImageBuffer;

// Copies the overlap of a float image into a 16-bit image in the program's
// 16-bit convention (1.0 is 32768): d = trunc(clamp(s, 0, 1) * 32768). Each
// buffer is addressed with its own strides and area. Per pixel, as many
// samples are written as both layouts hold (the smaller sample count), so a
// destination with fewer channels than the source is never overrun. Does
// nothing unless the source has float and the destination 16-bit samples.
void CopyFloatToShortImage(BFImageBuffer const& source, BFImageBuffer& destination);
