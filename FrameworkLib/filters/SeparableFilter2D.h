#pragma once

#include "SpatialFilter2D.h"

// A filter whose kernel is the product of a horizontal row (the frame's
// first kernel, one row of Lh entries) and a vertical column (the second
// kernel, stored as one row of Lv entries): a horizontal pass from the input
// into an intermediate buffer, then a vertical pass into the output, Lh + Lv
// taps per pixel. The intermediate covers the processing area and the Lv/2
// rows above and below it that the input has; it holds floats whatever the
// sample type, so integer results are rounded once, at the output.
//
// Unmasked float results are not clamped; integer results are held to
// [0, maxValue] after each pass, masked results too. Both passes can be
// weighted tap by tap by a one-channel mask, renormalising each 1-D kernel
// over the taps whose mask is set.
class SeparableFilter2D : public SpatialFilter2D
{
public:
    SeparableFilter2D();
    ~SeparableFilter2D() override;

    // The frame's checks, then a new intermediate buffer.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    using SpatialFilter2D::setImages;
    // One float row of odd width and one channel, of the kernel's length.
    bool setKernel(BFImageBuffer const& image, bool normalise) override;
    // The same; a second kernel sized as a column is re-shaped to a row.
    bool setSecondKernel(BFImageBuffer const& image, bool normalise) override;
    // Selects all channels, then the processor passes; in device mode the
    // device passes, or, where they decline, the processor passes on copies
    // of the device images (deviceFallback then 1).
    bool filter() override;

    // Sizes both kernels from the images' widths and installs them.
    virtual bool setKernels(BFImageBuffer const& horizontal, BFImageBuffer const& vertical, bool normalise);
    virtual bool setKernels(BFImageBuffer const& image, bool normalise);
    virtual bool filter_cpu();
    // Both passes on the compute device that holds the images, through an
    // intermediate device image covering the input with its channels; the
    // masked passes when a device mask is bound. False where the device
    // cannot take the run, which then goes to the processor: no float device
    // input and output of equal channel counts with the output inside the
    // input, a host mask without a device mask, a mask of more than one
    // channel, blending or an inverted mask, or a failed launch.
    virtual bool filter_gpu();
    virtual bool apply_horizontal_gpu(GPImagePtr const& input, GPImagePtr const& output);
    virtual bool apply_vertical_gpu(GPImagePtr const& input, GPImagePtr const& output);
    virtual bool apply_horizontal_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                              GPImagePtr const& output);
    virtual bool apply_vertical_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                            GPImagePtr const& output);
    // gpuIntermediate over the device input's area, with its channels; the
    // processing area becomes that area.
    bool createGPUIntermediateImage();

    // Copies of the kernels as one-row float images.
    BFImageBufferPtr horizontalKernel() const;
    BFImageBufferPtr verticalKernel() const;

    bool createIntermediateImage();
    bool buildHorizontalTaps(BFImageBuffer const& input);
    bool buildVerticalTaps(BFImageBuffer const& intermediateImage);
    bool computeHorizontalInnerArea();
    bool computeVerticalInnerArea();

    // One direction computed plainly for float images (borders mirrored,
    // clamped into the input); for checking the passes.
    bool reference(BFImageBuffer const& input, BFImageBuffer const& kernelImage, BFImageBuffer& output,
                   bool horizontal);

    BFImageBufferPtr intermediate;
    GPImagePtr gpuIntermediate;

    // The passes over every selected channel, input samples T, mask M.
    template <typename T>
    bool apply_horizontal();
    template <typename T>
    bool apply_vertical();
    template <typename T, typename M>
    bool apply_horizontal_masking();
    template <typename T, typename M>
    bool apply_vertical_masking();

protected:
    // Fills the pass record's channel fields and limits: every channel of
    // the device input; maxValue of first (the output's for masked passes).
    template <typename Record>
    void fillPassRecord(Record& record, int window, GPImagePtr const& first) const;

private:
    template <typename T>
    bool runPasses();
    // Both unmasked passes over blocks of rows and strips of columns, each
    // block's horizontal rows kept in the thread's cache: the same sums as
    // the two passes through the intermediate buffer.
    template <typename T>
    bool runBlockedPasses();
    template <typename T, typename M>
    bool runMaskedPasses();
};
