#pragma once

#include "ElectronicNoiseModel.h"
#include "SpatialFilter2D.h"

#include <vector>

// The base of the noise filters: strengths, thresholds, the range-weight
// table, the channel selection of the blend and the device-then-processor run,
// the pyramid-pass limits, the pixel-repair settings, the luminance/chroma
// matrices of RLSE codes and the camera's noise model.
//
// The blend amounts of channel modes 0 and 1 are strength and
// secondaryStrength; setLumaAmount and setChromaAmount set them.
class NoiseFilter2D : public SpatialFilter2D
{
public:
    // prepareNoiseModel, then run.
    virtual bool filter();
    // The range-weight table: N entries exp(-i R / (N - 1)), R = c^2 / 2.
    virtual bool prepareNoiseModel();
    // With computeMode 2 the device pass first, the processor pass when it
    // declines (deviceFallback then 1); any other mode the processor pass.
    virtual bool run();
    virtual bool filterOnCPU() = 0;
    virtual bool filterOnDevice() = 0;
    // A box of ones (sides below 4 become 3, others odd) or a disc.
    virtual bool setKernelShape(int width, int height, bool circular);
    // 0 signal-independent; 1 and 2 noise-variance model (needs the variance tables).
    virtual void setNoiseModel(int variant) { noiseModel = variant; }
    // 0 every colour channel with strength; 1 every colour channel with the
    // secondary strength; 2 channels 1 and 2 of a three-channel input with it.
    virtual void setChannelMode(int mode) { channelMode = mode; }

    // A window of size x size: setWindow with the same shape flag.
    virtual bool setWindowSize(int size, bool circular) { return setWindow(size, size, circular); }
    virtual bool setWindow(int width, int height, bool circular) { return setKernelShape(width, height, circular); }
    // The subclass's variant; checked by the routines when they run.
    virtual void setMethod(int m) { method = m; }
    // The range-weight table alone.
    bool buildRangeWeights();
    // noiseResidual = input - output over the processing area, in float;
    // the residual covers the output grown by half the window, within the
    // input. 16-bit or float input, float output.
    bool make_noise_residual();

    // ---- Pixel repairs with this filter's repair settings and noise
    // tables (HotPixelRepair, ZeroBlackPixelRepair); the device forms use the
    // filter's device (the engine's choice when it has none).
    bool repair_hot_pixels_cpu(BFImageBufferPtr image);
    bool repair_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr output);
    bool find_hot_pixels_3x3(BFImageBufferPtr input, BFImageBufferPtr map, bool reset);
    bool find_hot_pixels_5x5(BFImageBufferPtr input, BFImageBufferPtr map, bool reset);
    bool fix_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr map, BFImageBufferPtr output);
    bool fix_zero_pixels(BFImageBufferPtr input, BFImageBufferPtr output);
    bool fix_black_pixels(BFImageBufferPtr input, BFImageBufferPtr output);
    bool repair_hot_pixels_gpu(GPImagePtr image);
    bool find_and_fix_hot_pixels_gpu(GPImagePtr source, GPImagePtr destination);
    bool fix_zero_pixels_gpu(GPImagePtr input, GPImagePtr output);
    bool fix_black_pixels_gpu(GPImagePtr input, GPImagePtr output);

    bool channelRange(BFImageBuffer const& input, int& first, int& end, float& blend) const;
    void setLumaStrength(float v) { lumaStrength = std::min(std::max(v, lumaStrengthMin), lumaStrengthMax); }
    void setChromaStrength(float v) { chromaStrength = std::min(std::max(v, chromaStrengthMin), chromaStrengthMax); }
    void setLumaAmount(float v) { strength = std::min(std::max(v, lumaAmountMin), lumaAmountMax); }
    void setChromaAmount(float v) { secondaryStrength = std::min(std::max(v, chromaAmountMin), chromaAmountMax); }
    void setStrength(float v) { setLumaAmount(v); }
    void setSecondaryStrength(float v) { setChromaAmount(v); }
    void setNoiseSigmas(float s0, float s1, float s2)
    {
        noiseSigma[0] = s0;
        noiseSigma[1] = s1;
        noiseSigma[2] = s2;
    }
    void setThresholds(float k0, float k1, float k2)
    {
        thresholds[0] = k0;
        thresholds[1] = k1;
        thresholds[2] = k2;
    }

    float lumaStrengthMax = 4.0f;
    float lumaStrengthMin = 0.0f;
    float lumaStrength = 1.0f;
    float lumaAmountMax = 1.0f;
    float lumaAmountMin = 0.0f;
    float strength = 1.0f;
    // Pyramid levels at or above which luminance is no longer filtered.
    int lumaMaxPyramidLevel = 0;
    // Cap on the luminance window; 0 none.
    int lumaWindowMax = 0;
    float chromaStrengthMax = 8.0f;
    float chromaStrengthMin = 0.0f;
    float chromaStrength = 1.0f;
    float chromaAmountMax = 1.0f;
    float chromaAmountMin = 0.0f;
    float secondaryStrength = 1.0f;
    int chromaMaxPyramidLevel = 0;
    int chromaWindowMax = 0;
    // The pyramid level the filter currently runs on.
    int pyramidIndex = 0;
    // Pixel-repair settings.
    float hotPixelDelta_1x1 = 2.5f;
    float hotPixelDelta_3x3 = 2.5f;
    float hotPixelStrength = 0.0f;
    float hotPixelStrengthLow = 0.2f;
    float blackPixelAlpha = 3.0f;
    float blackPixelThreshold = 5000.0f;
    float blackPixelRatio = 5.0f;
    float blackPixelRelativeStrength = 2.0f;
    int zeroPixelWindow = 5;
    float zeroPixelThreshold = 9000.0f;
    // Refreshed by prepareNoiseModel from the colour-space conversion.
    float cvPerStop = 1000.0f;
    float rgbToLcc[9] = {};
    float lccToRgb[9] = {};
    BFImageBufferPtr noiseResidual;
    // 0 RGB (camera or RLSE), 1 LCC.
    int colorSpace = 0;
    int method = 1;
    // Standard deviation of signal-independent noise per channel.
    float noiseSigma[3] = {0.0f, 0.0f, 0.0f};
    // The camera's sensor noise, loaded by the camera denoise and scaled per
    // pyramid level (the variant above is noiseModel).
    ElectronicNoiseModel cameraNoiseModel;
    int iterations = 1;
    // The noise-variance model: a caller without variance tables picks 0
    // (signal-independent) or its own variant.
    int noiseModel = 1;
    int channelMode = 0;
    bool isCircular = false;
    float thresholds[3] = {0.0f, 0.0f, 0.0f};
    std::vector<float> rangeTable;
    float rangeLimit = 0.0f;
    int requestedTableSize = 65536;
    float cutoffSigma = 6.0f;
    // Noise variance per 16-bit signal level, one table of 65536 entries per
    // channel (not owned); required by the noise-variance model.
    float const* varianceTables[3] = {nullptr, nullptr, nullptr};
    float varianceDivisor = 1.0f;

    // The variance table of a channel and its divisor: the caller's tables
    // when set, else those of the camera noise model.
    float const* varianceTableOf(int c) const
    {
        return varianceTables[0] ? varianceTables[c] : cameraNoiseModel.noiseData[c];
    }
    float varianceDivisorOf() const
    {
        return varianceTables[0] ? varianceDivisor : cameraNoiseModel.scaleNoiseFactorSquared;
    }
};
