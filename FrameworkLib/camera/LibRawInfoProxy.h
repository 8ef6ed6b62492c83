#pragma once

// The values of one shot that LibRaw reports and the raw colour set-up
// needs; carried in the colour-render state of raws read through LibRaw.
struct LibRawInfoProxy
{
    static constexpr float kNoExposureMidPointShift = -999.0f;

    float iso = 0.0f;
    // Fujifilm's exposure mid-point shift (stops); kNoExposureMidPointShift
    // when the file has none.
    float exposureMidPointShift = kNoExposureMidPointShift;
    // A full-colour raw from a Nikon camera: rendered with a unit neutral.
    bool fullColorNikon = false;
    // As-shot white-balance multipliers R, G, B, second G.
    float cameraMultipliers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float presetMultipliers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
