#pragma once

#include "IntRect.h"

// The media cache as the edit models use it so far: the size of the image
// that automatic analyses measure.
class MediaCache
{
public:
    static constexpr int kAnalysisShortSide = 200;

    // From (0, 0) to the analysis size of an image of that pixel size: the
    // shorter side brought down to 200 pixels, never enlarged.
    static IntRect analysisRect(int pixelWidth, int pixelHeight);
};
