#pragma once

#include "BlacksAndWhitesPoints.h"
#include "ExposureCurveCoefficients.h"

#include <memory>
#include <vector>

// The basic panel's tone parameter block: the per-pixel parameters and curves
// that the sliders are folded into once per render. The pixel kernels, the
// split path and the GPU operation only read it while tasks run.
class BasicToneParameters
{
public:
    static constexpr int kLevels = 65536;

    // forward and inverse are the shared tone tables (see GetToneCurveTables).
    BasicToneParameters(std::shared_ptr<std::vector<int>> forward, std::shared_ptr<std::vector<int>> inverse);

    // Always sets the knee; with headroom p > 1 also the headroom and the
    // soft-clip curve (otherwise the headroom stays as it was).
    void setupSoftClip(float p, float knee);
    // The soft clip of x: x itself when the headroom is at most 1, 0 at or
    // below 0, 1 at or above the headroom, else the curve interpolated.
    float softClipValue(float x) const;
    // The eight values through the soft clip, in place.
    void softClipKeyValues(float values[8]) const;
    // Vibrance (-1..1) and saturation factor; the cube-root curve and the
    // output matrix of vibrance are built when |vibrance| >= 0.000001.
    void setupSaturation(float vibrance, float saturation);

    float vibrance = 0.0f;
    float saturation = 1.0f;
    float softClipHeadroom = 1.0f;
    float softClipSecond = 0.0f;
    float clipLevel = 1.0f;
    // Vibrance's 3x3 output matrix (row-major): the rows stay linear ProPhoto.
    float saturationMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float softClipKnee = 0.6f;
    std::vector<float> gainCurveLow;
    std::vector<float> gainCurveHigh;
    std::vector<float> softClipCurve;
    std::vector<float> vibranceCurve;
    std::shared_ptr<std::vector<int>> forwardToneTable;
    std::shared_ptr<std::vector<int>> inverseToneTable;
    float exposure = 0.0f;
    ExposureCurveCoefficients exposureCurve;
    float contrast = 0.0f;
    float high_scale = 0.0f;
    float cross_point = 0.0f;
    bool whitesBlacksActive = false;
    BlacksAndWhitesPoints whitesBlacksPoints;
};
