#include "PixelShadowsHighlightsBasicStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "RenderException.h"
#include "RenderParameters.h"

#include <algorithm>
#include <new>

#if __has_include(<HalideRuntime.h>) && __has_include("ShadowHighlightFilter.h")
#define LV_HAS_SHADOW_HIGHLIGHT_PIPELINE 1
#include "ShadowHighlightFilter.h"
#else
#define LV_HAS_SHADOW_HIGHLIGHT_PIPELINE 0
#endif

#if LV_HAS_SHADOW_HIGHLIGHT_PIPELINE
void PixelShadowsHighlightsBasicStageTask::Describe(BFImageBuffer const& image, IntRect const& area,
                                                    halide_buffer_t& buffer, halide_dimension_t (&dimensions)[3])
{
    // The dimensions' mins are the image coordinates of the area, which the
    // pipeline's functions are defined in; strides are the buffer's real
    // ones, so views of larger images work too.
    dimensions[0] = halide_dimension_t(area.left, area.Width(), int32_t(image.pixelStep));
    dimensions[1] = halide_dimension_t(area.top, area.Height(), int32_t(image.rowStep));
    dimensions[2] = halide_dimension_t(0, image.organization.totalChannels, int32_t(image.channelStep));
    buffer = halide_buffer_t();
    buffer.host = reinterpret_cast<uint8_t*>(TypedSample<float>(image, area.left, area.top, 0));
    buffer.type = halide_type_t(halide_type_float, 32);
    buffer.dimensions = 3;
    buffer.dim = dimensions;
}

IntRect PixelShadowsHighlightsBasicStageTask::GrownRegion(IntRect const& area, IntRect const& input)
{
    // Right and bottom first, then left and top, as far as the input reaches;
    // beyond it the region keeps growing past the input's right and bottom.
    auto grow = [](int& lo, int& hi, int inLo, int inHi) {
        int const missing = kMinimumSide - (hi - lo);
        if (missing <= 0)
            return;
        int const right = std::min(missing, std::max(0, inHi - hi));
        hi += right;
        int const left = std::min(missing - right, std::max(0, lo - inLo));
        lo -= left;
        hi += missing - right - left;
    };
    IntRect r = area;
    grow(r.left, r.right, input.left, input.right);
    grow(r.top, r.bottom, input.top, input.bottom);
    return r;
}

PixelShadowsHighlightsBasicStageTask::Filter PixelShadowsHighlightsBasicStageTask::FilterFor(int kind)
{
    return kind > 1 ? shadowHighlightFilterSerial : shadowHighlightFilterParallel;
}

void PixelShadowsHighlightsBasicStageTask::ThrowIfFailed(int result)
{
    if (result == 0)
        return;
    if (result == halide_error_code_out_of_memory)
        throw std::bad_alloc();
    throw RenderException();
}
#else
PixelShadowsHighlightsBasicStageTask::Filter PixelShadowsHighlightsBasicStageTask::FilterFor(int)
{
    return nullptr;
}
#endif

void PixelShadowsHighlightsBasicStageTask::Run()
{
    RenderParameters& p = *renderParameters;
    AbortTester& abort = *p.abortTester;
    abort.ThrowIfAbortRequested();
    BFImageBuffer const& input = *p.currentInput;
    BFImageBuffer const& output = *tile;
    IntRect const area = output.area.Intersection(input.area);
    if (area.IsEmpty())
        return;
    if (output.organization.colorChannels != 3 || output.bytesPerSample != 4 || input.bytesPerSample != 4 ||
        input.organization.colorChannels != 3)
        throw RenderException();

#if LV_HAS_SHADOW_HIGHLIGHT_PIPELINE
    int const shadows = EditValue::readInt(*p.params, fourCharCode("DPsb"));
    int const highlights = EditValue::readInt(*p.params, fourCharCode("DPhb"));
    abort.ThrowIfAbortRequested();
    // The pipeline computes whole vectors of 8 columns and reads 16 rows
    // back from its last one: a smaller tile computes a region grown to
    // 16 x 16 inside the input into a buffer of its own and takes back only
    // its own pixels. An input smaller than that (a tiny image) runs on a
    // copy with its border repeated.
    IntRect const run = GrownRegion(area, input.area);
    BFImageBufferPtr paddedIn;
    BFImageBufferPtr ownOut;
    BFImageBuffer const* source = &input;
    BFImageBuffer const* target = &output;
    PixelOrganization org = input.organization;
    org.iccProfile.reset();
    org.auxData.clear();
    if (!run.EnclosedBy(input.area))
    {
        IntRect const padded = run.Union(input.area);
        paddedIn = std::make_shared<BFImageBuffer>(org, padded, 4);
        int const n = org.totalChannels;
        for (int y = padded.top; y < padded.bottom; ++y)
            for (int x = padded.left; x < padded.right; ++x)
                for (int c = 0; c < n; ++c)
                    *TypedSample<float>(*paddedIn, x, y, c) = *TypedSample<float>(
                        input, std::min(x, input.area.right - 1), std::min(y, input.area.bottom - 1), c);
        source = paddedIn.get();
    }
    if (run != area)
    {
        ownOut = std::make_shared<BFImageBuffer>(org, run, 4);
        target = ownOut.get();
    }
    halide_dimension_t inDims[3];
    halide_dimension_t outDims[3];
    halide_buffer_t in;
    halide_buffer_t out;
    // The whole input goes in, so that every output pixel sees the same
    // neighbourhood whatever block it is rendered in.
    Describe(*source, source->area, in, inDims);
    Describe(*target, run, out, outDims);
    // Both buffers show the same channels: alpha goes through the pipeline
    // only when both layouts have it, and is put back from the input below.
    int const channels = std::min(source->organization.totalChannels, target->organization.totalChannels);
    inDims[2].extent = channels;
    outDims[2].extent = channels;

    int const result = FilterFor(p.kind)(&in, 6, 4, 50.0f, 1.0f, ShadowsArgument(shadows),
                                         HighlightsArgument(highlights), -1.0f, 0.127f, 0.31f, 0.38f, 0.47f, 0.39f,
                                         false, &out);
    ThrowIfFailed(result);
    if (target != &output)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<float>(output, x, y, c) = *TypedSample<float>(*target, x, y, c);
#else
    throw RenderException();
#endif

    if (input.data != output.data && input.organization.hasAlpha && output.organization.hasAlpha)
    {
        int const a = input.organization.AlphaIndex();
        int const b = output.organization.AlphaIndex();
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                *TypedSample<float>(output, x, y, b) = *TypedSample<float>(input, x, y, a);
    }
    abort.ThrowIfAbortRequested();
}
