#pragma once

#include "GaussianFilterSep.h"
#include "LogisticTable.h"
#include "NoiseFilter2D.h"
#include "CameraDenoise.cl"

#include <cstdint>

// Smooths where the local Sobel gradient is at noise level and keeps the
// input where it stands out. The output is first filled with a Gaussian blur
// of the input; every sample then becomes w p + (1 - w) blur, w taken from a
// logistic table of the gradient divided by the noise. Mode 0 is that
// smoothing; mode 1 is a coring sharpen that adds (gain - 1) times the detail
// where the detail is at noise level.
//
// Smoothing methods: 0 signal-independent (noiseSigma), 1 and 2 the variance
// tables on RGB (colorSpace 0), 6 and 7 the variance tables on
// luminance-chroma (colorSpace 1), indexed by the luminance sample.
// Unsigned 16-bit or float input; float output for the smoothing, the input's
// type for the sharpen. Variances below 1 count as 1.
class GradientNoiseFilter2D : public NoiseFilter2D
{
public:
    GradientNoiseFilter2D();
    ~GradientNoiseFilter2D() override = default;

    bool prepare() override { return true; }
    // The frame's images, then the same images and area for the blur.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    using NoiseFilter2D::setImages;
    // The base's tables, the gradient shaper and, in sharpen mode, the coring shaper.
    bool prepareNoiseModel() override;
    // The device form first; in device mode its answer is final.
    bool run() override;
    bool filterOnCPU() override;
    bool filterOnDevice() override;

    // Sobel 3 x 3 below 4, else 5 x 5; the blur window int(blurExtent sigma) | 1.
    virtual bool setWindows(int sobelSize, float sigma);
    // The device forms give the processor's picture: the same blur taps,
    // gradient kernels, shaper table and variance tables. Float images of
    // three colour channels whose output is the processing area; the blur
    // window at most 7.
    virtual bool noiseSmoothingGpu();
    virtual bool noiseSmoothingCpu();
    virtual bool noiseSharpenGpu();
    virtual bool noiseSharpenCpu();
    bool prepareGradientShaper();
    bool prepareCoringShaper();
    // The routines behind the two modes, for unsigned 16-bit (T = uint16_t)
    // or float input; the output already holds the blur.
    template <typename T>
    bool filter_SignalIndependent();
    template <typename T>
    bool filter_EvarianceModel_RGB();
    template <typename T>
    bool filter_EvarianceModel_LCC();
    template <typename T>
    bool filter_EvarianceModel_RGB_Sharpen();

    // One-channel float image: noise about 15000, uniform over +-1.5 sigma or
    // near-Gaussian of deviation sigma. Each row draws from its own generator
    // seeded from noiseSeed and the row, so the field repeats exactly.
    bool Create_the_noise_field(BFImageBufferPtr const& image, bool uniform, float sigma);
    // Adds (noise - blur(noise, blurSigma) + offset) to every colour channel
    // of a 16-bit or float image, clamped to [0, maxValue].
    bool AdditiveBlueNoise(BFImageBufferPtr const& image, bool uniform, float noiseSigma, float blurSigma);

    // Variance-table index of a sample: clamped into the table, NaN to 0.
    static int varianceIndex(float sample)
    {
        if (!(sample >= 0.0f))
            return 0;
        return sample >= 65535.0f ? 65535 : int(sample);
    }
    // Table weight at normalised gradient g (in table steps), linear between
    // entries; past the end between the last two; not a number gives 0.
    static float shaperWeight(float const* table, int size, float g);

    float sobelWindow = 3.0f;
    float blurSigma = 1.0f;
    float blurExtent = 5.0f;
    int blurWindow = 5;
    float gradientShaperXoffset = 1.0f;
    float gradientShaperWidth = 1.0f;
    int shaperTableSize = 65536;
    float blueNoiseOffset = -0.18f;
    int gradientMode = 1;
    float gain = 1.0f;
    float coringShaperXoffset = 1.5f;
    float coringShaperWidth = 1.0f;
    int noiseSeed = 117;
    GaussianFilterSep smoothingFilter;
    LogisticTable gradientShaper;
    LogisticTable coringShaper;

private:
    enum class Model
    {
        SignalIndependent,
        VarianceRgb,
        VarianceLcc
    };
    // The blur of the input into the output; a 16-bit input is blurred from a float copy.
    bool blurInput();
    bool checkImages(bool floatOutput) const;
    template <typename T>
    bool smooth(Model model);
    template <typename T>
    bool sharpen();
    static void prepareShaper(LogisticTable& table);
    // The smoothing's noise model from method and colour space.
    bool modelFor(Model& model) const;
    // The kernels' table buffer (header, taps, shaper, variance tables).
    bool deviceTables(bool sharpen, std::vector<float>& values) const;
    void fillDeviceRecord(CDN_NoiseSmoothing_struct& record) const;
    template <typename Transfer>
    bool launchOnDevice(Transfer& transfer, bool sharpen);

    BFImageBufferPtr blurSource;
};
