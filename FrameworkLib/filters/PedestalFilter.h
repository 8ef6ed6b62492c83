#pragma once

#include "BilateralFilter2D.h"
#include "GaussianFilterSep.h"
#include "ImageDebugHelper.h"
#include "LocalRangeFilter.h"
#include "LogisticTable.h"
#include "SobelEdgeFilter.h"
#include "SpatialFilter2D.h"

// The pedestal of an image: its smooth base with the strong edges kept. Each
// pixel blends the input with a smoothed copy by a masking signal m, the
// gradient magnitude in stops of the logarithmic code values mapped through
// a logistic shaper into 0..1: output = input x m + smoothed x (1 - m). A
// cascade mask (the masking signal, or its maximum with the shaped local
// range) marks the busy regions for the next coarser pyramid level, and an
// input cascade mask keeps the masking signal from falling below it.
//
// Float images only. Use: set the parameters (bounded setters or the
// members), setImages with an empty area, setup, then filter as often as
// wanted; setup again after any parameter change.
class PedestalFilter : public SpatialFilter2D
{
public:
    PedestalFilter();

    bool prepare() override { return true; }
    // Float input and output only; then the frame's binding.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    bool setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area) override;
    // Builds the sub-filters and both shaper tables from the parameters.
    bool setup();
    // run.
    bool filter() override;
    bool run();
    // The device pipeline, and the building of its kernels on entering device mode.
    bool runOnDevice();
    bool precompileKernels();
    void onDeviceMode() override { precompileKernels(); }
    // Taken only when its area is the input image's.
    bool setCascadeMask(BFImageBufferPtr mask);

    int windowForSigma(float sigma) const;
    bool initShaperTable();
    bool run_cpu_steps();
    bool setBoxKernel(SpatialFilter2D& filter, int size);
    bool calc_smoothed_signal_gaussian();

    // ---- Host steps
    bool allocate_work_images();
    bool calc_gradient_signal();
    bool calc_masking_signal();
    bool combine_cascade_mask(BFImageBufferPtr const& target);
    bool calc_smoothed_signal();
    bool calc_pedestal_signal();
    bool allocate_cascade_mask();
    bool calc_cascade_mask();

    // ---- Bounded parameters: the value raised to the minimum, then lowered to the maximum.
    void setSobelWindow(int v) { sobelWindow = std::min(std::max(v, sobelWindowMin), sobelWindowMax); }
    void setPreBlurSigma(float v) { preBlurSigma = bounded(v, preBlurSigmaMin, preBlurSigmaMax); }
    void setShaperXoffset(float v) { shaperXoffset = bounded(v, shaperXoffsetMin, shaperXoffsetMax); }
    void setShaperWidth(float v) { shaperWidth = bounded(v, shaperWidthMin, shaperWidthMax); }
    void setGaussianSigma(float v) { gaussianSigma = bounded(v, gaussianSigmaMin, gaussianSigmaMax); }
    void setBilateralSigma(float v) { bilateralSigma = bounded(v, bilateralSigmaMin, bilateralSigmaMax); }
    void setBilateralStrength(float v) { bilateralStrength = bounded(v, bilateralStrengthMin, bilateralStrengthMax); }

    ImageDebugHelper debugHelper;
    int windowMin = 3;
    int windowMax = 7;
    bool produceCascadeMask = false;
    bool useInputMask = false;
    int sobelWindow = 3;
    int sobelWindowMin = 3;
    int sobelWindowMax = 7;
    bool preBlur = true;
    float preBlurSigma = 1.0f;
    float preBlurSigmaMin = 0.5f;
    float preBlurSigmaMax = 1.5f;
    float shaperXoffset = 1.0f;
    float shaperXoffsetMin = 0.5f;
    float shaperXoffsetMax = 5.0f;
    float shaperWidth = 1.0f;
    float shaperWidthMin = 0.5f;
    float shaperWidthMax = 5.0f;
    // 0 Gaussian, 1 bilateral, 2 Gaussian masked by the masking signal.
    int smoothingMode = 0;
    float windowFactor = 5.0f;
    float gaussianSigma = 1.2f;
    float gaussianSigmaMin = 1.2f;
    float gaussianSigmaMax = 1.2f;
    float bilateralSigma = 1.2f;
    float bilateralSigmaMin = 0.5f;
    float bilateralSigmaMax = 15.0f;
    bool bilateralCircular = false;
    // The bilateral's range threshold, in stops.
    float bilateralStrength = 1.0f;
    float bilateralStrengthMin = 0.5f;
    float bilateralStrengthMax = 5.0f;
    int preBlurWindow = 0;
    int gaussianWindow = 0;
    int bilateralWindow = 0;
    GaussianFilterSep preBlurFilter;
    SobelEdgeFilter sobelFilter{3};
    BilateralFilter2D bilateralFilter;
    GaussianFilterSep smoothingFilter;
    LogisticTable shaperTable;
    int shaperTableSize = 65536;
    LocalRangeFilter localRangeFilter;
    bool useLocalRange = true;
    float localRangeSigma = 1.0f;
    float localRangeRadius = 1.5f;
    float localRangeXoffset = 2.0f;
    float localRangeWidth = 1.0f;
    bool smoothedReady = false;
    bool maskReady = false;
    // Set by a successful setup; a run refuses without it.
    bool isSetUp = false;
    BFImageBufferPtr smoothedImage;
    BFImageBufferPtr maskingSignal;
    BFImageBufferPtr cascadeMask;
    float cvPerStop = 300.0f;

private:
    static float bounded(float v, float low, float high) { return std::min(std::max(v, low), high); }
    bool floatImages() const;
    // The cascade mask and target cover the masking signal's area; a log line when not.
    bool cascadeMaskCovers(BFImageBufferPtr const& target) const;
    // A loop over the rows of area with the thread count for `requested`.
    template <typename Body>
    void forRows(IntRect const& area, int requested, Body const& body);
};
