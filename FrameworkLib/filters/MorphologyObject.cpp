/*
 * Combines, compares, inverts, erodes and dilates images. The two-image rules and Invert bind
 * their operands first and then run a typed loop, pixel by pixel, over the selected output
 * channels. Dilate, Erode, Open and Close build a list of filter passes, which runSequence chains
 * through working copies so that only the last pass writes the output. The filters are members
 * shared by these four operations, and the pass lists refer to them by plain pointers.
 */
#include "MorphologyObject.h"

#include "FilterSamples.h"
#include "ParallelTeam.h"

#include <cmath>

namespace
{

constexpr int kSampleThreads = 4;

}  // namespace

MorphologyObject::MorphologyObject() : binaryDilationFilter(3.0f)
{
    // The minimum is set first because setStructuringElement reads it when it works out the
    // radius; size 3 gives 1.5 either way.
    grayscaleDilationFilter.setMinimumRadius(1.5f);
    grayscaleDilationFilter.setStructuringElement(false, 3.0f);
    binaryErosionFilter.setStructuringElement(true, 3.0f);
    grayscaleErosionFilter.setMinimumRadius(1.5f);
    grayscaleErosionFilter.setStructuringElement(false, 3.0f);
    setChannelModesAllowed(true, true, false, false);
}

// Unlike runMorphology, this neither tests for shared memory nor needs a kernel, since the loops
// that follow read only the position they write. The mask members are cleared before the images
// are bound.
bool MorphologyObject::bindOperands(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    if (!areImagesCompatible(input, output, output) || !isValidArea(output, area) || !isFilterableLayout(input) ||
        !isFilterableLayout(output))
        return false;
    mskImg.reset();
    mskArea = IntRect();
    return SpatialFilter2D::setImages(input, output, area) && selectChannels(-1, -1);
}

// second is checked here because bindOperands sees only first and output. It needs at least as
// many colour channels as first, since combineSamples reads it at the output's channel index.
// bindOperands comes last so that nothing is bound when second is refused.
bool MorphologyObject::combine(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                               IntRect const& area, Rule rule)
{
    if (!areImagesCompatible(first, second, output) || !isFilterableLayout(second) ||
        second.organization.colorChannels < first.organization.colorChannels || !bindOperands(first, output, area))
        return false;
    return FilterSamples::bySampleType(output.bytesPerSample, [&](auto sample) {
        combineSamples<decltype(sample)>(second, rule);
        return true;
    });
}

template <typename T>
void MorphologyObject::combineSamples(BFImageBuffer const& second, Rule rule)
{
    BFImageBuffer const& first = *inImg;
    BFImageBuffer& out = *outImg;
    Levels const levels = binaryLevels(out.bytesPerSample);
    float const high = levels.high;
    T const set = T(levels.set);
    IntRect const area = processingArea;
    // The first three rules compare thresholded samples, the other four the raw values. For 8-bit
    // samples 200 and 100, Union gives 0 as neither reaches 255, while GreaterThan gives 255. A
    // NaN counts as unset in the first group and fails every comparison in the second.
    auto holds = [rule, high](float a, float b) {
        switch (rule)
        {
        case Rule::Union:
            return a >= high || b >= high;
        case Rule::Intersection:
            return a >= high && b >= high;
        case Rule::ExclusiveOR:
            return (a >= high) != (b >= high);
        case Rule::GreaterThan:
            return a > b;
        case Rule::GreaterThanEqual:
            return a >= b;
        case Rule::LessThan:
            return a < b;
        case Rule::LessThanEqual:
            return a <= b;
        }
        return false;
    };
    ParallelTeam team(threadsForArea(out.area, kSampleThreads, FilterSamples::kParallelPixels));
    for (int c = firstOutChannel; c <= lastOutChannel; ++c)
    {
#pragma omp parallel for schedule(static) num_threads(team.size())
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float const a = float(*TypedSample<T>(first, x, y, c));
                float const b = float(*TypedSample<T>(second, x, y, c));
                *TypedSample<T>(out, x, y, c) = holds(a, b) ? set : T(0);
            }
    }
}

bool MorphologyObject::Union(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out, IntRect const& area)
{
    return combine(a, b, out, area, Rule::Union);
}

bool MorphologyObject::Intersection(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out,
                                    IntRect const& area)
{
    return combine(a, b, out, area, Rule::Intersection);
}

bool MorphologyObject::ExclusiveOR(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out,
                                   IntRect const& area)
{
    return combine(a, b, out, area, Rule::ExclusiveOR);
}

bool MorphologyObject::GreaterThan(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out,
                                   IntRect const& area)
{
    return combine(a, b, out, area, Rule::GreaterThan);
}

bool MorphologyObject::GreaterThanEqual(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out,
                                        IntRect const& area)
{
    return combine(a, b, out, area, Rule::GreaterThanEqual);
}

bool MorphologyObject::LessThan(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out, IntRect const& area)
{
    return combine(a, b, out, area, Rule::LessThan);
}

bool MorphologyObject::LessThanEqual(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out,
                                     IntRect const& area)
{
    return combine(a, b, out, area, Rule::LessThanEqual);
}

bool MorphologyObject::Invert(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    if (!bindOperands(input, output, area))
        return false;
    return FilterSamples::bySampleType(output.bytesPerSample, [&](auto sample) {
        invertSamples<decltype(sample)>();
        return true;
    });
}

template <typename T>
void MorphologyObject::invertSamples()
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    // Samples are mirrored within the output's full value: with M = 255, 200 becomes 55.
    float const M = float(out.maxValue);
    bool const integral = std::is_integral<T>::value;
    IntRect const area = processingArea;
    ParallelTeam team(threadsForArea(out.area, kSampleThreads, FilterSamples::kParallelPixels));
    for (int c = firstOutChannel; c <= lastOutChannel; ++c)
    {
#pragma omp parallel for schedule(static) num_threads(team.size())
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float v = float(*TypedSample<T>(in, x, y, c));
                // An integer sample above M, possible when the full value is below the type's
                // range, would make M - v negative, which an unsigned type cannot hold. Floats are
                // not clamped: 1.25 under M = 1 gives -0.25.
                if (integral)
                    v = std::min(v, M);
                *TypedSample<T>(out, x, y, c) = T(M - v);
            }
    }
}

// Each pass reads what the one before it wrote. Three passes run from input to first, first to
// second and second to output, so a pass never reads the buffer it writes, which runMorphology
// would refuse. A failing pass ends the run, and since output is the target of the last pass
// alone, an earlier failure leaves it as it was.
bool MorphologyObject::runSequence(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area,
                                   std::vector<MorphologyFilter*> const& passes)
{
    if (!areImagesCompatible(input, output, output) || !isValidArea(output, area) || sharesMemory(input, output) ||
        !isFilterableLayout(input) || !isFilterableLayout(output) || passes.empty())
        return false;
    if (passes.size() == 1)
        return passes.front()->apply(input, output, area);
    // Two working copies of the input over the output's area, so that every
    // pass reads defined samples around the area and the passes alternate
    // between them.
    auto copyOfInput = [&] {
        auto copy = std::make_shared<BFImageBuffer>(input.organization, output.area, input.bytesPerSample);
        // Grey-scale erosion takes its full value from the buffer it reads, so the copies must
        // carry the input's.
        copy->maxValue = input.maxValue;
        copy->CopyFrom(output.area, input);
        return copy;
    };
    BFImageBufferPtr const first = copyOfInput();
    BFImageBufferPtr const second = copyOfInput();
    BFImageBuffer const* source = &input;
    for (size_t i = 0; i < passes.size(); ++i)
    {
        BFImageBuffer* destination = i + 1 == passes.size() ? &output : (i % 2 == 0 ? first.get() : second.get());
        if (!passes[i]->apply(*source, *destination, area))
            return false;
        source = destination;
    }
    return true;
}

namespace
{

// Repeats the whole cycle, so Open with a count of 2 runs erosion, dilation, erosion, dilation,
// and not two erosions followed by two dilations. A count below 1 still gives one cycle.
std::vector<MorphologyFilter*> repeated(std::vector<MorphologyFilter*> const& cycle, int count)
{
    std::vector<MorphologyFilter*> passes;
    for (int i = 0; i < std::max(count, 1); ++i)
        passes.insert(passes.end(), cycle.begin(), cycle.end());
    return passes;
}

}  // namespace

bool MorphologyObject::Dilate(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count,
                              bool grayscale)
{
    // The cast gives both branches of the conditional the common base pointer type.
    MorphologyFilter* dilation =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleDilationFilter) : &binaryDilationFilter;
    return runSequence(input, output, area, repeated({dilation}, count));
}

bool MorphologyObject::Erode(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count,
                             bool grayscale)
{
    MorphologyFilter* erosion =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleErosionFilter) : &binaryErosionFilter;
    return runSequence(input, output, area, repeated({erosion}, count));
}

// Erosion first removes set details smaller than the element, then dilation grows back what
// survived; the reversed order would be Close.
bool MorphologyObject::Open(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count,
                            bool grayscale)
{
    MorphologyFilter* erosion =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleErosionFilter) : &binaryErosionFilter;
    MorphologyFilter* dilation =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleDilationFilter) : &binaryDilationFilter;
    return runSequence(input, output, area, repeated({erosion, dilation}, count));
}

// Dilation first fills gaps narrower than the element, then erosion takes the outline back.
bool MorphologyObject::Close(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count,
                             bool grayscale)
{
    MorphologyFilter* erosion =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleErosionFilter) : &binaryErosionFilter;
    MorphologyFilter* dilation =
        grayscale ? static_cast<MorphologyFilter*>(&grayscaleDilationFilter) : &binaryDilationFilter;
    return runSequence(input, output, area, repeated({dilation, erosion}, count));
}
