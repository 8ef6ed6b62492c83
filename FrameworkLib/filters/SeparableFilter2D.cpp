/*
 * Applies a horizontal and then a vertical 1-D kernel to an image, on the compute device where it
 * accepts the run and on the processor otherwise. On the processor, filter_cpu picks sample types
 * and one of three routes: blocked passes with a few rows per thread, plain passes through the
 * intermediate image, or mask-weighted passes through it. The tap lists, maskTapOffsets and
 * innerArea are members rebuilt for each direction, so a pass has to run before the next direction
 * is prepared. Samples whose window leaves the ready-offset area are computed tap by tap with
 * mirrored coordinates.
 */
#include "SeparableFilter2D.h"

#include "FilterSamples.h"
#include "ParallelTeam.h"
#include "Xfer_CNV_Separable_Horizontal.h"
#include "Xfer_CNV_Separable_Horizontal_masking.h"
#include "Xfer_CNV_Separable_Vertical.h"
#include "Xfer_CNV_Separable_Vertical_masking.h"

#include <algorithm>

namespace
{

// One 1-D pass: the taps of one kernel over a source, written to a
// destination, the inner rows through ready offsets, the rest with mirrored
// reads along the pass's direction.
struct Pass
{
    BFImageBuffer const* source;
    BFImageBuffer* destination;
    // May be null: runPlain does not read it, while runMasked dereferences it, so the masked
    // callers test mskImg first.
    BFImageBuffer const* mask;
    IntRect cover;  // the destination samples the pass computes
    IntRect inner;  // of those, the ones whose window lies inside
    bool horizontal;
    float const* kernel;
    // The full kernel length, zero entries included; border pixels walk kernel with it. Inner
    // pixels walk offsets and weights with taps instead, and the two indexes must not be mixed.
    int length;
    // These pointers lead into vectors owned by the filter, so a Pass is valid only until the next
    // tap build rewrites or resizes them.
    int64_t const* offsets;
    int64_t const* maskOffsets;
    float const* weights;
    int taps;
    int firstChannel;
    int lastChannel;
    float maxValue;
    // Read only by the unmasked pass, through storedBy; runMasked chooses its own storing.
    bool clamp;
    int threads;

    bool isInner(int x, int y) const
    {
        return y >= inner.top && y < inner.bottom && x >= inner.left && x < inner.right;
    }
    // The source position of tap i of (x, y), mirrored about bounds.
    void tapAt(int x, int y, int i, IntRect const& bounds, int& u, int& v) const
    {
        // Centres the kernel on the sample: with length 5, i = 0..4 gives d = -2..2. The kernel is
        // not flipped, so entry 0 weighs the leftmost or topmost sample.
        int const d = i - length / 2;
        u = horizontal ? SpatialFilter2D::mirrorCoordinate(x + d, bounds.left, bounds.right - 1) : x;
        v = horizontal ? y : SpatialFilter2D::mirrorCoordinate(y + d, bounds.top, bounds.bottom - 1);
    }
};

// Integer runs set clamp and are held to the range 0 to maxValue; float runs leave it off, so
// negative and over-range sums survive both passes.
template <typename D>
D storedBy(Pass const& p, float v)
{
    return p.clamp ? FilterSamples::stored<D>(v, p.maxValue) : FilterSamples::storedUnclamped<D>(v, p.maxValue);
}

// Runs one unmasked direction. Inner rows are summed whole into a per-thread float row, then the
// selected channels are copied out with the destination's own pixel step; this is what lets source
// and destination have different layouts.
template <typename S, typename D>
void runPlain(Pass const& p)
{
    BFImageBuffer const& src = *p.source;
    BFImageBuffer& dst = *p.destination;
    IntRect const inner = p.inner;
    if (!inner.IsEmpty())
    {
        // Counts samples, not pixels: 100 pixels with a step of 4 give 400. A tap offset is the
        // same for every interleaved sample, so one correlation serves all channels at once.
        int64_t const n = int64_t(inner.right - inner.left) * src.pixelStep;
#pragma omp parallel num_threads(p.threads)
        {
            std::vector<float> sums(static_cast<size_t>(n));
#pragma omp for schedule(dynamic, 4)
            for (int y = inner.top; y < inner.bottom; ++y)
            {
                FilterSamples::correlateRow(TypedSample<S>(src, inner.left, y, 0), n, p.offsets, p.weights, p.taps,
                                            sums.data());
                for (int c = p.firstChannel; c <= p.lastChannel; ++c)
                {
                    D* out = TypedSample<D>(dst, inner.left, y, c);
                    float const* s = sums.data() + c;
                    for (int x = 0; x < inner.right - inner.left; ++x)
                        out[x * dst.pixelStep] = storedBy<D>(p, s[x * src.pixelStep]);
                }
            }
        }
    }
    // With no border left the pass is complete. An empty inner area differs from a non-empty
    // cover, so then every pixel goes through the mirrored loop below.
    if (inner == p.cover)
        return;
    FilterSamples::forEachBorderPixel(p.cover, inner, p.threads, [&](int x, int y) {
        for (int c = p.firstChannel; c <= p.lastChannel; ++c)
        {
            // Sums the full kernel, zero entries included, since the compact tap list holds ready
            // offsets that cannot be mirrored.
            float s = 0.0f;
            for (int i = 0; i < p.length; ++i)
            {
                int u, v;
                p.tapAt(x, y, i, src.area, u, v);
                s += float(*TypedSample<S>(src, u, v, c)) * p.kernel[i];
            }
            *TypedSample<D>(dst, x, y, c) = storedBy<D>(p, s);
        }
    });
}

// Runs one masked direction. Each tap's weight is the kernel entry times the scaled mask at that
// tap, and dividing by the weights' sum renormalises the kernel over what the mask admits. For
// kernel 0.25, 0.5, 0.25, mask 1, 1, 0 and samples 10, 20, 99, total is 12.5 and sum 0.75, giving
// about 16.7; the masked-out 99 has no effect.
template <typename S, typename D, typename M>
void runMasked(Pass const& p, FilterSamples::MaskScale const& scale, bool blend)
{
    BFImageBuffer const& src = *p.source;
    BFImageBuffer& dst = *p.destination;
    BFImageBuffer const& mask = *p.mask;
    IntRect const cover = p.cover;
    // Called only with a positive sum, so the division is defined. The quotient is clamped before
    // blending: with centre 0.25, a filtered value of 100 and an own value of 20 the result is 25
    // + 15 = 40. The own value comes from this pass's source, which in the vertical pass is the
    // horizontal result.
    auto finish = [&](float total, float sum, float centre, float own) {
        float v = std::min(p.maxValue, std::max(0.0f, total / sum));
        if (blend)
            v = v * centre + (1.0f - centre) * own;
        return v;
    };
#pragma omp parallel num_threads(p.threads)
    {
        // Sized for the full kernel because border pixels fill length entries, while inner ones
        // fill only taps. The weights are computed once per pixel and reused for each channel, as
        // the mask is read from its channel 0 alone.
        std::vector<float> w(static_cast<size_t>(std::max(p.length, 1)));
#pragma omp for schedule(dynamic, 4)
        for (int y = cover.top; y < cover.bottom; ++y)
            for (int x = cover.left; x < cover.right; ++x)
            {
                bool const inside = p.isInner(x, y);
                float sum = 0.0f;
                float centre;
                if (inside)
                {
                    M const* q = TypedSample<M>(mask, x, y, 0);
                    for (int t = 0; t < p.taps; ++t)
                        sum += (w[size_t(t)] = scale(q[p.maskOffsets[t]]) * p.weights[t]);
                    centre = scale(*q);
                }
                else
                {
                    // The mask is mirrored about its own area and the source, further down, about
                    // the source's; index i ties the two to the same kernel entry.
                    for (int i = 0; i < p.length; ++i)
                    {
                        int u, v;
                        p.tapAt(x, y, i, mask.area, u, v);
                        sum += (w[size_t(i)] = scale(*TypedSample<M>(mask, u, v, 0)) * p.kernel[i]);
                    }
                    int const cx = SpatialFilter2D::mirrorCoordinate(x, mask.area.left, mask.area.right - 1);
                    int const cy = SpatialFilter2D::mirrorCoordinate(y, mask.area.top, mask.area.bottom - 1);
                    centre = scale(*TypedSample<M>(mask, cx, cy, 0));
                }
                for (int c = p.firstChannel; c <= p.lastChannel; ++c)
                {
                    S const* at = TypedSample<S>(src, x, y, c);
                    float const own = float(*at);
                    float total = 0.0f;
                    if (inside)
                        for (int t = 0; t < p.taps; ++t)
                            total += float(at[p.offsets[t]]) * w[size_t(t)];
                    else
                        for (int i = 0; i < p.length; ++i)
                        {
                            int u, v;
                            p.tapAt(x, y, i, src.area, u, v);
                            total += float(*TypedSample<S>(src, u, v, c)) * w[size_t(i)];
                        }
                    // The source passes through unchanged where no weight is set.
                    bool const passes = p.taps == 0 || !(sum > 0.0f);
                    *TypedSample<D>(dst, x, y, c) =
                        passes ? FilterSamples::storedUnclamped<D>(own, p.maxValue)
                               : FilterSamples::stored<D>(finish(total, sum, centre, own), p.maxValue);
                }
            }
    }
}

}  // namespace

SeparableFilter2D::SeparableFilter2D()
{
    setChannelModesAllowed(true, true, false, false);
}

SeparableFilter2D::~SeparableFilter2D()
{
    gpuIntermediate.reset();
    intermediate.reset();
}

// The base call comes first because the intermediate is sized from the images and processing area,
// and it is skipped when the base rejects the images.
bool SeparableFilter2D::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    return SpatialFilter2D::setImages(input, output, area) && createIntermediateImage();
}

namespace
{

// An odd width gives the kernel a centre entry at Width() / 2, for example index 2 of 5, on which
// the tap distances rely. The null test on data comes first, so an image without samples is
// refused.
bool isKernelRow(BFImageBuffer const& image)
{
    return image.data && image.bytesPerSample == 4 && image.Height() == 1 && (image.Width() & 1) == 1 &&
           image.organization.colorChannels == 1;
}

// Returns an independent copy; writing to the image does not change the filter's kernel.
BFImageBufferPtr kernelRow(std::vector<float> const& values)
{
    auto image =
        std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), IntRect(0, 0, int(values.size()), 1), 4);
    image->maxValue = 1;
    image->organization.SetColorSpace(PixelOrganization::kColorSpaceEmbeddedProfile);
    std::copy(values.begin(), values.end(), static_cast<float*>(image->data));
    return image;
}

}  // namespace

bool SeparableFilter2D::setKernel(BFImageBuffer const& image, bool normalise)
{
    return isKernelRow(image) && SpatialFilter2D::setKernel(image, normalise);
}

// Once the base has accepted the kernel, a 7-row, 1-column size becomes 1 row of 7 columns. The
// rest of the class reads the vertical length from secondKernelColumns only, so leaving the size
// as a column would shrink the vertical window to one row.
bool SeparableFilter2D::setSecondKernel(BFImageBuffer const& image, bool normalise)
{
    if (!isKernelRow(image) || !SpatialFilter2D::setSecondKernel(image, normalise))
        return false;
    if (secondKernelRows > secondKernelColumns)
    {
        secondKernelColumns = secondKernelRows;
        secondKernelRows = 1;
    }
    return true;
}

// Sizes are set before the kernels are installed, and the chain stops at the first failure without
// undoing earlier steps: if the vertical kernel is refused, the new sizes and the horizontal
// kernel remain.
bool SeparableFilter2D::setKernels(BFImageBuffer const& horizontal, BFImageBuffer const& vertical, bool normalise)
{
    return setSeparableKernelSizes(horizontal.Width(), vertical.Width()) && setKernel(horizontal, normalise) &&
           setSecondKernel(vertical, normalise);
}

bool SeparableFilter2D::setKernels(BFImageBuffer const& image, bool normalise)
{
    return setKernels(image, image, normalise);
}

BFImageBufferPtr SeparableFilter2D::horizontalKernel() const
{
    return kernelRow(kernelValues);
}

BFImageBufferPtr SeparableFilter2D::verticalKernel() const
{
    return kernelRow(secondKernelValues);
}

// The device is tried only in device mode. When filter_gpu returns false, deviceFallback records
// it and the same processor code runs through filterDeviceImagesOnCPU, so the caller sees failure
// only if that fails too.
bool SeparableFilter2D::filter()
{
    if (!selectChannels(-1, -1))
        return false;
    if (!deviceMode)
        return filter_cpu();
    if (filter_gpu())
        return true;
    deviceFallback = 1;
    return filterDeviceImagesOnCPU([this] { return filter_cpu(); });
}

// All checks precede the first launch, and the horizontal pass writes only to gpuIntermediate. If
// it fails, the vertical pass is not started and the processor can take over.
bool SeparableFilter2D::filter_gpu()
{
    if (!gpuInImg || !gpuOutImg || !device || kernelValues.empty() || secondKernelValues.empty())
        return false;
    imgDesc const in = gpuInImg->descriptor();
    imgDesc const out = gpuOutImg->descriptor();
    if (in.bytesPerChannel != 4 || out.bytesPerChannel != 4 || in.channels != out.channels ||
        !gpuOutImg->area().EnclosedBy(gpuInImg->area()))
        return false;
    // The device passes weigh by the device mask as it is: a host mask alone,
    // blending and inverted masks stay with the processor.
    if ((mskImg && !gpuMskImg) || (gpuMskImg && (blendWithMask || invertMask || gpuMskImg->descriptor().channels != 1)))
        return false;
    if (!createGPUIntermediateImage())
        return false;
    if (gpuMskImg)
        return apply_horizontal_masking_gpu(gpuInImg, gpuMskImg, gpuIntermediate) &&
               apply_vertical_masking_gpu(gpuIntermediate, gpuMskImg, gpuOutImg);
    return apply_horizontal_gpu(gpuInImg, gpuIntermediate) && apply_vertical_gpu(gpuIntermediate, gpuOutImg);
}

bool SeparableFilter2D::createGPUIntermediateImage()
{
    if (!gpuInImg)
        return false;
    imgDesc const in = gpuInImg->descriptor();
    processingArea = gpuInImg->area();
    gpuIntermediate = createGPUImage(imgDesc::fillDesc(in.top, in.left, in.width, in.height, gpFloat,
                                                       GPDataLayout(in.layout), in.channels, in.maxChannelValue));
    return gpuIntermediate != nullptr;
}

// The channel range always comes from gpuInImg, whichever image is given as first, which supplies
// just the maximum. Channel numbers are inclusive: 3 channels give 0 to 2. The limits are
// symmetric, so a maximum of 1 gives -1 to 1.
template <typename Record>
void SeparableFilter2D::fillPassRecord(Record& record, int window, GPImagePtr const& first) const
{
    imgDesc const in = gpuInImg->descriptor();
    float const maximum = first->descriptor().maxChannelValue;
    record.window = window;
    record.iCh1 = record.oCh1 = 0;
    record.iCh2 = record.oCh2 = in.channels - 1;
    record.minValue = -maximum;
    record.maxValue = maximum;
}

namespace
{

// Pass is the template parameter here and hides the struct of that name above. An argument without
// a value stops the launch and makes the pass, and so filter_gpu, report false.
template <class Pass>
bool runPass(QList<QVariant> const& arguments, GPImagePtr const& output, std::shared_ptr<GPDevice> device)
{
    for (QVariant const& argument : arguments)
        if (!argument.isValid())
            return false;
    return Pass().run(arguments, output, device);
}

}  // namespace

bool SeparableFilter2D::apply_horizontal_gpu(GPImagePtr const& input, GPImagePtr const& output)
{
    // The record must be filled before every launch: both directions obtain it from the same
    // function, and the window is the length of the direction's own kernel.
    fillPassRecord(Xfer_CNV_SeparablePass::record(), kernelColumns, input);
    return runPass<Xfer_CNV_Separable_Horizontal>(
        {QVariant::fromValue(input), kernelTable(kernelValues), QVariant::fromValue(output)}, output, device);
}

bool SeparableFilter2D::apply_vertical_gpu(GPImagePtr const& input, GPImagePtr const& output)
{
    fillPassRecord(Xfer_CNV_SeparablePass::record(), secondKernelColumns, input);
    return runPass<Xfer_CNV_Separable_Vertical>(
        {QVariant::fromValue(input), kernelTable(secondKernelValues), QVariant::fromValue(output)}, output, device);
}

bool SeparableFilter2D::apply_horizontal_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                                     GPImagePtr const& output)
{
    // Masked results are clamped at the final output's maximum, as on the processor.
    fillPassRecord(Xfer_CNV_SeparablePass::record(), kernelColumns, gpuOutImg);
    return runPass<Xfer_CNV_Separable_Horizontal_masking>({QVariant::fromValue(input), QVariant::fromValue(mask),
                                                           kernelTable(kernelValues), QVariant::fromValue(output)},
                                                          output, device);
}

bool SeparableFilter2D::apply_vertical_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                                   GPImagePtr const& output)
{
    fillPassRecord(Xfer_CNV_SeparablePass::record(), secondKernelColumns, gpuOutImg);
    return runPass<Xfer_CNV_Separable_Vertical_masking>({QVariant::fromValue(input), QVariant::fromValue(mask),
                                                         kernelTable(secondKernelValues), QVariant::fromValue(output)},
                                                        output, device);
}

// The template's body is in this source file, so callers elsewhere can link with this record type
// only because it is instantiated here.
template void SeparableFilter2D::fillPassRecord(CNV_GaussianPSF_struct&, int, GPImagePtr const&) const;

// Extends the processing area by the rows the vertical window needs, cut to the input. With a
// vertical length of 7, rows 10..20 become 7..23; rows 0..20 become 0..23 if the input starts at
// 0. filter_cpu calls it again because the kernel length may have changed since setImages.
bool SeparableFilter2D::createIntermediateImage()
{
    if (!inImg || !outImg)
        return false;
    int const v = secondKernelColumns / 2;
    IntRect const area =
        IntRect(processingArea.left, processingArea.top - v, processingArea.right, processingArea.bottom + v)
            .Intersection(inImg->area);
    if (area.IsEmpty())
        return false;
    // A buffer of equal area and channel total is reused with its old samples, so the horizontal
    // pass has to overwrite whatever the vertical pass will read. The maximum is set in either
    // case, as it can change without the area changing.
    if (!intermediate || !(intermediate->area == area) ||
        intermediate->organization.totalChannels != outImg->organization.totalChannels)
        intermediate = std::make_shared<BFImageBuffer>(outImg->organization, area, 4);
    intermediate->maxValue = outImg->maxValue;
    return true;
}

// The image and mask lists are built from the same kernel because runMasked uses one index and one
// count for tapOffsets, maskTapOffsets and tapWeights. The mask needs its own offsets since its
// sample layout can differ.
bool SeparableFilter2D::buildHorizontalTaps(BFImageBuffer const& input)
{
    if (!buildTapList(input, tapOffsets, kernelValues, 1, kernelColumns, tapWeights, tapCount))
        return false;
    return !mskImg || buildTapList(*mskImg, maskTapOffsets, kernelValues, 1, kernelColumns, tapWeights, maskTapCount);
}

// Keeps only non-zero taps, as distances in samples: with n = 5, a row step of 100 and a zero at i
// = 1, the offsets are -200, 0, 100, 200 and the count is 4. The offsets belong to the image
// passed in, so it must be the one the vertical pass reads.
bool SeparableFilter2D::buildVerticalTaps(BFImageBuffer const& image)
{
    // The vertical kernel is stored as a row but runs down the columns.
    std::vector<float> const& k = secondKernelValues;
    int const n = secondKernelColumns;
    if (k.size() != size_t(n))
        return false;
    secondTapOffsets.resize(size_t(n));
    secondTapWeights.resize(size_t(n));
    // This table is shared with the horizontal pass, whose entries are overwritten here; build the
    // vertical taps only after the horizontal masked pass has finished. It grows but does not
    // shrink, and only the first secondTapCount entries are valid.
    maskTapOffsets.resize(std::max(maskTapOffsets.size(), size_t(n)));
    secondTapCount = 0;
    for (int i = 0; i < n; ++i)
        if (k[size_t(i)] != 0.0f)
        {
            secondTapOffsets[size_t(secondTapCount)] = int64_t(i - n / 2) * image.rowStep;
            if (mskImg)
                maskTapOffsets[size_t(secondTapCount)] = int64_t(i - n / 2) * mskImg->rowStep;
            secondTapWeights[size_t(secondTapCount++)] = k[size_t(i)];
        }
    maskTapCount = mskImg ? secondTapCount : 0;
    return true;
}

// Finds the pixels whose horizontal window needs no mirroring. For an input and processing area of
// columns 0..100 and h = 2, expanding and cutting gives 0..100 and shrinking gives 2..98; a
// processing area of 10..50 well inside comes back as 10..50, unless clipInnerArea cuts it
// further. The extra v rows are kept, since the vertical pass reads them.
bool SeparableFilter2D::computeHorizontalInnerArea()
{
    if (!inImg || !intermediate)
        return false;
    int const h = kernelColumns / 2;
    int const v = secondKernelColumns / 2;
    innerArea = processingArea.Expanded(h, v).Intersection(inImg->area);
    clipInnerArea(innerArea);
    innerArea = IntRect(innerArea.left + h, innerArea.top, innerArea.right - h, innerArea.bottom);
    // Shrinking a narrow area can cross its edges, for example 0..3 with h = 2 becomes 2..1. One
    // standard empty rectangle keeps the later comparisons and loops well defined.
    if (innerArea.IsEmpty())
        innerArea = IntRect();
    needsBorderPass = !(innerArea == intermediate->area);
    return true;
}

// Same expand, cut and shrink steps as the horizontal version, but along rows and against the
// intermediate, which is this pass's source. It replaces innerArea, so the horizontal pass must be
// done with it.
bool SeparableFilter2D::computeVerticalInnerArea()
{
    if (!inImg || !intermediate)
        return false;
    int const v = secondKernelColumns / 2;
    innerArea = processingArea.Expanded(0, v).Intersection(intermediate->area);
    clipInnerArea(innerArea);
    innerArea = IntRect(innerArea.left, innerArea.top + v, innerArea.right, innerArea.bottom - v);
    if (innerArea.IsEmpty())
        innerArea = IntRect();
    needsBorderPass = !(innerArea == processingArea);
    return true;
}

// Recreates the intermediate if needed, runs the passes and copies alpha only after they succeed.
bool SeparableFilter2D::filter_cpu()
{
    if (!imagesAreFilterable() || inImg->organization.colorChannels != outImg->organization.colorChannels ||
        kernelValues.empty() || secondKernelValues.empty() || !createIntermediateImage())
        return false;
    // The lambda's argument serves only to carry a type: decltype turns the run-time sample size
    // into T, and a nested call does the same for the mask, so image and mask may have different
    // sample sizes.
    bool const done = FilterSamples::bySampleType(outImg->bytesPerSample, [&](auto sample) {
        using T = decltype(sample);
        if (!mskImg)
            return runPasses<T>();
        return FilterSamples::bySampleType(mskImg->bytesPerSample,
                                           [&](auto mask) { return runMaskedPasses<T, decltype(mask)>(); });
    });
    return done && copyAlpha(*inImg, *outImg);
}

// The blocked route keeps rows in the input's interleaving, and takes over when the intermediate
// has the same pixel step. Otherwise, for example with 4 samples per input pixel and 3 per output
// pixel, the plain passes copy channel by channel.
template <typename T>
bool SeparableFilter2D::runPasses()
{
    if (inImg->pixelStep == intermediate->pixelStep)
        return runBlockedPasses<T>();
    return apply_horizontal<T>() && apply_vertical<T>();
}

// Works tile by tile: computes the horizontal results of all rows the tile's vertical windows
// touch, then sums those rows vertically into the output. From the intermediate image it uses just
// the area, not the samples. Neighbouring tiles recompute the rows they share, so tasks do not
// depend on each other.
template <typename T>
bool SeparableFilter2D::runBlockedPasses()
{
    if (!buildHorizontalTaps(*inImg) || !computeHorizontalInnerArea())
        return false;
    IntRect const hInner = innerArea;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    IntRect const rowsArea = intermediate->area;
    IntRect const area = processingArea;
    int const Lh = kernelColumns;
    int const Lv = secondKernelColumns;
    int const v = Lv / 2;
    int64_t const ps = in.pixelStep;
    bool const clamp = std::is_integral<T>::value;
    float const maxValue = float(out.maxValue);
    int const first = firstInChannel;
    int const last = lastInChannel;
    std::vector<float> vWeights;
    std::vector<int> vIndex;
    // Kernel 0.25, 0, 0.5, 0, 0.25 leaves three weights with row distances -2, 0, 2. The distances
    // are kept as rows, not sample offsets, because each is mirrored separately later.
    for (int i = 0; i < Lv; ++i)
        if (secondKernelValues[size_t(i)] != 0.0f)
        {
            vWeights.push_back(secondKernelValues[size_t(i)]);
            vIndex.push_back(i - v);
        }
    int const vTaps = int(vWeights.size());
    // A task is a block of output rows over a strip of columns; its
    // horizontal rows stay in the thread's cache for the vertical pass.
    int const strip = std::max(16, 256 / int(ps));
    // A block needs up to 2 * v rows beyond its own, so a height of at least 4 * v keeps this
    // repeated work to half the block: v = 50 gives 200 output rows from at most 300 horizontal
    // ones.
    int const block = std::max(128, 4 * v);
    FilterSamples::Tiles const tiles{area, strip, block};
    // Float results of all samples of a pixel go straight to the output.
    bool const direct = std::is_same<T, float>::value && out.pixelStep == ps && first == 0 && last == ps - 1;
    // Mirrors about the intermediate's rows, not the input's. The two agree where it matters: the
    // intermediate stops short of v extra rows only at an edge of the input, and elsewhere the
    // window stays inside it.
    auto mirrorRow = [&](int y) { return mirrorCoordinate(y, rowsArea.top, rowsArea.bottom - 1); };
    // Limits integer runs after the horizontal step while staying in float, as runPlain does when
    // it writes to the intermediate, so both routes feed the vertical step the same kind of
    // values.
    auto stored = [&](float s) { return clamp ? FilterSamples::stored<float>(s, maxValue) : s; };
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
#pragma omp parallel num_threads(team.size())
    {
        // Each thread keeps its buffers between tasks and calls, which avoids repeated allocation.
        // Old contents remain, so a row's selected channels must be written before the vertical
        // pass uses them.
        thread_local std::vector<float> rows;
        thread_local std::vector<float> sums;
        thread_local std::vector<float const*> pointers;
        sums.resize(size_t(strip) * size_t(ps));
        pointers.resize(size_t(std::max(vTaps, 1)));
#pragma omp for schedule(dynamic, 1)
        for (int task = 0; task < tiles.count(); ++task)
        {
            IntRect const tile = tiles[task];
            int const x0 = tile.left;
            int const x1 = tile.right;
            int const y0 = tile.top;
            int const y1 = tile.bottom;
            int const n = x1 - x0;
            int64_t const stride = int64_t(n) * ps;
            // Finds the span of rows after mirroring, which near an edge folds back into the image
            // instead of running past it. Starting from y0 keeps the span at one row even if the
            // kernel has no non-zero taps.
            int lo = mirrorRow(y0);
            int hi = lo;
            for (int y = y0; y < y1; ++y)
                for (int i : vIndex)
                {
                    lo = std::min(lo, mirrorRow(y + i));
                    hi = std::max(hi, mirrorRow(y + i));
                }
            rows.resize(std::max(rows.size(), size_t(hi - lo + 1) * size_t(stride)));
            // The horizontal pass of rows lo..hi over the strip: the inner
            // columns a..b from ready offsets, the others mirrored.
            int const a = std::min(x1, std::max(x0, hInner.left));
            int const b = std::max(a, std::min(x1, hInner.right));
            auto borderPixel = [&](float* row, int x, int y) {
                for (int c = first; c <= last; ++c)
                {
                    float s = 0.0f;
                    for (int i = 0; i < Lh; ++i)
                    {
                        // Only the column is mirrored: rows lo..hi already lie inside the
                        // intermediate's area, which is cut to the input.
                        int const u = mirrorCoordinate(x + i - Lh / 2, in.area.left, in.area.right - 1);
                        s += float(*TypedSample<T>(in, u, y, c)) * kernelValues[size_t(i)];
                    }
                    row[int64_t(x - x0) * ps + c] = stored(s);
                }
            };
            for (int y = lo; y <= hi; ++y)
            {
                float* row = rows.data() + int64_t(y - lo) * stride;
                bool const innerRow = y >= hInner.top && y < hInner.bottom && a < b;
                if (!innerRow)
                {
                    for (int x = x0; x < x1; ++x)
                        borderPixel(row, x, y);
                    continue;
                }
                // The sums start at column a, so the target is shifted by (a - x0) pixels to keep
                // each row's first sample at x0. All interleaved samples are summed, selected or
                // not.
                FilterSamples::correlateRow(TypedSample<T>(in, a, y, 0), int64_t(b - a) * ps, tapOffsets.data(),
                                            tapWeights.data(), tapCount, row + int64_t(a - x0) * ps);
                if (clamp)
                    for (int64_t j = int64_t(a - x0) * ps; j < int64_t(b - x0) * ps; ++j)
                        row[j] = stored(row[j]);
                // The columns on either side of a..b complete the row; borderPixel applies the
                // limit itself, so the clamp loop above covers the inner samples alone.
                for (int x = x0; x < a; ++x)
                    borderPixel(row, x, y);
                for (int x = b; x < x1; ++x)
                    borderPixel(row, x, y);
            }
            // The vertical pass of the block's output rows.
            for (int y = y0; y < y1; ++y)
            {
                // Rows are stored from lo upward, hence the subtraction. With lo = 126 and a
                // mirrored row of 130 the pointer is 4 strides in. Near an edge two taps may point
                // to the same row, which is then counted with both weights.
                for (int t = 0; t < vTaps; ++t)
                    pointers[size_t(t)] = rows.data() + int64_t(mirrorRow(y + vIndex[size_t(t)]) - lo) * stride;
                float* target = sums.data();
                if constexpr (std::is_same<T, float>::value)
                    if (direct)
                        target = TypedSample<float>(out, x0, y, 0);
                FilterSamples::correlateRows(pointers.data(), vWeights.data(), vTaps, stride, target);
                if (target != sums.data())
                    continue;
                // Copies the selected channels only, using the output's pixel step. Integer
                // samples are limited again, since a kernel with negative or large weights can
                // leave the range in this direction too.
                for (int c = first; c <= last; ++c)
                {
                    T* dst = TypedSample<T>(out, x0, y, c);
                    for (int x = 0; x < n; ++x)
                        dst[x * out.pixelStep] = clamp ? FilterSamples::stored<T>(sums[size_t(x * ps + c)], maxValue)
                                                       : T(sums[size_t(x * ps + c)]);
                }
            }
        }
    }
    return true;
}

template <typename T, typename M>
bool SeparableFilter2D::runMaskedPasses()
{
    return apply_horizontal_masking<T, M>() && apply_vertical_masking<T, M>();
}

namespace
{

// The initialisers follow the member order of Pass, so adding or moving a member there means
// changing both builders. Call it after the taps and inner area of this direction are ready,
// because it copies counts and rectangles and stores pointers to the tables.
Pass horizontalPass(SeparableFilter2D& f, int threads)
{
    return Pass{f.inImg.get(),
                f.intermediate.get(),
                f.mskImg.get(),
                f.intermediate->area,
                f.innerArea,
                true,
                f.kernelValues.data(),
                f.kernelColumns,
                f.tapOffsets.data(),
                f.maskTapOffsets.data(),
                f.tapWeights.data(),
                f.tapCount,
                f.firstInChannel,
                f.lastInChannel,
                float(f.outImg->maxValue),
                false,
                threads};
}

// Reads from the intermediate and covers the processing area only; the extra rows above and below
// serve as input and produce no output of their own.
Pass verticalPass(SeparableFilter2D& f, int threads)
{
    return Pass{f.intermediate.get(),
                f.outImg.get(),
                f.mskImg.get(),
                f.processingArea,
                f.innerArea,
                false,
                f.secondKernelValues.data(),
                f.secondKernelColumns,
                f.secondTapOffsets.data(),
                f.maskTapOffsets.data(),
                f.secondTapWeights.data(),
                f.secondTapCount,
                f.firstInChannel,
                f.lastInChannel,
                float(f.outImg->maxValue),
                false,
                threads};
}

}  // namespace

// Fills the intermediate, whose area is larger than the output's by the vertical margin, so the
// thread count is chosen from that area.
template <typename T>
bool SeparableFilter2D::apply_horizontal()
{
    if (!buildHorizontalTaps(*inImg) || !computeHorizontalInnerArea())
        return false;
    ParallelTeam team(threadsForArea(intermediate->area, 0, FilterSamples::kParallelPixels));
    Pass p = horizontalPass(*this, team.size());
    p.clamp = std::is_integral<T>::value;
    runPlain<T, float>(p);
    return true;
}

// Requires apply_horizontal to have filled the intermediate for the same images and kernels. Its
// tap offsets use the intermediate's row step because that is the image being read.
template <typename T>
bool SeparableFilter2D::apply_vertical()
{
    if (!buildVerticalTaps(*intermediate) || !computeVerticalInnerArea())
        return false;
    ParallelTeam team(threadsForArea(outImg->area, 0, FilterSamples::kParallelPixels));
    Pass p = verticalPass(*this, team.size());
    p.clamp = std::is_integral<T>::value;
    runPlain<float, T>(p);
    return true;
}

template <typename T, typename M>
bool SeparableFilter2D::apply_horizontal_masking()
{
    if (!mskImg || !buildHorizontalTaps(*inImg) || !computeHorizontalInnerArea())
        return false;
    ParallelTeam team(threadsForArea(intermediate->area, 0, FilterSamples::kParallelPixels));
    runMasked<T, float, M>(horizontalPass(*this, team.size()), FilterSamples::MaskScale(mskImg->maxValue, invertMask),
                           blendWithMask);
    return true;
}

// Weighs by the same mask and inversion setting as the horizontal pass, but with mask offsets that
// now run down the rows. Blending, if on, is applied a second time here.
template <typename T, typename M>
bool SeparableFilter2D::apply_vertical_masking()
{
    if (!mskImg || !buildVerticalTaps(*intermediate) || !computeVerticalInnerArea())
        return false;
    ParallelTeam team(threadsForArea(outImg->area, 0, FilterSamples::kParallelPixels));
    runMasked<float, T, M>(verticalPass(*this, team.size()), FilterSamples::MaskScale(mskImg->maxValue, invertMask),
                           blendWithMask);
    return true;
}

// Uses neither tap lists nor an inner area: each output sample mirrors every coordinate and sums
// all entries without normalising or clamping, so its results do not depend on the code it checks.
// It leaves the filter's images and kernels alone.
bool SeparableFilter2D::reference(BFImageBuffer const& input, BFImageBuffer const& kernelImage, BFImageBuffer& output,
                                  bool horizontal)
{
    if (kernelImage.organization.colorChannels != 1 || kernelImage.bytesPerSample != 4 || input.bytesPerSample != 4 ||
        output.bytesPerSample != 4 || !output.area.EnclosedBy(input.area))
        return false;
    int const h = kernelImage.Width() / 2;
    float const* const k = static_cast<float const*>(kernelImage.data);
    IntRect const a = input.area;
    int const channels = output.organization.colorChannels;
    ParallelTeam team(threadsForArea(output.area, 0, FilterSamples::kParallelPixels));
#pragma omp parallel for schedule(static) num_threads(team.size())
    // Work is shared out by channel, so no more threads than channels are busy.
    for (int c = 0; c < channels; ++c)
        for (int y = output.area.top; y < output.area.bottom; ++y)
            for (int x = output.area.left; x < output.area.right; ++x)
            {
                float s = 0.0f;
                for (int i = 0; i <= 2 * h; ++i)
                {
                    int const u = horizontal ? mirrorCoordinate(x - h + i, a.left, a.right - 1) : x;
                    int const v = horizontal ? y : mirrorCoordinate(y - h + i, a.top, a.bottom - 1);
                    s += *TypedSample<float>(input, u, v, c) * k[i];
                }
                *TypedSample<float>(output, x, y, c) = s;
            }
    return true;
}
