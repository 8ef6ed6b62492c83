#pragma once

#include "ImagingAlgorithm.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

// The frame of the neighbourhood filters: two odd-sized float kernels in
// row-major order, their taps (the non-zero entries as ready sample offsets
// into one image) and the mask taps, and the split of the processing area
// into the inner area, where the whole window lies inside the input (and
// mask), and the border, whose reads are mirrored about the input's first and
// last row and column without repeating them.
//
// Entry (r, c) of an H x W kernel weighs the input pixel (x + c - W/2,
// y + r - H/2) of output pixel (x, y): the kernel is laid on the image as
// stored. The frame's own filter is general 2-D correlation with the first
// kernel, optionally weighted tap by tap by a one-channel mask.
//
// Images are bound, not owned. Input and output share one sample type (8-bit,
// 16-bit or float), interleaved with alpha last; other layouts are refused
// before any pixel is read. Integer results are rounded to nearest and
// clamped to [0, maxValue] of the output; float results are clamped too.
class SpatialFilter2D : public ImagingAlgorithm
{
public:
    SpatialFilter2D();
    ~SpatialFilter2D() override = default;

    bool prepare() override { return true; }
    // The largest half side of the two kernels.
    void updateMargin() override;

    // Binds input and output; the processing area is area, or the output's
    // when empty. Refuses an area outside the output, an output outside the
    // input, and a bound mask that is not one-channel or does not cover the
    // processing area grown by the kernels' halves (clipped to the input).
    // Then the inner area of the first kernel. A bound mask stays bound.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    // The same checks for shared buffers.
    virtual bool setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area);
    virtual bool setKernel(BFImageBuffer const& image, bool normalise);
    virtual bool setSecondKernel(BFImageBuffer const& image, bool normalise);
    // Re-sizes the second kernel alone to (rows | 1) x (columns | 1) and
    // copies that many values.
    virtual bool setKernelValues(float const* values, int rows, int columns, bool normalise);
    // Binds the mask, then the virtual setImages.
    virtual bool setImagesWithMask(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                                   IntRect const& area);
    // area grown by the kernels' larger halves, clipped to bounds.
    virtual IntRect requiredInputArea(IntRect const& bounds, IntRect const& area) const;
    // The inner area and border flag for the first (false) or second kernel;
    // false without an input.
    virtual bool computeInnerArea(bool secondKernel);
    // The routine for the output's and mask's sample types, then copyAlpha.
    virtual bool filter();
    // setImages (the unmasked forms unbind an earlier mask), selectChannels,
    // filter; false at the first step that fails.
    virtual bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area);
    virtual bool apply(BFImageBuffer const& input, BFImageBuffer& output, int inputChannel, int outputChannel,
                       IntRect const& area);
    virtual bool apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                       IntRect const& area);
    virtual bool apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output, int inputChannel,
                       int outputChannel, IntRect const& area);

    void clipInnerArea(IntRect const& area);
    // Copies the input's alpha into the output's over the processing area;
    // true at once when the output has none.
    bool copyAlpha(BFImageBuffer const& input, BFImageBuffer& output) const;

    // ---- Kernel sizing: every form re-sizes all arrays, zero-filled.
    static int oddKernelSize(int n) { return (n | 1) >= 2 ? (n | 1) : 1; }
    bool setKernelSize(int rows, int columns);
    // One row of firstLength and one of secondLength entries.
    bool setSeparableKernelSizes(int firstLength, int secondLength);
    bool setIdentityKernel(int rows, int columns);
    bool setBoxKernel(int rows, int columns, bool normalise);
    // Ones within radius of the centre; side int(2 radius + 1), at least 3, odd.
    bool setCircularKernel(float radius, bool normalise);
    // Both kernels sized by setKernelSize; false (a zero kernel) unless
    // values holds exactly rows x columns entries of odd sides.
    bool setKernelFromArray(std::vector<float> const& values, int rows, int columns, bool normalise);
    // A one-channel float image of odd sides.
    bool setKernelFromImage(BFImageBuffer const& image, bool normalise);
    // Signed decimal numbers, exponents allowed, separated by anything else;
    // false (the kernel unchanged) with fewer than rows x columns of them.
    bool setKernelFromText(QString const& text, int rows, int columns, bool normalise);
    void releaseKernels();
    void setKernelRows(int n) { kernelRows = oddKernelSize(n); }
    void setKernelColumns(int n) { kernelColumns = oddKernelSize(n); }
    void setSecondKernelRows(int n) { secondKernelRows = oddKernelSize(n); }
    void setSecondKernelColumns(int n) { secondKernelColumns = oddKernelSize(n); }

    // ---- Kernel values; count must equal the kernel's entry count.
    bool setKernelData(float const* values, int count, bool normalise);
    bool setSecondKernelData(float const* values, int count, bool normalise);
    // Copies and optionally divides by the sum; a zero sum gives false with
    // the values copied.
    static bool copyKernelValues(float const* source, float* destination, int count, int rows, int columns,
                                 bool normalise);

    // ---- Kernel images
    // Every channel of a float image without alpha and of odd sides gets the
    // normalised Gaussian exp(-(dx^2 + dy^2) / (2 sigma^2)) about its centre.
    static bool makeGaussianKernel(BFImageBuffer& image, float sigma);
    // One-channel, side int(extent x sigma) | 1.
    static BFImageBufferPtr gaussianKernelImage(float sigma, float extent);

    // ---- Tap lists (non-zero entries in row-major order, or every entry of
    // a square kernel in spiral order from the centre outwards).
    bool buildKernelTaps(BFImageBuffer const& image);
    bool buildSecondKernelTaps(BFImageBuffer const& image);
    // Offsets with the mask's strides; the chosen kernel's weights.
    bool buildMaskTaps(BFImageBuffer const& mask, bool firstKernel);
    bool buildTapList(BFImageBuffer const& image, std::vector<int64_t>& offsets, std::vector<float> const& values,
                      int rows, int columns, std::vector<float>& weights, int& count) const;
    bool buildSpiralTaps(BFImageBuffer const& image, std::vector<int64_t>& offsets, std::vector<float> const& values,
                         int side, std::vector<float>& weights, int& count) const;
    bool buildKernelSpiral(BFImageBuffer const& image);
    bool buildSecondKernelSpiral(BFImageBuffer const& image);
    bool buildMaskSpiral(BFImageBuffer const& image, bool firstKernel);

    // ---- Checks used by the filters
    static bool isValidArea(BFImageBuffer const& image, IntRect const& area);
    // c lies inside a and b, and all three have one sample size.
    static bool areImagesCompatible(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer const& c);
    // Interleaved with alpha (if any) last and 1, 2 or 4 bytes per sample.
    static bool isFilterableLayout(BFImageBuffer const& image);
    // Input and output filterable and of one sample type; a bound mask
    // filterable with one colour channel.
    bool imagesAreFilterable();
    // Drops an alpha channel from the channel selection; false when no
    // colour channel is left on either side.
    bool trimSelectionToColours();
    // Reflects u about first and last without repeating them, then clamps.
    static int mirrorCoordinate(int u, int first, int last)
    {
        if (u < first)
            u = 2 * first - u;
        if (u > last)
            u = 2 * last - u;
        return u < first ? first : (u > last ? last : u);
    }
    // The output channel that input channel k of the selection writes.
    int outputChannelFor(int inputChannel) const;

    // ---- The 2-D routines behind filter
    template <typename T>
    bool applyFilter();
    template <typename T, typename M>
    bool applyFilter_with_mask();
    // The plain form for float images: out = in correlated with the kernel
    // image's (2h + 1)-square, borders mirrored inside the input.
    bool reference(BFImageBuffer const& input, BFImageBuffer const& kernelImage, BFImageBuffer& output);

    std::vector<float> kernelValues;
    int kernelRows = 0;
    int kernelColumns = 0;
    std::vector<float> tapWeights;
    std::vector<int64_t> tapOffsets;
    int tapCount = 0;
    std::vector<float> secondKernelValues;
    int secondKernelRows = 0;
    int secondKernelColumns = 0;
    std::vector<float> secondTapWeights;
    std::vector<int64_t> secondTapOffsets;
    int secondTapCount = 0;
    std::vector<int64_t> maskTapOffsets;
    int maskTapCount = 0;
    bool blendWithMask = false;
    bool invertMask = false;

protected:
    // The steps every apply form shares; mask may be null.
    bool applyTo(BFImageBuffer const& input, BFImageBuffer const* mask, BFImageBuffer& output, int inputChannel,
                 int outputChannel, IntRect const& area);
    bool checkBoundImages();
    static bool copyFromImage(BFImageBuffer const& image, std::vector<float>& values, int count, bool normalise);
    // Kernel values as a one-channel float table argument of a device kernel
    // (at least three entries, the rest zero); an invalid variant on failure.
    static QVariant kernelTable(std::vector<float> const& values);
    // For device runs the device declines: cpuPass on copies of the device
    // input, mask and output, the result uploaded into the device output,
    // the channel selection kept.
    bool filterDeviceImagesOnCPU(std::function<bool()> const& cpuPass);

private:
    bool allocateArrays(int rows, int columns, int secondRows, int secondColumns, int maskTaps);
};
