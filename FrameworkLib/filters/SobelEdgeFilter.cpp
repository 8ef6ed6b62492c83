/*
 * Computes gradient magnitudes by correlating the image with two kernels, one the transpose of the
 * other, and taking the root of the summed squares. The apply() forms settle the area and swap in
 * a luminance image if asked, then leave the work to the base class. filter() runs one typed pass
 * per output channel, or a single vector pass that also stores both gradients. Each pass uses
 * precomputed taps inside and the full kernels with mirrored coordinates at the border.
 */
#include "SobelEdgeFilter.h"

#include "ColorSpaceConversion.h"
#include "FilterSamples.h"
#include "ParallelTeam.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{

// Magnitudes are never negative; integer outputs saturate at their type's
// largest value and are truncated.
template <typename Out>
Out saturated(float v)
{
    v = std::max(v, 0.0f);
    if (std::is_integral<Out>::value)
        return Out(std::min(v, float(std::numeric_limits<Out>::max())));
    return Out(v);
}

}  // namespace

SobelEdgeFilter::SobelEdgeFilter(int size)
{
    setKernelSize(size);
}

SobelEdgeFilter::~SobelEdgeFilter()
{
    luminanceImage.reset();
}

void SobelEdgeFilter::setKernelSize(int size)
{
    // Zero keeps the current size and only rebuilds the kernels, which is how filter() calls it.
    if (size == 0)
        size = kernelSize;
    // Sizes other than 5 and 7 fall back to 3.
    kernelSize = (size == 5 || size == 7) ? size : 3;
    int const n = kernelSize;
    static float const pattern3[] = {-1, 0, 1};
    static float const weight3[] = {1, 2, 1};
    static float const pattern5[] = {-2, -1, 0, 1, 2};
    static float const weight5[] = {1, 1, 2, 1, 1};
    static float const pattern7[] = {-1, -2, -1, 0, 1, 2, 1};
    float weight7[7];
    // The row weights fall off as a Gaussian from 1 at the centre row to exp(-9/24.5), about 0.69,
    // at the outer rows.
    for (int r = 0; r < 7; ++r)
        weight7[r] = std::exp(-float((r - 3) * (r - 3)) / 24.5f);
    float const* pattern = n == 3 ? pattern3 : (n == 5 ? pattern5 : pattern7);
    float const* weight = n == 3 ? weight3 : (n == 5 ? weight5 : weight7);
    std::vector<float> x(size_t(n * n));
    std::vector<float> y(size_t(n * n));
    // The entries cancel to a total of zero, so the scale comes from the positive ones alone. For
    // size 3 they sum to 1 + 2 + 1 = 4, giving entries of 0.25 and 0.5; a step of height h across
    // the kernel then responds with h, whatever the kernel size.
    float positive = 0.0f;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            x[size_t(r * n + c)] = pattern[c] * weight[r];
            if (x[size_t(r * n + c)] > 0.0f)
                positive += x[size_t(r * n + c)];
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            x[size_t(r * n + c)] /= positive;
    // The vertical kernel is the transpose, taken after scaling so that both directions respond
    // with equal strength.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            y[size_t(r * n + c)] = x[size_t(c * n + r)];
    // The copies are packed n values to a row, so the position of an entry depends on the current
    // size.
    std::copy(x.begin(), x.end(), xKernel);
    std::copy(y.begin(), y.end(), yKernel);
    setKernelFromArray(x, n, n, false);
    setSecondKernelData(y.data(), n * n, false);
    setChannelModesAllowed(true, true, true, false);
}

bool SobelEdgeFilter::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // No pass here writes an alpha channel, so an output that has one is refused before the base
    // class sees it.
    if (output.organization.hasAlpha)
        return false;
    return SpatialFilter2D::setImages(input, output, area) && selectChannels(-1, -1);
}

float SobelEdgeFilter::magnitudeDivisor() const
{
    // This is the root of 3. Three channels with an equal gradient of 10 sum to 300 in squares,
    // and sqrt(300) / 1.732 brings the result back to 10.
    return channelMode == 3 ? 1.7320508f : 1.0f;
}

bool SobelEdgeFilter::filter()
{
    if (!inImg || !outImg || mskImg || !isFilterableLayout(*inImg) || !isFilterableLayout(*outImg) ||
        !trimSelectionToColours())
        return false;
    // The vector pass fills all three output channels at once, so it bypasses the loop over output
    // channels.
    if (vectorOutput)
        return convolve_XandY_vector();
    setKernelSize(0);
    bool done = true;
    for (int i = firstOutChannel; i <= lastOutChannel; ++i)
    {
        int first = firstInChannel;
        int last = lastInChannel;
        // Mode 1 pairs channels one to one: with inputs starting at 1 and outputs at 0, output 2
        // reads input 3. In the other modes each output combines the whole selected input range.
        if (channelMode == 1)
            first = last = firstInChannel + (i - firstOutChannel);
        int const bytes = inImg->bytesPerSample;
        if (bytes != 1 && bytes != 2 && bytes != 4)
            return false;
        // The lambda arguments carry only a type; the nesting selects the instance for each pair
        // of input and output sample types.
        bool const ok = FilterSamples::bySampleType(bytes, [&](auto in) {
            return FilterSamples::bySampleType(outImg->bytesPerSample, [&](auto out) {
                return convolve_XandY<decltype(in), decltype(out)>(first, last, i);
            });
        });
        // A failed channel does not stop the later ones, but it makes the whole call return false.
        done = done && ok;
    }
    return done;
}

// Writes one output channel from input channels first to last. Squares are added over the channels
// before the root is taken, so gradients of opposite sign in two channels reinforce rather than
// cancel.
template <typename In, typename Out>
bool SobelEdgeFilter::convolve_XandY(int first, int last, int outputChannel)
{
    if (!buildKernelTaps(*inImg) || !buildSecondKernelTaps(*inImg) || !computeInnerArea(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    float const divisor = magnitudeDivisor();
    IntRect const inner = innerArea;
    IntRect const area = processingArea;
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
    if (!inner.IsEmpty())
    {
        int const n = inner.right - inner.left;
#pragma omp parallel num_threads(team.size())
        {
            // One set of row buffers per thread; sum collects the squares of all channels for the
            // current row.
            std::vector<float> gx(static_cast<size_t>(n)), gy(static_cast<size_t>(n)), sum(static_cast<size_t>(n));
#pragma omp for schedule(dynamic, 4)
            for (int y = inner.top; y < inner.bottom; ++y)
            {
                // The buffer is reused from row to row, so the previous row's squares must be
                // cleared.
                std::fill(sum.begin(), sum.end(), 0.0f);
                for (int c = first; c <= last; ++c)
                {
                    // Points at the first inner pixel of channel c; stepping by pixelStep stays in
                    // that channel for interleaved data.
                    In const* src = TypedSample<In>(in, inner.left, y, c);
                    FilterSamples::correlateStrided(src, n, in.pixelStep, tapOffsets.data(), tapWeights.data(),
                                                    tapCount, gx.data());
                    FilterSamples::correlateStrided(src, n, in.pixelStep, secondTapOffsets.data(),
                                                    secondTapWeights.data(), secondTapCount, gy.data());
                    for (int i = 0; i < n; ++i)
                        sum[size_t(i)] += gx[size_t(i)] * gx[size_t(i)] + gy[size_t(i)] * gy[size_t(i)];
                }
                Out* dst = TypedSample<Out>(out, inner.left, y, outputChannel);
                // Gradients of 3 and 4 in a single channel give sqrt(9 + 16) = 5. The division
                // comes before saturation, so an integer output is cut off only if the scaled
                // value is too large.
                for (int i = 0; i < n; ++i)
                    dst[i * out.pixelStep] = saturated<Out>(std::sqrt(sum[size_t(i)]) / divisor);
            }
        }
    }
    if (!needsBorderPass)
        return true;
    int const k = kernelSize;
    IntRect const bounds = in.area;
    // The tap offsets would run past the input here, so each kernel position is looked up by
    // coordinate. Both gradients share the one sample read.
    FilterSamples::forEachBorderPixel(area, inner, team.size(), [&](int x, int y) {
        float sum = 0.0f;
        for (int c = first; c <= last; ++c)
        {
            float gx = 0.0f, gy = 0.0f;
            for (int r = 0; r < k; ++r)
            {
                // Subtracting k / 2 centres the window: for size 3, r from 0 to 2 gives offsets -1
                // to 1. The last valid row is bottom - 1.
                int const v = mirrorCoordinate(y + r - k / 2, bounds.top, bounds.bottom - 1);
                for (int q = 0; q < k; ++q)
                {
                    int const u = mirrorCoordinate(x + q - k / 2, bounds.left, bounds.right - 1);
                    float const s = float(*TypedSample<In>(in, u, v, c));
                    gx += s * kernelValues[size_t(r * k + q)];
                    gy += s * secondKernelValues[size_t(r * k + q)];
                }
            }
            sum += gx * gx + gy * gy;
        }
        *TypedSample<Out>(out, x, y, outputChannel) = saturated<Out>(std::sqrt(sum) / divisor);
    });
    return true;
}

// Unlike the scalar pass, this adds the signed gradients of the three channels before squaring, so
// 3 in one channel and -3 in another cancel to 0. The magnitude is not divided by
// magnitudeDivisor().
bool SobelEdgeFilter::convolve_XandY_vector()
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    if (in.bytesPerSample != 4 || out.bytesPerSample != 4 || in.organization.colorChannels != 3 ||
        out.organization.colorChannels != 3 || !buildKernelTaps(in) || !buildSecondKernelTaps(in) ||
        !computeInnerArea(false))
        return false;
    int const k = kernelSize;
    IntRect const inner = innerArea;
    IntRect const area = processingArea;
    IntRect const bounds = in.area;
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
#pragma omp parallel for schedule(static) num_threads(team.size())
    // Inner and border pixels share one loop, with the test made per pixel; an empty inner area
    // simply sends every pixel down the mirrored path.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            bool const inside = y >= inner.top && y < inner.bottom && x >= inner.left && x < inner.right;
            float gx = 0.0f, gy = 0.0f;
            for (int c = 0; c < 3; ++c)
            {
                if (inside)
                {
                    float const* p = TypedSample<float>(in, x, y, c);
                    for (int t = 0; t < tapCount; ++t)
                        gx += p[tapOffsets[size_t(t)]] * tapWeights[size_t(t)];
                    for (int t = 0; t < secondTapCount; ++t)
                        gy += p[secondTapOffsets[size_t(t)]] * secondTapWeights[size_t(t)];
                    // The tap sums are complete for this channel; going on would add the same
                    // window a second time.
                    continue;
                }
                for (int r = 0; r < k; ++r)
                {
                    int const v = mirrorCoordinate(y + r - k / 2, bounds.top, bounds.bottom - 1);
                    for (int q = 0; q < k; ++q)
                    {
                        int const u = mirrorCoordinate(x + q - k / 2, bounds.left, bounds.right - 1);
                        float const s = *TypedSample<float>(in, u, v, c);
                        gx += s * kernelValues[size_t(r * k + q)];
                        gy += s * secondKernelValues[size_t(r * k + q)];
                    }
                }
            }
            // The three results go to consecutive samples from channel 0: magnitude, then
            // horizontal and vertical gradient, both signed.
            float* o = TypedSample<float>(out, x, y, 0);
            o[0] = std::sqrt(gx * gx + gy * gy);
            o[1] = gx;
            o[2] = gy;
        }
    return true;
}

// The image is held in a member, so it stays alive while apply() passes a reference to it on to
// the base class.
bool SobelEdgeFilter::prepareLuminance(BFImageBuffer const& input)
{
    luminanceImage = ColorSpaceConversion::instance().LuminanceChannel(input, input.area);
    return luminanceImage != nullptr;
}

bool SobelEdgeFilter::apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // An empty area stands for the whole input.
    IntRect const a = area.IsEmpty() ? input.area : area;
    if (!useLuminance)
        return SpatialFilter2D::apply(input, output, a);
    if (!prepareLuminance(input))
        return false;
    return SpatialFilter2D::apply(*luminanceImage, output, a);
}

bool SobelEdgeFilter::apply(BFImageBuffer const& input, BFImageBuffer& output, int inputChannel, int outputChannel,
                            IntRect const& area)
{
    // Explicit channel numbers are refused with luminance, where the input is replaced by a
    // derived image.
    if (useLuminance)
        return false;
    return SpatialFilter2D::apply(input, output, inputChannel, outputChannel, area.IsEmpty() ? input.area : area);
}

// The forms that take a second input image are not supported and leave the output untouched.
bool SobelEdgeFilter::apply(BFImageBuffer const&, BFImageBuffer const&, BFImageBuffer&, IntRect const&)
{
    return false;
}

bool SobelEdgeFilter::apply(BFImageBuffer const&, BFImageBuffer const&, BFImageBuffer&, int, int, IntRect const&)
{
    return false;
}

BFImageBufferPtr SobelEdgeFilter::applyToNewImage(BFImageBuffer const& input, IntRect const& area)
{
    IntRect const a = area.IsEmpty() ? input.area : area;
    // With luminance the result has one gray channel; otherwise it keeps the input's organization,
    // and an input with alpha then makes setImages() refuse the output.
    PixelOrganization const org =
        useLuminance ? PixelOrganization(input.organization, 1, ColorModelGray) : input.organization;
    // The new image covers exactly the requested area, in the input's coordinates.
    auto image = std::make_shared<BFImageBuffer>(org, a, outputBytesPerSample);
    if (!apply(input, *image, a))
        return nullptr;
    return image;
}

BFImageBufferPtr SobelEdgeFilter::applyToNewImage(BFImageBuffer const& input, int inputChannel, int outputChannel,
                                                  IntRect const& area)
{
    if (useLuminance)
        return nullptr;
    IntRect const a = area.IsEmpty() ? input.area : area;
    auto image = std::make_shared<BFImageBuffer>(input.organization, a, outputBytesPerSample);
    if (!apply(input, *image, inputChannel, outputChannel, a))
        return nullptr;
    return image;
}

bool SobelEdgeFilter::run()
{
    // Compute modes other than 2 return true without filtering, so a true result alone does not
    // show that the output was written.
    if (computeMode != 2)
        return true;
    processorRun = 1;
    return filter();
}

// values must hold kernelSize * kernelSize entries, row by row. They are copied unscaled into a
// float image, so negative entries stay negative.
BFImageBufferPtr SobelEdgeFilter::kernelImage(float const* values) const
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                 IntRect(0, 0, kernelSize, kernelSize), 4);
    for (int y = 0; y < kernelSize; ++y)
        for (int x = 0; x < kernelSize; ++x)
            *TypedSample<float>(*image, x, y, 0) = values[y * kernelSize + x];
    return image;
}
