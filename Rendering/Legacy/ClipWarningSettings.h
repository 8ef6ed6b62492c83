#pragma once

// What a clipping-warning task paints: the display mode code and the two
// thresholds (0..1 sample scale) with their fixed colours.
struct ClipWarningSettings
{
    ClipWarningSettings(int mode_, float shadowThreshold_, float highlightThreshold_)
        : mode(mode_), shadowThreshold(shadowThreshold_), highlightThreshold(highlightThreshold_)
    {
    }

    int mode;
    float shadowThreshold;
    float shadowColor[3] = {0.0f, 0.0f, 1.0f};
    float highlightThreshold;
    float highlightColor[3] = {1.0f, 0.0f, 0.0f};
};
