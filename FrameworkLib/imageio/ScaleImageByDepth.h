#pragma once

#include "BFImageUtilsScaling.h"

class BFImageBuffer;
struct IntRect;

// BFImageUtils::ScaleImage for the destination's sample type (4 bytes float,
// 2 bytes unsigned short, 1 byte unsigned char). Throws std::invalid_argument
// for any other sample size or when the source's sample size differs.
void ScaleImageByDepth(BFImageBuffer &destination, BFImageBuffer const &source, IntRect const &sourceRect,
                       IntRect const &destinationFrame, BFImageUtils::Interpolation interpolation);
