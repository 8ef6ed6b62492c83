#pragma once

#include "IntRect.h"
#include "TileRenderStageTask.h"

#include <cstdint>

class BFImageBuffer;
struct halide_buffer_t;
struct halide_dimension_t;

// The one task of ShadowsHighlightsBasicPanelStage: wraps the input and
// output pixels of its tile as pipeline buffers and runs the generated
// pipeline (its serial schedule for request kinds above 1). A non-zero
// pipeline result is thrown: std::bad_alloc for Halide's out-of-memory code,
// RenderException for any other. In a build without the generated
// pipeline the task fails with RenderException.
class PixelShadowsHighlightsBasicStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    // The pipeline arguments for the shadows and highlights amounts.
    static float ShadowsArgument(int shadows) { return 9.0f * float(shadows) / 100.0f; }
    static float HighlightsArgument(int highlights) { return 1.0f + 0.45f * float(highlights) / 100.0f; }

    // Interleaved float pixels of image over area as a three-dimensional
    // (x, y, channel) pipeline buffer, with the image's own strides.
    static void Describe(BFImageBuffer const& image, IntRect const& area, halide_buffer_t& buffer,
                         halide_dimension_t (&dimensions)[3]);

    // The pipeline's smallest output side.
    static constexpr int kMinimumSide = 16;
    // area grown to kMinimumSide in each direction, inside input where it
    // reaches (past input's right and bottom edges where it does not).
    static IntRect GrownRegion(IntRect const& area, IntRect const& input);

    // Maps a pipeline result to the exception the task runner reports.
    static void ThrowIfFailed(int result);

    // The pipeline's schedule for a request kind: thumbnails and background
    // renders (kinds above 1) run on the calling thread, final renders and
    // full-resolution previews spread over the pipeline's thread pool.
    // Null in a build without the generated pipeline.
    using Filter = int (*)(halide_buffer_t*, int32_t, int32_t, float, float, float, float, float, float, float,
                           float, float, float, bool, halide_buffer_t*);
    static Filter FilterFor(int kind);
};
