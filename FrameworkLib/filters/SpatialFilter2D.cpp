/*
 * Correlates an image with a small kernel, optionally weighting each neighbour by a mask, and
 * supplies the ways to size and fill that kernel. An apply call binds the images, selects channels
 * and runs filter(), which picks the sample types and hands over to applyFilter or
 * applyFilter_with_mask. Those turn the kernel into a list of memory offsets, use it where the
 * whole kernel fits, and fold coordinates back at the edges elsewhere. Images, areas, channel
 * range and both kernels are members, so the kernel must be sized before it is filled, and filled
 * before filter() runs.
 */
#include "SpatialFilter2D.h"

#include "ColorTableMetaType.h"
#include "FilterSamples.h"
#include "ParallelTeam.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

SpatialFilter2D::SpatialFilter2D()
{
    setChannelModesAllowed(true, true, true, true);
}

// The margin is the largest half-size among both kernels, in either direction. Kernels of 5 x 3
// and 1 x 7 give max(2, 1, 0, 3) = 3.
void SpatialFilter2D::updateMargin()
{
    m_margin =
        std::max(std::max(kernelRows / 2, kernelColumns / 2), std::max(secondKernelRows / 2, secondKernelColumns / 2));
}

// ---- Images and areas

bool SpatialFilter2D::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    assign_inImg(input);
    assign_outImg(output);
    processingArea = area.IsEmpty() ? output.area : area;
    // The areas must nest: processing area inside output, output inside input. The images are
    // already bound when this fails, so a false return does not restore the previous ones.
    if (!processingArea.EnclosedBy(output.area) || !output.area.EnclosedBy(input.area))
        return false;
    return checkBoundImages() && computeInnerArea(false);
}

// Null pointers are refused before any member changes. Otherwise the filter shares ownership of
// both buffers, and a mask bound earlier stays in force and is checked against the new images.
bool SpatialFilter2D::setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    if (!input || !output)
        return false;
    inImg = input;
    outImg = output;
    inArea = input->area;
    outArea = output->area;
    processingArea = area.IsEmpty() ? output->area : area;
    if (!processingArea.EnclosedBy(output->area) || !output->area.EnclosedBy(input->area))
        return false;
    return checkBoundImages() && computeInnerArea(false);
}

// The mask must be one-channel and cover the processing area grown by the
// kernels' reach, as far as the input goes.
bool SpatialFilter2D::checkBoundImages()
{
    if (!inImg || !outImg)
        return false;
    if (!mskImg)
        return true;
    if (mskImg->organization.colorChannels != 1)
        return false;
    // Both kernels count here, because the mask is checked once, before it is known which of them
    // will run.
    int const h = std::max(kernelColumns, secondKernelColumns) / 2;
    int const v = std::max(kernelRows, secondKernelRows) / 2;
    // Clipping to the input means a mask the size of the input is enough at the edges. With 3
    // columns and both areas spanning x 0 to 10, the grown range -1 to 11 is cut back to 0 to 10.
    IntRect const needed = processingArea.Expanded(h, v).Intersection(inImg->area);
    return needed.EnclosedBy(mskImg->area);
}

bool SpatialFilter2D::setImagesWithMask(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                                        IntRect const& area)
{
    // The mask is bound first because setImages validates whatever mask is set at that moment.
    assign_mskImg(mask);
    return setImages(input, output, area);
}

// The part of the bounds the kernels read to produce the area. With 5 columns, bounds of 0 to 100
// and an area of 0 to 10, the reach is 2 and the result spans 0 to 12.
IntRect SpatialFilter2D::requiredInputArea(IntRect const& bounds, IntRect const& area) const
{
    int const h = std::max(kernelColumns, secondKernelColumns) / 2;
    int const v = std::max(kernelRows, secondKernelRows) / 2;
    return area.Expanded(h, v).Intersection(bounds);
}

// Finds the pixels whose whole kernel lies inside the input, and inside the mask if there is one,
// so the fast loops can use plain offsets without bounds checks. The area is grown by the kernel's
// reach, clipped, then shrunk again. For 3 columns with input and processing area both 0 to 10,
// the inner range is 1 to 9; if the input extends at least one pixel further on each side, it is
// the full 0 to 10.
bool SpatialFilter2D::computeInnerArea(bool secondKernel)
{
    if (!inImg)
        return false;
    int const h = (secondKernel ? secondKernelColumns : kernelColumns) / 2;
    int const v = (secondKernel ? secondKernelRows : kernelRows) / 2;
    IntRect grown = processingArea.Expanded(h, v).Intersection(inImg->area);
    if (mskImg)
        grown = grown.Intersection(mskImg->area);
    innerArea = IntRect(grown.left + h, grown.top + v, grown.right - h, grown.bottom - v);
    // When the kernel fits nowhere, the rectangle is reset to an empty one, since shrinking can
    // leave left beyond right. The border pass then handles the entire processing area.
    if (innerArea.IsEmpty() || processingArea.IsEmpty())
        innerArea = IntRect();
    needsBorderPass = !(innerArea == processingArea);
    return true;
}

void SpatialFilter2D::clipInnerArea(IntRect const& area)
{
    innerArea = innerArea.Intersection(area);
    if (mskImg)
        innerArea = innerArea.Intersection(mskImg->area);
}

bool SpatialFilter2D::isValidArea(BFImageBuffer const& image, IntRect const& area)
{
    return area.left < area.right && area.top < area.bottom && area.EnclosedBy(image.area);
}

bool SpatialFilter2D::areImagesCompatible(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer const& c)
{
    return c.area.EnclosedBy(a.area) && c.area.EnclosedBy(b.area) && a.bytesPerSample == b.bytesPerSample &&
           b.bytesPerSample == c.bytesPerSample;
}

// The row loops rely on this layout: interleaved samples, colour first, no padding between pixels.
// Channel k of a pixel is then k samples after its start, which is how applyFilter picks channels
// out of a row of sums.
bool SpatialFilter2D::isFilterableLayout(BFImageBuffer const& image)
{
    int const b = image.bytesPerSample;
    return image.data && (b == 1 || b == 2 || b == 4) && !image.IsPlanar() && image.organization.ColorStart() == 0 &&
           image.pixelStep == image.organization.totalChannels && image.channelStep == 1;
}

bool SpatialFilter2D::imagesAreFilterable()
{
    if (!inImg || !outImg || !isFilterableLayout(*inImg) || !isFilterableLayout(*outImg))
        return false;
    // Input and output share one sample type in the filter templates, so their sizes must match;
    // the mask has its own type and may differ. The call to trimSelectionToColours also narrows
    // the stored channel range, so this check has a side effect.
    if (inImg->bytesPerSample != outImg->bytesPerSample || !trimSelectionToColours())
        return false;
    return !mskImg || (isFilterableLayout(*mskImg) && mskImg->organization.colorChannels == 1);
}

bool SpatialFilter2D::trimSelectionToColours()
{
    // The selection counts an alpha channel as a channel; it is copied, not filtered.
    lastInChannel = std::min(lastInChannel, inImg->organization.colorChannels - 1);
    // With three colours and alpha, a selection of 0 to 3 becomes 0 to 2. A selection that held
    // nothing but alpha ends up with first above last and is refused below.
    lastOutChannel = std::min(lastOutChannel, outImg->organization.colorChannels - 1);
    return firstInChannel >= 0 && firstOutChannel >= 0 && firstInChannel <= lastInChannel &&
           firstOutChannel <= lastOutChannel;
}

// Ranges of equal length map one to one: inputs 1 to 2 into outputs 0 to 1 send input 2 to output
// 1. With unequal lengths, every input channel maps to the first selected output channel.
int SpatialFilter2D::outputChannelFor(int inputChannel) const
{
    if (lastInChannel - firstInChannel == lastOutChannel - firstOutChannel)
        return firstOutChannel + (inputChannel - firstInChannel);
    return firstOutChannel;
}

// ---- Running

bool SpatialFilter2D::apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    return applyTo(input, nullptr, output, -1, -1, area);
}

bool SpatialFilter2D::apply(BFImageBuffer const& input, BFImageBuffer& output, int inputChannel, int outputChannel,
                            IntRect const& area)
{
    return applyTo(input, nullptr, output, inputChannel, outputChannel, area);
}

bool SpatialFilter2D::apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                            IntRect const& area)
{
    return applyTo(input, &mask, output, -1, -1, area);
}

bool SpatialFilter2D::apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                            int inputChannel, int outputChannel, IntRect const& area)
{
    return applyTo(input, &mask, output, inputChannel, outputChannel, area);
}

bool SpatialFilter2D::applyTo(BFImageBuffer const& input, BFImageBuffer const* mask, BFImageBuffer& output,
                              int inputChannel, int outputChannel, IntRect const& area)
{
    IntRect const a = area.IsEmpty() ? output.area : area;
    if (mask)
    {
        if (!setImagesWithMask(input, *mask, output, a))
            return false;
    }
    else
    {
        // A mask left from an earlier call would otherwise be validated against the new images and
        // then applied by filter().
        mskImg.reset();
        mskArea = IntRect();
        if (!setImages(input, output, a))
            return false;
    }
    // Channels are selected after the images are bound, and a refused selection stops the call
    // before a pixel is written.
    return selectChannels(inputChannel, outputChannel) && filter();
}

bool SpatialFilter2D::filter()
{
    if (!imagesAreFilterable())
        return false;
    // The sample value passed to the lambda serves for its type alone, which turns the run-time
    // byte size into a template argument. A masked run dispatches a second time on the mask's own
    // size, so an 8-bit mask can serve a float image.
    bool const done = FilterSamples::bySampleType(outImg->bytesPerSample, [&](auto sample) {
        using T = decltype(sample);
        if (!mskImg)
            return applyFilter<T>();
        return FilterSamples::bySampleType(mskImg->bytesPerSample,
                                           [&](auto mask) { return applyFilter_with_mask<T, decltype(mask)>(); });
    });
    // Alpha is copied only after the colour pass succeeds. If that copy is refused, the result is
    // false although the colour channels have already been written.
    return done && copyAlpha(*inImg, *outImg);
}

namespace
{

template <typename T>
void copyAlphaSamples(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // The alpha positions are looked up separately, since the two images may place alpha at
    // different indices and have different pixel steps.
    int const a = input.organization.AlphaIndex();
    int const b = output.organization.AlphaIndex();
    for (int y = area.top; y < area.bottom; ++y)
    {
        T const* in = TypedSample<T>(input, area.left, y, a);
        T* out = TypedSample<T>(output, area.left, y, b);
        for (int x = 0; x < area.right - area.left; ++x)
            out[x * output.pixelStep] = in[x * input.pixelStep];
    }
}

}  // namespace

bool SpatialFilter2D::copyAlpha(BFImageBuffer const& input, BFImageBuffer& output) const
{
    if (!output.organization.hasAlpha)
        return true;
    // An output with alpha needs an input with alpha of the same sample size, because the samples
    // are moved without conversion.
    if (!input.organization.hasAlpha || input.bytesPerSample != output.bytesPerSample)
        return false;
    IntRect const area = processingArea.Intersection(output.area).Intersection(input.area);
    if (area.IsEmpty())
        return true;
    return FilterSamples::bySampleType(output.bytesPerSample, [&](auto sample) {
        copyAlphaSamples<decltype(sample)>(input, output, area);
        return true;
    });
}

// ---- Kernel sizing

bool SpatialFilter2D::allocateArrays(int rows, int columns, int secondRows, int secondColumns, int maskTaps)
{
    // Resizing discards everything: both kernels come back filled with zeros and the tap counts
    // are 0. Values must therefore be set after the size, and tap lists rebuilt after that.
    releaseKernels();
    kernelRows = oddKernelSize(rows);
    kernelColumns = oddKernelSize(columns);
    secondKernelRows = oddKernelSize(secondRows);
    secondKernelColumns = oddKernelSize(secondColumns);
    size_t const n = size_t(kernelRows) * size_t(kernelColumns);
    size_t const n2 = size_t(secondKernelRows) * size_t(secondKernelColumns);
    kernelValues.assign(n, 0.0f);
    tapWeights.assign(n, 0.0f);
    tapOffsets.assign(n, 0);
    secondKernelValues.assign(n2, 0.0f);
    secondTapWeights.assign(n2, 0.0f);
    secondTapOffsets.assign(n2, 0);
    maskTapOffsets.assign(size_t(std::max(maskTaps, 1)), 0);
    return true;
}

// Clears the arrays but keeps the row and column counts. The filter passes check for empty kernel
// values and return false until a kernel is allocated again.
void SpatialFilter2D::releaseKernels()
{
    kernelValues.clear();
    tapWeights.clear();
    tapOffsets.clear();
    secondKernelValues.clear();
    secondTapWeights.clear();
    secondTapOffsets.clear();
    maskTapOffsets.clear();
    tapCount = secondTapCount = maskTapCount = 0;
}

// Gives both kernels the same size, after rounding, and zeroes them. The setters below that start
// with this call therefore also erase the second kernel.
bool SpatialFilter2D::setKernelSize(int rows, int columns)
{
    int const r = oddKernelSize(rows);
    int const c = oddKernelSize(columns);
    return allocateArrays(r, c, r, c, r * c);
}

// Stores both passes as single rows, of 1 x a and 1 x b values, so tap lists built from either run
// horizontally. The mask offset list is shared by the two kernels, hence the larger length.
bool SpatialFilter2D::setSeparableKernelSizes(int firstLength, int secondLength)
{
    int const a = oddKernelSize(firstLength);
    int const b = oddKernelSize(secondLength);
    return allocateArrays(1, a, 1, b, std::max(a, b));
}

bool SpatialFilter2D::setIdentityKernel(int rows, int columns)
{
    setKernelSize(rows, columns);
    // Both sides are odd, so half the element count, rounded down, is the centre. For 3 x 5 that
    // is 15 / 2 = 7, which is row 1, column 2.
    kernelValues[kernelValues.size() / 2] = 1.0f;
    secondKernelValues[secondKernelValues.size() / 2] = 1.0f;
    return true;
}

bool SpatialFilter2D::setBoxKernel(int rows, int columns, bool normalise)
{
    setKernelSize(rows, columns);
    float const v = normalise ? 1.0f / float(kernelValues.size()) : 1.0f;
    std::fill(kernelValues.begin(), kernelValues.end(), v);
    return true;
}

namespace
{

float sumOf(float const* v, size_t n)
{
    float s = 0.0f;
    for (size_t i = 0; i < n; ++i)
        s += v[i];
    return s;
}

// Divides by the sum unless it is 0; false then.
bool normaliseValues(float* v, size_t n)
{
    float const s = sumOf(v, n);
    // Derivative kernels such as -1, 0, 1 sum to 0 and cannot be scaled this way, so they are left
    // as they are. Some callers ignore the false result and accept the kernel; others pass it on
    // as a failure.
    if (s == 0.0f)
        return false;
    for (size_t i = 0; i < n; ++i)
        v[i] /= s;
    return true;
}

// Odd sides guarantee a centre pixel, and the samples are read directly as floats from channel 0.
bool isKernelImage(BFImageBuffer const& image)
{
    return image.data && image.bytesPerSample == 4 && image.organization.colorChannels == 1 && !image.IsPlanar() &&
           (image.Width() & 1) == 1 && (image.Height() & 1) == 1;
}

}  // namespace

bool SpatialFilter2D::setCircularKernel(float radius, bool normalise)
{
    int const t = int(2.0f * radius + 1.0f);
    // The side is at least 3 and forced odd. A radius of 1 gives 3, a radius of 1.5 gives 4 and
    // then 5, and a radius of 2 gives 5.
    int const side = (t >= 4 ? t : 3) | 1;
    setKernelSize(side, side);
    int const c = side / 2;
    // Entries are set where the distance from the centre is within the radius. Radius 1 sets the
    // centre and its four direct neighbours, each 0.2 after normalising. Radius 1.5 sets the inner
    // 3 x 3 and leaves the outer ring of the 5 x 5 at zero, which buildTapList later drops.
    for (int r = 0; r < side; ++r)
        for (int q = 0; q < side; ++q)
            if (std::sqrt(float((r - c) * (r - c) + (q - c) * (q - c))) <= radius)
                kernelValues[size_t(r) * size_t(side) + size_t(q)] = 1.0f;
    if (normalise)
        normaliseValues(kernelValues.data(), kernelValues.size());
    return true;
}

bool SpatialFilter2D::setKernelFromArray(std::vector<float> const& values, int rows, int columns, bool normalise)
{
    setKernelSize(rows, columns);
    // Sizes that oddKernelSize would alter are refused, because the values would no longer line up
    // with rows and columns. By then the old kernel is gone, so a failure leaves a kernel of
    // zeros.
    if (rows != kernelRows || columns != kernelColumns || values.size() != kernelValues.size())
        return false;
    std::copy(values.begin(), values.end(), kernelValues.begin());
    if (normalise)
        normaliseValues(kernelValues.data(), kernelValues.size());
    return true;
}

// Fills an array that already has the right size, row by row from the image's top left. Only the
// number of entries is compared, not the shape. With normalise set, values that sum to 0 give
// false, yet they have been copied.
bool SpatialFilter2D::copyFromImage(BFImageBuffer const& image, std::vector<float>& values, int count, bool normalise)
{
    if (!isKernelImage(image) || int64_t(image.Width()) * image.Height() != count || values.size() != size_t(count))
        return false;
    size_t i = 0;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            values[i++] = *TypedSample<float>(image, x, y, 0);
    return !normalise || normaliseValues(values.data(), values.size());
}

bool SpatialFilter2D::setKernelFromImage(BFImageBuffer const& image, bool normalise)
{
    if (!isKernelImage(image))
        return false;
    setKernelSize(image.Height(), image.Width());
    // Normalising is left to the step below, so a kernel whose sum is 0 is accepted here rather
    // than reported as a failure. If rounding changed either side, the counts differ and the copy
    // fails.
    if (!copyFromImage(image, kernelValues, int(kernelValues.size()), false))
        return false;
    if (normalise)
        normaliseValues(kernelValues.data(), kernelValues.size());
    return true;
}

bool SpatialFilter2D::setKernelFromText(QString const& text, int rows, int columns, bool normalise)
{
    // Whatever lies between numbers is skipped, so commas, spaces, line breaks and brackets all
    // work as separators. The text "1, -2e1; .5" gives 1, -20 and 0.5.
    static QRegularExpression const number(QStringLiteral("[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?"));
    int const r = oddKernelSize(rows);
    int const c = oddKernelSize(columns);
    size_t const n = size_t(r) * size_t(c);
    std::vector<float> values;
    // Reading stops once the kernel is full, and further numbers are ignored. Too few numbers give
    // false before the current kernel is touched.
    for (auto it = number.globalMatch(text); it.hasNext() && values.size() < n;)
        values.push_back(it.next().captured(0).toFloat());
    if (values.size() < n)
        return false;
    return setKernelFromArray(values, r, c, normalise);
}

// ---- Kernel values

bool SpatialFilter2D::setKernel(BFImageBuffer const& image, bool normalise)
{
    // The kernel must already have been sized, since the image has to supply exactly as many
    // values as the array holds.
    return copyFromImage(image, kernelValues, int(kernelValues.size()), normalise);
}

bool SpatialFilter2D::setSecondKernel(BFImageBuffer const& image, bool normalise)
{
    return copyFromImage(image, secondKernelValues, int(secondKernelValues.size()), normalise);
}

bool SpatialFilter2D::copyKernelValues(float const* source, float* destination, int count, int rows, int columns,
                                       bool normalise)
{
    // The count must agree with the stated shape, and an empty kernel is refused.
    if (!source || !destination || count != rows * columns || count <= 0)
        return false;
    std::copy(source, source + count, destination);
    return !normalise || normaliseValues(destination, size_t(count));
}

bool SpatialFilter2D::setKernelData(float const* values, int count, bool normalise)
{
    // The sizes may have been enlarged without reallocating: check the array before writing to it.
    return size_t(count) == kernelValues.size() &&
           copyKernelValues(values, kernelValues.data(), count, kernelRows, kernelColumns, normalise);
}

// A negative count becomes a huge size_t and fails the comparison, so nothing is copied.
bool SpatialFilter2D::setSecondKernelData(float const* values, int count, bool normalise)
{
    return size_t(count) == secondKernelValues.size() &&
           copyKernelValues(values, secondKernelValues.data(), count, secondKernelRows, secondKernelColumns,
                            normalise);
}

// Replaces the second kernel and its size, leaving the first one untouched. The tap count is
// reset, so buildSecondKernelTaps or buildSecondKernelSpiral must run before the new values are
// used as taps.
bool SpatialFilter2D::setKernelValues(float const* values, int rows, int columns, bool normalise)
{
    if (!values)
        return false;
    secondKernelRows = std::max(rows, 0) | 1;
    secondKernelColumns = std::max(columns, 0) | 1;
    size_t const n = size_t(secondKernelRows) * size_t(secondKernelColumns);
    // Reads as many values as the rounded size needs: a request for 4 x 4 becomes 5 x 5, so the
    // caller must supply 25. Zero or negative sizes become 1.
    secondKernelValues.assign(values, values + n);
    secondTapWeights.assign(n, 0.0f);
    secondTapOffsets.assign(n, 0);
    secondTapCount = 0;
    if (normalise)
        normaliseValues(secondKernelValues.data(), n);
    return true;
}

// ---- Kernel images

bool SpatialFilter2D::makeGaussianKernel(BFImageBuffer& image, float sigma)
{
    if (!image.data || image.bytesPerSample != 4 || image.organization.hasAlpha || image.IsPlanar() ||
        (image.Width() & 1) == 0 || (image.Height() & 1) == 0)
        return false;
    int const w = image.Width();
    int const h = image.Height();
    float const e = 2.0f * sigma * sigma;
    std::vector<float> values(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float const dx = float(x - w / 2);
            float const dy = float(y - h / 2);
            values[size_t(y) * size_t(w) + size_t(x)] = std::exp(-(dx * dx + dy * dy) / e);
        }
    // Dividing by the sum makes up for the part of the bell cut off by the image edge. For 3 x 3
    // with sigma 1 the raw values are 1, 0.607 and 0.368 for centre, side and corner; they sum to
    // about 4.90, so the centre becomes about 0.204.
    normaliseValues(values.data(), values.size());
    // Each colour channel receives the same kernel.
    for (int c = 0; c < image.organization.colorChannels; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *TypedSample<float>(image, image.area.left + x, image.area.top + y, c) =
                    values[size_t(y) * size_t(w) + size_t(x)];
    return true;
}

BFImageBufferPtr SpatialFilter2D::gaussianKernelImage(float sigma, float extent)
{
    // The extent is the full width in units of sigma, not the half width. Sigma 2 with extent 6
    // gives 12, made odd as 13; a product below 1 gives a single pixel.
    int const side = std::max(int(extent * sigma), 0) | 1;
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), IntRect(0, 0, side, side), 4);
    makeGaussianKernel(*image, sigma);
    return image;
}

// ---- Tap lists

bool SpatialFilter2D::buildTapList(BFImageBuffer const& image, std::vector<int64_t>& offsets,
                                   std::vector<float> const& values, int rows, int columns, std::vector<float>& weights,
                                   int& count) const
{
    size_t const n = size_t(rows) * size_t(columns);
    count = 0;
    // A size changed without reallocating the values is caught here, before the loops index past
    // the array.
    if (n == 0 || values.size() != n)
        return false;
    // The lists are made large enough for a kernel without zeros. Only the first count entries are
    // valid afterwards, so loops must stop at count and not at the vector's size.
    offsets.resize(n);
    weights.resize(n);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            float const v = values[size_t(r) * size_t(columns) + size_t(c)];
            // Zero weights add nothing to the sum, so dropping them shortens the inner loops. A
            // kernel of zeros yields a count of 0 and still succeeds.
            if (v == 0.0f)
                continue;
            // Offsets count samples from the centre pixel, not bytes. With a row step of 300 and a
            // pixel step of 3, the corners of a 3 x 3 kernel are at -303, -297, 297 and 303. They
            // hold only for images with the same steps, so they are rebuilt for each image.
            offsets[size_t(count)] = int64_t(r - rows / 2) * image.rowStep + int64_t(c - columns / 2) * image.pixelStep;
            weights[size_t(count)] = v;
            ++count;
        }
    return true;
}

bool SpatialFilter2D::buildKernelTaps(BFImageBuffer const& image)
{
    return buildTapList(image, tapOffsets, kernelValues, kernelRows, kernelColumns, tapWeights, tapCount);
}

bool SpatialFilter2D::buildSecondKernelTaps(BFImageBuffer const& image)
{
    return buildTapList(image, secondTapOffsets, secondKernelValues, secondKernelRows, secondKernelColumns,
                        secondTapWeights, secondTapCount);
}

// Walks the same kernel in the same order as the image's tap list, so entry t of both lists means
// the same neighbour and one weight list serves both. The two kernels share maskTapOffsets, so the
// latest build replaces the previous one.
bool SpatialFilter2D::buildMaskTaps(BFImageBuffer const& mask, bool firstKernel)
{
    if (firstKernel)
        return buildTapList(mask, maskTapOffsets, kernelValues, kernelRows, kernelColumns, tapWeights, maskTapCount);
    return buildTapList(mask, maskTapOffsets, secondKernelValues, secondKernelRows, secondKernelColumns,
                        secondTapWeights, maskTapCount);
}

// Lists the taps ring by ring from the centre outwards, clockwise from each ring's top left
// corner. Ring R adds 8R taps, so the first 1, 9 or 25 entries form a complete 1 x 1, 3 x 3 or 5 x
// 5 square. Zero weights are kept, as dropping them would break those counts.
bool SpatialFilter2D::buildSpiralTaps(BFImageBuffer const& image, std::vector<int64_t>& offsets,
                                      std::vector<float> const& values, int side, std::vector<float>& weights,
                                      int& count) const
{
    size_t const n = size_t(side) * size_t(side);
    count = 0;
    if (side <= 0 || values.size() != n)
        return false;
    offsets.resize(n);
    weights.resize(n);
    int const m = side / 2;
    auto add = [&](int r, int c) {
        offsets[size_t(count)] = int64_t(r - m) * image.rowStep + int64_t(c - m) * image.pixelStep;
        weights[size_t(count)] = values[size_t(r) * size_t(side) + size_t(c)];
        ++count;
    };
    add(m, m);
    for (int R = 1; 2 * R + 1 <= side; ++R)
    {
        for (int c = m - R; c <= m + R; ++c)
            add(m - R, c);
        for (int r = m - R + 1; r <= m + R - 1; ++r)
            add(r, m + R);
        for (int c = m + R; c >= m - R; --c)
            add(m + R, c);
        for (int r = m + R - 1; r >= m - R + 1; --r)
            add(r, m - R);
    }
    return true;
}

// Writes to the same lists as buildKernelTaps, so whichever ran last determines their order. The
// rings need a square kernel; other shapes return false.
bool SpatialFilter2D::buildKernelSpiral(BFImageBuffer const& image)
{
    return kernelRows == kernelColumns &&
           buildSpiralTaps(image, tapOffsets, kernelValues, kernelRows, tapWeights, tapCount);
}

bool SpatialFilter2D::buildSecondKernelSpiral(BFImageBuffer const& image)
{
    return secondKernelRows == secondKernelColumns &&
           buildSpiralTaps(image, secondTapOffsets, secondKernelValues, secondKernelRows, secondTapWeights,
                           secondTapCount);
}

bool SpatialFilter2D::buildMaskSpiral(BFImageBuffer const& image, bool firstKernel)
{
    if (firstKernel)
        return kernelRows == kernelColumns &&
               buildSpiralTaps(image, maskTapOffsets, kernelValues, kernelRows, tapWeights, maskTapCount);
    return secondKernelRows == secondKernelColumns &&
           buildSpiralTaps(image, maskTapOffsets, secondKernelValues, secondKernelRows, secondTapWeights, maskTapCount);
}

// ---- The 2-D routines

template <typename T>
bool SpatialFilter2D::applyFilter()
{
    // Taps and inner area are rebuilt on each run, because the kernel, the images or their row
    // steps may have changed since setImages.
    if (!inImg || !outImg || kernelValues.empty() || !buildKernelTaps(*inImg) || !computeInnerArea(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    float const maxValue = float(out.maxValue);
    IntRect const inner = innerArea;
    IntRect const area = processingArea;
    int const first = firstInChannel;
    int const last = lastInChannel;
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));

    if (!inner.IsEmpty())
    {
        // A whole row is correlated as one run of samples, with channels interleaved, and the
        // selected channels are picked out afterwards. Neighbouring rows are still being read
        // while results are stored, so the output must not share the input's samples.
        int64_t const n = int64_t(inner.right - inner.left) * in.pixelStep;
#pragma omp parallel num_threads(team.size())
        {
            // Each thread has its own row of sums, allocated once and reused for the rows it
            // takes.
            std::vector<float> sums(static_cast<size_t>(n));
#pragma omp for schedule(dynamic, 4)
            for (int y = inner.top; y < inner.bottom; ++y)
            {
                FilterSamples::correlateRow(TypedSample<T>(in, inner.left, y, 0), n, tapOffsets.data(),
                                            tapWeights.data(), tapCount, sums.data());
                // Starting at sample k and stepping by a whole pixel extracts channel k from the
                // interleaved sums.
                for (int k = first; k <= last; ++k)
                    FilterSamples::storeRun(sums.data() + k, in.pixelStep,
                                            TypedSample<T>(out, inner.left, y, outputChannelFor(k)), out.pixelStep,
                                            inner.right - inner.left, maxValue);
            }
        }
    }
    if (!needsBorderPass)
        return true;

    int const rows = kernelRows;
    int const columns = kernelColumns;
    float const* const kernel = kernelValues.data();
    IntRect const bounds = in.area;
    // Near the edges, fixed offsets would leave the image, so each neighbour's coordinates are
    // folded back into the input one by one. This uses the full kernel, zeros included. The last
    // row or column is passed inclusively, hence the - 1.
    FilterSamples::forEachBorderPixel(area, inner, team.size(), [&](int x, int y) {
        for (int k = first; k <= last; ++k)
        {
            float s = 0.0f;
            for (int r = 0; r < rows; ++r)
            {
                int const v = mirrorCoordinate(y + r - rows / 2, bounds.top, bounds.bottom - 1);
                for (int c = 0; c < columns; ++c)
                {
                    int const u = mirrorCoordinate(x + c - columns / 2, bounds.left, bounds.right - 1);
                    s += float(*TypedSample<T>(in, u, v, k)) * kernel[r * columns + c];
                }
            }
            *TypedSample<T>(out, x, y, outputChannelFor(k)) = FilterSamples::stored<T>(s, maxValue);
        }
    });
    return true;
}

// Averages the neighbours with weights of mask times kernel, then divides by the sum of those
// weights, so masked-out pixels do not darken the result. With kernel 1, 1, 1, mask weights 0, 1,
// 1 and values 10, 20, 30, the result is 50 / 2 = 25. The kernel's overall scale cancels out.
template <typename T, typename M>
bool SpatialFilter2D::applyFilter_with_mask()
{
    if (!inImg || !outImg || !mskImg || kernelValues.empty() || !buildKernelTaps(*inImg) ||
        !buildMaskTaps(*mskImg, true) || !computeInnerArea(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer const& mask = *mskImg;
    BFImageBuffer& out = *outImg;
    FilterSamples::MaskScale const scale(mask.maxValue, invertMask);
    float const maxValue = float(out.maxValue);
    bool const blend = blendWithMask;
    IntRect const inner = innerArea;
    IntRect const area = processingArea;
    int const first = firstInChannel;
    int const last = lastInChannel;
    int const taps = tapCount;
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));

    // One pixel's result from its weighted neighbours (whose sum is positive).
    auto finish = [&](float total, float sum, float centre, float own) {
        float v = std::min(maxValue, std::max(0.0f, total / sum));
        // Blending mixes the filtered value with the original according to the mask at the centre.
        // A filtered 100 over an original 20 with a centre weight of 0.25 gives 25 + 15 = 40.
        if (blend)
            v = v * centre + (1.0f - centre) * own;
        return v;
    };

    if (!inner.IsEmpty())
    {
#pragma omp parallel num_threads(team.size())
        {
            std::vector<float> w(static_cast<size_t>(std::max(taps, 1)));
#pragma omp for schedule(dynamic, 4)
            for (int y = inner.top; y < inner.bottom; ++y)
                for (int x = inner.left; x < inner.right; ++x)
                {
                    M const* q = TypedSample<M>(mask, x, y, 0);
                    float sum = 0.0f;
                    // The weights depend on the position but not on the channel, so they are
                    // computed once per pixel and reused for each selected channel below.
                    for (int t = 0; t < taps; ++t)
                    {
                        w[size_t(t)] = scale(q[maskTapOffsets[size_t(t)]]) * tapWeights[size_t(t)];
                        sum += w[size_t(t)];
                    }
                    float const centre = scale(*q);
                    for (int k = first; k <= last; ++k)
                    {
                        T const* p = TypedSample<T>(in, x, y, k);
                        float total = 0.0f;
                        for (int t = 0; t < taps; ++t)
                            total += float(p[tapOffsets[size_t(t)]]) * w[size_t(t)];
                        // The input passes through unchanged where no weight is set.
                        *TypedSample<T>(out, x, y, outputChannelFor(k)) =
                            taps == 0 || !(sum > 0.0f)
                                ? *p
                                : FilterSamples::stored<T>(finish(total, sum, centre, float(*p)), maxValue);
                    }
                }
        }
    }
    if (!needsBorderPass)
        return true;

    int const rows = kernelRows;
    int const columns = kernelColumns;
    float const* const kernel = kernelValues.data();
    IntRect const bounds = in.area;
    IntRect const maskBounds = mask.area;
    FilterSamples::forEachBorderPixel(area, inner, team.size(), [&](int x, int y) {
        // The mask may cover a different area from the input, so its coordinates are folded into
        // its own bounds here and in the loops below.
        int const cx = mirrorCoordinate(x, maskBounds.left, maskBounds.right - 1);
        int const cy = mirrorCoordinate(y, maskBounds.top, maskBounds.bottom - 1);
        float const centre = scale(*TypedSample<M>(mask, cx, cy, 0));
        for (int k = first; k <= last; ++k)
        {
            float sum = 0.0f, total = 0.0f;
            for (int r = 0; r < rows; ++r)
            {
                int const v = mirrorCoordinate(y + r - rows / 2, bounds.top, bounds.bottom - 1);
                int const mv = mirrorCoordinate(y + r - rows / 2, maskBounds.top, maskBounds.bottom - 1);
                for (int c = 0; c < columns; ++c)
                {
                    int const u = mirrorCoordinate(x + c - columns / 2, bounds.left, bounds.right - 1);
                    int const mu = mirrorCoordinate(x + c - columns / 2, maskBounds.left, maskBounds.right - 1);
                    float const wt = scale(*TypedSample<M>(mask, mu, mv, 0)) * kernel[r * columns + c];
                    sum += wt;
                    total += float(*TypedSample<T>(in, u, v, k)) * wt;
                }
            }
            // Kept so that a pixel without positive total weight can be passed through exactly,
            // without a conversion to float and back.
            T const own = *TypedSample<T>(in, x, y, k);
            *TypedSample<T>(out, x, y, outputChannelFor(k)) =
                taps == 0 || !(sum > 0.0f) ? own
                                           : FilterSamples::stored<T>(finish(total, sum, centre, float(own)), maxValue);
        }
    });
    return true;
}

// Computes the same kind of correlation the direct way, with folded coordinates for every
// neighbour and no tap list, inner area or clamping. It takes float images and an odd square
// kernel, and the input needs at least as many channels as the output has colours.
bool SpatialFilter2D::reference(BFImageBuffer const& input, BFImageBuffer const& kernelImage, BFImageBuffer& output)
{
    if (input.bytesPerSample != 4 || output.bytesPerSample != 4 || kernelImage.bytesPerSample != 4 ||
        !output.area.EnclosedBy(input.area) || kernelImage.Width() != kernelImage.Height() ||
        (kernelImage.Width() & 1) == 0)
        return false;
    int const h = kernelImage.Width() / 2;
    int const kernelChannels = kernelImage.organization.colorChannels;
    int const channels = output.organization.colorChannels;
    IntRect const a = input.area;
    ParallelTeam team(threadsForArea(output.area, 0, FilterSamples::kParallelPixels));
#pragma omp parallel for schedule(static) num_threads(team.size())
    // The work is divided by channel, so no more threads are busy than there are colour channels.
    for (int k = 0; k < channels; ++k)
    {
        // Output channels beyond the kernel's last one reuse that last one, so a one-channel
        // kernel serves the whole image.
        int const kc = std::min(k, kernelChannels - 1);
        for (int y = output.area.top; y < output.area.bottom; ++y)
            for (int x = output.area.left; x < output.area.right; ++x)
            {
                float s = 0.0f;
                for (int i = 0; i <= 2 * h; ++i)
                    for (int j = 0; j <= 2 * h; ++j)
                    {
                        int const u = mirrorCoordinate(x - h + j, a.left, a.right - 1);
                        int const v = mirrorCoordinate(y - h + i, a.top, a.bottom - 1);
                        s += *TypedSample<float>(input, u, v, k) *
                             *TypedSample<float>(kernelImage, kernelImage.area.left + j, kernelImage.area.top + i, kc);
                    }
                *TypedSample<float>(output, x, y, k) = s;
            }
    }
    return true;
}

QVariant SpatialFilter2D::kernelTable(std::vector<float> const& taps)
{
    auto table = std::make_shared<ColorTable>();
    // The table has at least three entries. Shorter lists are padded with the zeros filled in
    // below, so two taps are followed by a 0.
    int const length = std::max(3, int(taps.size()));
    if (!table->setup(4, 1, length, nullptr, 1))
        return QVariant();
    float* entries = static_cast<float*>(table->data);
    std::fill(entries, entries + length, 0.0f);
    std::copy(taps.begin(), taps.end(), entries);
    return QVariant::fromValue(ColorTablePtr(table));
}

// Runs a CPU pass on images held on the device: download, bind as the current images, filter,
// upload. The output is downloaded too, so samples the pass does not write go back with the values
// they had.
bool SpatialFilter2D::filterDeviceImagesOnCPU(std::function<bool()> const& cpuPass)
{
    BFImageBufferPtr const input = downloadImage(gpuInImg);
    BFImageBufferPtr const output = downloadImage(gpuOutImg);
    if (!input || !output)
        return false;
    if (gpuMskImg)
    {
        // The mask has to be in place before setImages, which checks that it covers the needed
        // area.
        mskImg = downloadImage(gpuMskImg);
        if (!mskImg)
            return false;
        mskArea = mskImg->area;
    }
    int const firstIn = firstInChannel, lastIn = lastInChannel;
    int const firstOut = firstOutChannel, lastOut = lastOutChannel;
    // The qualified name bypasses overrides in derived classes, so just the base binding and
    // checks run here.
    if (!SpatialFilter2D::setImages(input, output, output->area))
        return false;
    // The pass must use the channels selected for the device images, so the saved range is put
    // back once the downloaded copies are bound.
    firstInChannel = firstIn;
    lastInChannel = lastIn;
    firstOutChannel = firstOut;
    lastOutChannel = lastOut;
    // A failed pass skips the upload and leaves the device's output as it was.
    return cpuPass() && uploadImage(output, gpuOutImg);
}
