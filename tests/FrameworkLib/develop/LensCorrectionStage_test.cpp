/*
 * Checks that LensCorrectionStage can split its output among threads without changing a pixel.
 * TaskAreas is tested first on its own, for full coverage and for the size of the pieces. The
 * later tests then fill a RenderParameters, let DivideIntoTasks cut the work, run the tasks
 * through ProcessTasks and only after that read currentOutput. Their reference is one
 * LensfunCorrector pass set up with the same lens numbers and edit, and samples must match
 * exactly, with no tolerance.
 */
#include "LensCorrectionStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "LensCorrection.h"
#include "LensfunCorrector.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(LensCorrectionStage, TaskAreasCoverEveryPixelOnce)
{
    const struct {
        IntRect area;
        // Zero threads is a legal request and must still cover the whole area, as must counts
        // larger than the number of columns or pixels.
        int threads;
    } cases[] = {
        {IntRect(0, 0, 6000, 4000), 8},  {IntRect(0, 0, 6000, 4000), 15}, {IntRect(-7, 13, 1193, 813), 8},
        {IntRect(0, 0, 3, 100), 8},      {IntRect(0, 0, 1, 1), 4},        {IntRect(5, 5, 105, 6), 3},
        {IntRect(0, 0, 640, 480), 1},    {IntRect(0, 0, 640, 480), 0},
    };
    for (const auto& c : cases) {
        const IntRect& a = c.area;
        // One counter per pixel, addressed relative to the area's own corner because areas may
        // start at negative coordinates. For the area starting at (-7, 13), that pixel has index
        // 0.
        std::vector<int> covered(size_t(a.Width()) * size_t(a.Height()), 0);
        for (const IntRect& t : LensCorrectionStage::TaskAreas(a, c.threads)) {
            ASSERT_FALSE(t.IsEmpty());
            // This has to hold before the counting below, since a piece reaching outside the area
            // would index past the counters.
            ASSERT_TRUE(t.EnclosedBy(a)) << t.left << "," << t.top << " " << t.right << "," << t.bottom;
            for (int y = t.top; y < t.bottom; ++y)
                for (int x = t.left; x < t.right; ++x)
                    ++covered[size_t(y - a.top) * size_t(a.Width()) + size_t(x - a.left)];
        }
        // A count of 0 is a gap between pieces and 2 is an overlap, which two tasks would both
        // write.
        for (size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1) << a.Width() << "x" << a.Height() << " on " << c.threads << " threads, pixel "
                                     << i;
    }
}

// A render of one thread still has its tasks run on the pool's idle
// workers at once, so its wall time is that of its largest task: four
// pieces, none more than half the width and half the height.
TEST(LensCorrectionStage, OneThreadsTasksAreQuarters)
{
    for (const IntRect& area : {IntRect(0, 0, 6000, 4000), IntRect(-7, 13, 2994, 2012), IntRect(0, 0, 160, 3)}) {
        const std::vector<IntRect> tasks = LensCorrectionStage::TaskAreas(area, 1);
        EXPECT_EQ(tasks.size(), 4u) << area.Width() << "x" << area.Height();
        for (const IntRect& t : tasks) {
            // Rounding up leaves room for an odd pixel: the second area is 3001 by 1999, so its
            // pieces may be up to 1501 wide and 1000 high.
            EXPECT_LE(t.Width(), (area.Width() + 1) / 2) << area.Width() << "x" << area.Height();
            EXPECT_LE(t.Height(), (area.Height() + 1) / 2) << area.Width() << "x" << area.Height();
        }
    }
}

// However the stage cuts its output for its threads, the pixels are those of
// one corrector pass: images off the origin, an output that is part of the
// image, a single pixel, row or column, and fewer rows than threads.
TEST(LensCorrectionStage, EveryThreadCountGivesOnePassesPixels)
{
    MediaParams edit;
    edit.setValue(fourCharCode("LCep"), 3);
    edit.setValue(fourCharCode("LMdb"), 60);
    const struct {
        IntRect image, output;
    } cases[] = {
        {IntRect(0, 0, 301, 199), IntRect(0, 0, 301, 199)},   {IntRect(-37, 13, 164, 112), IntRect(-37, 13, 164, 112)},
        {IntRect(0, 0, 301, 199), IntRect(40, 150, 123, 157)}, {IntRect(0, 0, 1, 1), IntRect(0, 0, 1, 1)},
        {IntRect(5, 7, 6, 90), IntRect(5, 7, 6, 90)},          {IntRect(-3, 0, 250, 1), IntRect(-3, 0, 250, 1)},
        {IntRect(0, 0, 97, 6), IntRect(0, 0, 97, 6)},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), c.image, 2);
        source->maxValue = 65535;
        // The mask keeps the low 16 bits, which also brings negative sums into range: x -37, y 13,
        // channel 0 gives -6546, stored as 58990. The steep, wrapping pattern makes a misplaced
        // sample show up as a wrong value.
        for (int y = c.image.top; y < c.image.bottom; ++y)
            for (int x = c.image.left; x < c.image.right; ++x)
                for (int k = 0; k < 3; ++k)
                    *TypedSample<uint16_t>(*source, x, y, k) = uint16_t((x * 211 + y * 97 + k * 5000) & 0xffff);
        LensfunCorrector whole;
        whole.InitWithoutProfile(1.0, 24, 4, 2);
        // The set-up takes the whole image even where the output is a part of it, because the
        // reference for the 83 by 7 cutout must be the matching part of the full image's
        // correction.
        whole.SetUp(edit, c.image);
        BFImageBuffer expected(source->organization, c.output, 2);
        expected.maxValue = 65535;
        whole.Apply(*source, expected);
        // 8 and 15 exceed the row count of the outputs that are 1, 6 or 7 rows high, so cutting by
        // rows alone could not occupy that many threads.
        for (const int threads : {1, 3, 8, 15}) {
            // The stage, its correction and the output are built anew for each thread count, so
            // nothing prepared or written in one round can hide an error in the next.
            LensCorrectionStage stage(nullptr, std::make_shared<LensCorrection>(1.0, 24.0f, 4.0f, 2.0f));
            RenderParameters parameters;
            parameters.currentInput = source;
            // Here the caller supplies the output and its range, and the stage has to fill this
            // buffer.
            parameters.currentOutput = std::make_shared<BFImageBuffer>(source->organization, c.output, 2);
            parameters.currentOutput->maxValue = 65535;
            parameters.stageOutputArea = c.output;
            // The address of edit is handed over, so edit has to outlive the tasks.
            parameters.params = &edit;
            std::vector<std::shared_ptr<RenderStageTask>> tasks = stage.DivideIntoTasks(threads, &parameters);
            ASSERT_TRUE(RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks).Succeeded());
            const BFImageBuffer& out = *parameters.currentOutput;
            // The loops below address the output by the requested area, so its bounds are settled
            // first.
            ASSERT_EQ(out.area, c.output);
            for (int y = c.output.top; y < c.output.bottom; ++y)
                for (int x = c.output.left; x < c.output.right; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, k), *TypedSample<uint16_t>(expected, x, y, k))
                            << c.image.Width() << "x" << c.image.Height() << " on " << threads << " threads at "
                            << x << "," << y << " channel " << k;
        }
    }
}

// A stage that makes its own output keeps the input's sample range: with
// 16-bit data at full scale the vignetting's brightened corners are not cut
// at the half-scale default of a new image.
TEST(LensCorrectionStage, AnOutputItMakesKeepsTheInputsRange)
{
    MediaParams edit;
    edit.setValue(fourCharCode("LCep"), 3);
    edit.setValue(fourCharCode("LMdb"), 60);
    const IntRect image(0, 0, 120, 80);
    auto source = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), image, 2);
    source->maxValue = 65535;
    // Samples run from 40000 to 40000 + 119 * 100 + 2 * 1000 = 53900. All lie above 32768 and fit
    // in 16 bits, so a cut at half scale would be plain to see.
    for (int y = image.top; y < image.bottom; ++y)
        for (int x = image.left; x < image.right; ++x)
            for (int k = 0; k < 3; ++k)
                *TypedSample<uint16_t>(*source, x, y, k) = uint16_t(40000 + x * 100 + k * 1000);
    LensfunCorrector whole;
    whole.InitWithoutProfile(1.0, 24, 4, 2);
    whole.SetUp(edit, image);
    BFImageBuffer expected(source->organization, image, 2);
    expected.maxValue = 65535;
    whole.Apply(*source, expected);

    LensCorrectionStage stage(nullptr, std::make_shared<LensCorrection>(1.0, 24.0f, 4.0f, 2.0f));
    // currentOutput stays unset here, which is what makes the stage create its own; setting it
    // would turn this into the case tested above.
    RenderParameters parameters;
    parameters.currentInput = source;
    parameters.stageOutputArea = image;
    parameters.params = &edit;
    std::vector<std::shared_ptr<RenderStageTask>> tasks = stage.DivideIntoTasks(4, &parameters);
    ASSERT_TRUE(RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks).Succeeded());
    // The buffer must exist before it is dereferenced on the next line.
    ASSERT_TRUE(parameters.currentOutput);
    const BFImageBuffer& out = *parameters.currentOutput;
    EXPECT_EQ(out.maxValue, 65535);
    int aboveHalfScale = 0;
    for (int y = image.top; y < image.bottom; ++y)
        for (int x = image.left; x < image.right; ++x)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, k), *TypedSample<uint16_t>(expected, x, y, k))
                    << "at " << x << "," << y << " channel " << k;
                // The comparison adds 1 or 0, counting the samples that a half-scale limit would
                // have cut.
                aboveHalfScale += *TypedSample<uint16_t>(out, x, y, k) > 32768;
            }
    // Matching the reference would prove little if both were limited to half scale, so some
    // samples must really lie above it.
    EXPECT_GT(aboveHalfScale, 0);
}

} // namespace
