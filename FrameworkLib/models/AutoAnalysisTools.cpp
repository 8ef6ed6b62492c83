#include "AutoAnalysisTools.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHalvingTaps[5] = {0.054489f, 0.244201f, 0.40262f, 0.244201f, 0.054489f};

int mirrored(int p, int n)
{
    if (p < 0)
        p = -p;
    if (p > n - 1)
        p = 2 * (n - 1) - p;
    return std::min(std::max(p, 0), n - 1);
}

BFImageBufferPtr floatImage(PixelOrganization const& organization, IntRect const& area, int channels)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    org.SetColorSpace(organization.colorSpace);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    image->maxValue = 1;
    return image;
}

// A float copy of a 16-bit or float image without alpha, samples divided by
// its maximum.
BFImageBufferPtr normalisedCopy(BFImageBuffer const& image)
{
    if ((image.bytesPerSample != 2 && image.bytesPerSample != 4) || image.IsPlanar())
        return nullptr;
    int const channels = image.organization.colorChannels;
    auto copy = floatImage(image.organization, IntRect(0, 0, image.Width(), image.Height()), channels);
    float const scale = image.maxValue > 0 ? 1.0f / float(image.maxValue) : 1.0f;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            float* out = TypedSample<float>(*copy, x, y, 0);
            int const sx = image.area.left + x, sy = image.area.top + y;
            for (int c = 0; c < channels; ++c)
                out[c] = image.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(image, sx, sy, c)) * scale
                                                   : *TypedSample<float>(image, sx, sy, c) * scale;
        }
    return copy;
}

}  // namespace

AutoAnalysisTools::AutoAnalysisTools()
{
    colorConversion = &ColorSpaceConversion::instance();
    codeValuesPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    targetLevel = ColorSpaceConversion::RLSE_code_grey18;
}

AutoAnalysisTools::~AutoAnalysisTools() = default;

bool AutoAnalysisTools::prepare()
{
    input.reset(), lcc.reset(), vspace.reset(), maxes.reset(), gaussian.reset(), modulation.reset();
    satWeighting.reset(), edgeMask.reset();
    return true;
}

namespace {

// One channel sample of a 16-bit or float image at (x, y) from its corner,
// times scale.
inline float sampleAt(BFImageBuffer const& image, int x, int y, int c, float scale)
{
    int const sx = image.area.left + x, sy = image.area.top + y;
    return image.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(image, sx, sy, c)) * scale
                                     : *TypedSample<float>(image, sx, sy, c) * scale;
}

// Half the width and height with the 5-tap Gaussian, mirrored at the edges,
// samples times scale; rows in parallel.
BFImageBufferPtr halve(BFImageBuffer const& image, float scale)
{
    int const w = image.Width(), h = image.Height(), channels = image.organization.colorChannels;
    auto wide = floatImage(image.organization, IntRect(0, 0, w / 2, h), channels);
    auto result = floatImage(image.organization, IntRect(0, 0, w / 2, h / 2), channels);
    int const threads = std::max(1, std::min(4, (w * h) / 25000));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < h; ++y)
    {
        float* out = TypedSample<float>(*wide, 0, y, 0);
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int d = -2; d <= 2; ++d)
                    sum += kHalvingTaps[d + 2] * sampleAt(image, mirrored(2 * x + d, w), y, c, scale);
                out[x * channels + c] = sum;
            }
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < h / 2; ++y)
    {
        float const* rows[5];
        for (int d = -2; d <= 2; ++d)
            rows[d + 2] = TypedSample<float>(*wide, 0, mirrored(2 * y + d, h), 0);
        float* out = TypedSample<float>(*result, 0, y, 0);
        for (int i = 0; i < (w / 2) * channels; ++i)
        {
            float sum = 0.0f;
            for (int d = 0; d < 5; ++d)
                sum += kHalvingTaps[d] * rows[d][i];
            out[i] = sum;
        }
    }
    return result;
}

}  // namespace

BFImageBufferPtr AutoAnalysisTools::convolve_2x(BFImageBuffer const& image)
{
    return halve(image, 1.0f);
}

BFImageBufferPtr AutoAnalysisTools::reduceToAnalysisSize(BFImageBufferPtr const& image, int target) const
{
    if (!image || (image->bytesPerSample != 2 && image->bytesPerSample != 4) || image->IsPlanar())
        return nullptr;
    // Always a new float image of our own: the caller's raster may be shared
    // or cached. The first halving reads the caller's samples directly.
    float const scale = image->maxValue > 0 ? 1.0f / float(image->maxValue) : 1.0f;
    int side = std::min(image->Width(), image->Height());
    if (side <= 2 * target || side < 2)
        return normalisedCopy(*image);
    BFImageBufferPtr result = halve(*image, scale);
    side = std::min(result->Width(), result->Height());
    while (side > 2 * target && side >= 2)
    {
        result = convolve_2x(*result);
        side = std::min(result->Width(), result->Height());
    }
    return result;
}

bool AutoAnalysisTools::makeImages(BFImageBuffer const& image)
{
    IntRect const area = image.area;
    auto make = [&](BFImageBufferPtr& target, int channels, int maxValue) {
        if (target && target->area == area)
            return;
        PixelOrganization org(ColorModelRGB, channels, false);
        org.SetColorSpace(ColorManager::kRLSE);
        target = std::make_shared<BFImageBuffer>(org, area, 4);
        target->maxValue = maxValue;
    };
    int const top = ColorSpaceConversion::RLSE_code_max;
    make(lcc, 3, top), make(vspace, 3, top), make(maxes, 1, top), make(gaussian, 1, 1);
    make(modulation, 1, 1), make(satWeighting, 1, 1), make(edgeMask, 1, 1);
    return true;
}

void AutoAnalysisTools::clearFlags()
{
    vspaceDone = meanDone = modulationDone = gaussianDone = false;
    edgeMaskDone = maxesDone = satWeightingDone = false;
    highlightColorValid = false;
}

bool AutoAnalysisTools::setInputImage(BFImageBufferPtr image)
{
    if (!image || image->bytesPerSample != 4 || image->organization.colorChannels != 3 ||
        image->organization.hasAlpha)
        return false;
    int const model = image->organization.colorSpace;
    if (model != ColorManager::kProPhotoRGB && model != ColorManager::kLinearProPhotoRGB)
        return false;
    input = image;
    makeImages(*image);
    if (!setSharedImages(input, edgeMask, input->area))
        return false;
    if (model == ColorManager::kProPhotoRGB)
    {
        if (!colorConversion->ProPhoto_to_LinearROM(*input, *input, false))
            return false;
        input->maxValue = 1;
        input->organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    }
    if (!colorConversion->cameraToRLSE(*input, *input, false))
        return false;
    lcc->organization.SetColorSpace(ColorManager::kRLSE);
    if (!colorConversion->RLSEToLCC(*input, *lcc, false))
        return false;
    int const w = input->Width(), h = input->Height();
    int const insetX = int(float(w) * centerInset), insetY = int(float(h) * centerInset);
    centerRect = IntRect(insetX, insetY, w - insetX, h - insetY);
    if (!setCircularKernel(modulationWindow < 4 ? 1.4f : 2.25f, false))
        return false;
    clearFlags();
    return true;
}
