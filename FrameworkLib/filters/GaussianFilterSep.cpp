/*
 * Samples a normalised Gaussian for each direction, hands both to the separable base filter and
 * runs the device passes that apply them. setSigma does the building and setKernelSize only
 * converts a width into its factor. It has to succeed before a device pass runs, because the
 * passes read the sigmas and kernel widths it leaves behind. The four passes share one record, so
 * each refills it and sets its own sigma just before it runs.
 */
#include "GaussianFilterSep.h"

#include "Xfer_CNV_Gaussian_Horizontal.h"
#include "Xfer_CNV_Gaussian_Horizontal_masking.h"
#include "Xfer_CNV_Gaussian_Vertical.h"
#include "Xfer_CNV_Gaussian_Vertical_masking.h"

#include <algorithm>
#include <cmath>

int GaussianFilterSep::kernelSizeFor(float sigma, float factor)
{
    // Setting the low bit gives the kernel a centre tap: sigma 2 with factor 6 gives 13, while
    // sigma 0.25 gives 1, which is raised to 3.
    int const n = int(factor * sigma) | 1;
    return n < 4 ? 3 : n;
}

bool GaussianFilterSep::fillGaussianKernel(BFImageBuffer& kernel, float sigma)
{
    if (!kernel.data || kernel.organization.hasAlpha || kernel.bytesPerSample != 4 || kernel.Height() != 1 ||
        (kernel.Width() & 1) == 0 || kernel.IsPlanar())
        return false;
    int const width = kernel.Width();
    float const c = float(width / 2);
    float const e = (sigma + sigma) * sigma;
    std::vector<float> taps(static_cast<size_t>(width));
    for (int ch = 0; ch < kernel.organization.colorChannels; ++ch)
    {
        float sum = 0.0f;
        for (int j = 0; j < width; ++j)
        {
            float const d = float(j) - c;
            taps[size_t(j)] = std::exp(-(d * d) / e);
            sum += taps[size_t(j)];
        }
        // The sum is complete only after the first loop, so the division needs a second one.
        for (int j = 0; j < width; ++j)
            *TypedSample<float>(kernel, kernel.area.left + j, kernel.area.top, ch) = taps[size_t(j)] / sum;
    }
    return true;
}

BFImageBufferPtr GaussianFilterSep::createGaussianKernel(float sigma, float factor)
{
    auto kernel = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(),
                                                  IntRect(0, 0, kernelSizeFor(sigma, factor), 1), 4);
    if (!fillGaussianKernel(*kernel, sigma))
        return nullptr;
    return kernel;
}

bool GaussianFilterSep::setSigma(float sx, float sy, float factor)
{
    // A NaN argument ends at the lower bound here and for the factor, because std::max returns its
    // first argument when the comparison fails.
    sigmaX = std::max(minSigma, sx);
    sigmaY = std::max(minSigma, sy);
    sizeFactor = std::min(10.0f, std::max(1.0f, factor));
    auto horizontal = createGaussianKernel(sigmaX, sizeFactor);
    auto vertical = createGaussianKernel(sigmaY, sizeFactor);
    return horizontal && vertical && setKernels(*horizontal, *vertical, true);
}

bool GaussianFilterSep::setKernelSize(int size, float sigma)
{
    // Size 7 with sigma 1 gives factor 6, which kernelSizeFor turns back into 7 taps. The factor
    // limit of 10 still holds, so size 35 with sigma 1 ends at 11 taps.
    return setSigma(sigma, sigma, float(size & ~1) / sigma);
}

bool GaussianFilterSep::apply_horizontal_gpu(GPImagePtr const& input, GPImagePtr const& output)
{
    fillPassRecord(Xfer_CNV_GaussianPass::record(), kernelColumns, input);
    Xfer_CNV_GaussianPass::record().sigma = sigmaX;
    return Xfer_CNV_Gaussian_Horizontal().run(input, output, device);
}

bool GaussianFilterSep::apply_vertical_gpu(GPImagePtr const& input, GPImagePtr const& output)
{
    // The vertical kernel is also a one-row image, so its length is a column count.
    fillPassRecord(Xfer_CNV_GaussianPass::record(), secondKernelColumns, input);
    Xfer_CNV_GaussianPass::record().sigma = sigmaY;
    return Xfer_CNV_Gaussian_Vertical().run(input, output, device);
}

bool GaussianFilterSep::apply_horizontal_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                                     GPImagePtr const& output)
{
    fillPassRecord(Xfer_CNV_GaussianPass::record(), kernelColumns, gpuOutImg);
    Xfer_CNV_GaussianPass::record().sigma = sigmaX;
    return Xfer_CNV_Gaussian_Horizontal_masking().run(
        {QVariant::fromValue(input), QVariant::fromValue(mask), QVariant::fromValue(output)}, output, device);
}

bool GaussianFilterSep::apply_vertical_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                                   GPImagePtr const& output)
{
    fillPassRecord(Xfer_CNV_GaussianPass::record(), secondKernelColumns, gpuOutImg);
    Xfer_CNV_GaussianPass::record().sigma = sigmaY;
    return Xfer_CNV_Gaussian_Vertical_masking().run(
        {QVariant::fromValue(input), QVariant::fromValue(mask), QVariant::fromValue(output)}, output, device);
}
