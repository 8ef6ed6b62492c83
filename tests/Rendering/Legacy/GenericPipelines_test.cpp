/*
 * Runs render pipelines over small in-memory images and checks that the result does not depend on
 * how the work is split. RunOnce wraps source and destination in a request and hands it to
 * RunPipelineInBlocks, which returns 0 on success and -1 when the pipeline cannot do the job.
 * Expected images come from applying the underlying copy or scale function to the whole image at
 * once, and SameSamples then compares bit by bit. Other tests ask pipelines directly which input
 * area they need, or run the copy task strip by strip without a pipeline.
 */
#include "CopyImageTask.h"
#include "CopyToSixteenBit.h"
#include "CopyWithOrientation.h"
#include "CropRotateResizeRenderPipeline.h"
#include "InputRenderPipeline.h"
#include "OrientationGeometry.h"
#include "OrientationRenderPipeline.h"
#include "OutputRenderPipeline.h"
#include "ResizeRenderPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BFImageUtilsScaling.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "FourCharCode.h"
#include "Image.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::shared_ptr<BFImageBuffer> MakeImage(IntRect const& area, int bytes, int orientation = 1)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    SetOrientation(org, orientation);
    auto image = std::make_shared<BFImageBuffer>(org, area, bytes);
    // A pattern in every sample, whatever the sample type.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // v lies between 0 and 250, which keeps the formats in range: shorts reach 25000,
                // below 32768, and floats stay below 1. Three-byte samples have no matching type
                // and are zeroed.
                int const v = (x * 13 + y * 7 + c * 29) % 251;
                void* p = (*image)(Vector2<int>(x, y), c);
                if (bytes == 1)
                    *static_cast<unsigned char*>(p) = static_cast<unsigned char>(v);
                else if (bytes == 2)
                    *static_cast<unsigned short*>(p) = static_cast<unsigned short>(v * 100);
                else if (bytes == 4)
                    *static_cast<float*>(p) = float(v) / 251.0f;
                else
                    std::memset(p, 0, size_t(bytes));
            }
    return image;
}

// Compares areas, sample sizes and the bytes of three channels, but not the organization, so
// images that differ only in their orientation code count as equal. Floats must match to the last
// bit.
bool SameSamples(BFImageBuffer const& a, BFImageBuffer const& b)
{
    if (!(a.area == b.area) || a.bytesPerSample != b.bytesPerSample)
        return false;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::memcmp(a(Vector2<int>(x, y), c), b(Vector2<int>(x, y), c), size_t(a.bytesPerSample)) != 0)
                    return false;
    return true;
}

// One run the way the run helpers make it: the frames are the source's
// area (or a target frame for resizes).
int RunOnce(std::shared_ptr<RenderPipeline> pipeline, std::shared_ptr<BFImageBuffer> const& source,
        std::shared_ptr<BFImageBuffer> const& destination, IntRect const& outputFrame, int taskCount,
        MediaParams const& params = MediaParams())
{
    // The request holds a plain pointer to this local cache, so the cache must exist until the run
    // has returned.
    ActiveItemRenderCacheInterface cache;
    IntRect const area = source->area;
    // The orientation comes from the source image itself, and the source's area serves as all
    // three input frames. Only the output frame is left to the caller.
    PipelineRunRequest request(nullptr, OrientationOf(source->organization), 0, nullptr, taskCount, params, false,
                               false, true, area, area, area, outputFrame, 1, 0, source, nullptr, destination,
                               &cache);
    return RunPipelineInBlocks(request, pipeline);
}

}  // namespace

TEST(OrientationRenderPipeline, TurnsTheImageTileByTileAsAWhole)
{
    for (int code : {3, 5, 6, 8})
    {
        auto source = MakeImage(IntRect(0, 0, 90, 70), 2, code);
        // Codes 5, 6 and 8 swap the sides, so 90 x 70 becomes 70 x 90; code 3 keeps them.
        IntRect oriented;
        StoredToOrientedRect(code, source->area, source->area, oriented);
        auto expected = MakeImage(oriented, 2);
        CopyWithOrientation(*source, source->area, *expected);

        for (int tasks : {1, 7})
        {
            auto destination = std::make_shared<BFImageBuffer>(expected->organization, oriented, 2);
            // Unwritten samples read 0xABAB = 43947, more than the pattern's 25000, so a gap
            // between tiles cannot match by chance.
            std::memset(destination->data, 0xAB, size_t(destination->bufferSize));
            // The output frame is given in the stored orientation, although the destination has
            // the turned area.
            ASSERT_EQ(RunOnce(std::make_shared<OrientationRenderPipeline>(), source, destination, source->area, tasks), 0)
                << code;
            EXPECT_TRUE(SameSamples(*destination, *expected)) << "code " << code << " tasks " << tasks;
        }
    }
}

TEST(OrientationRenderPipeline, FailsForUnsupportedSampleSizes)
{
    // The destination already has the turned shape, 6 x 8, so the sample size is the only reason
    // to fail. The failure arrives as a return value, not as an exception.
    auto source = MakeImage(IntRect(0, 0, 8, 6), 3, 6);
    auto destination = MakeImage(IntRect(0, 0, 6, 8), 3);
    EXPECT_EQ(RunOnce(std::make_shared<OrientationRenderPipeline>(), source, destination, source->area, 2), -1);
}

TEST(ResizeRenderPipeline, TilesEqualTheWholeScale)
{
    auto source = MakeImage(IntRect(0, 0, 120, 80), 4);
    IntRect const frame(0, 0, 45, 30);
    Image<float> expected(source->organization, frame);
    // The reference is scaled in one piece. For tiles to match it bit for bit, their filter
    // positions must be derived from the whole frame and not from the tile's own corner.
    BFImageUtils::ScaleImage<float>(expected, Image<float>(*source), source->area, frame, BFImageUtils::LanczosAdapt);
    for (int tasks : {1, 6})
    {
        auto destination = std::make_shared<BFImageBuffer>(source->organization, frame, 4);
        ASSERT_EQ(RunOnce(std::make_shared<ResizeRenderPipeline>(), source, destination, frame, tasks), 0);
        EXPECT_TRUE(SameSamples(*destination, expected)) << tasks;
    }
}

TEST(ResizeRenderPipeline, FailsForThreeByteSamples)
{
    // The areas are valid for a scale by half, which leaves the sample size as the cause of the
    // failure.
    auto source = MakeImage(IntRect(0, 0, 8, 8), 3);
    auto destination = MakeImage(IntRect(0, 0, 4, 4), 3);
    EXPECT_EQ(RunOnce(std::make_shared<ResizeRenderPipeline>(), source, destination, IntRect(0, 0, 4, 4), 2), -1);
}

TEST(OutputRenderPipeline, ConvertsTheSampleFormat)
{
    auto source = MakeImage(IntRect(0, 0, 20, 10), 2);
    auto destination = std::make_shared<BFImageBuffer>(source->organization, source->area, 1);
    auto pipeline = std::make_shared<OutputRenderPipeline>();
    // The same unnamed profile stands on both sides, so what remains is the change of format from
    // 2 bytes with maximum 32768 to 1 byte with maximum 255.
    ColorManager::ColorProfilePtr const none = newUnnamedColorProfile();
    pipeline->colorTransform =
        ColorManager::instance().getColorTransform(none, 2, 32768, false, none, 1, 255, false, 0, false);
    ASSERT_TRUE(pipeline->colorTransform);
    ASSERT_EQ(RunOnce(pipeline, source, destination, source->area, 3), 0);
    for (int x : {0, 7, 19})
    {
        int const v = *static_cast<unsigned short*>((*source)(Vector2<int>(x, 3), 1));
        int const out = *static_cast<unsigned char*>((*destination)(Vector2<int>(x, 3), 1));
        // The tolerance allows rounding to the nearest step and little more. At x = 7 the source
        // is 14100, which scales to 109.73, so 110 passes and 109 does not.
        EXPECT_NEAR(out, v * 255.0 / 32768.0, 0.51) << x;
    }
}

TEST(OutputRenderPipeline, WithoutATransformTheRunFails)
{
    // The images are the same kind of pair as in the conversion test above; the one thing left out
    // is colorTransform.
    auto source = MakeImage(IntRect(0, 0, 4, 4), 2);
    auto destination = MakeImage(IntRect(0, 0, 4, 4), 1);
    EXPECT_EQ(RunOnce(std::make_shared<OutputRenderPipeline>(), source, destination, source->area, 1), -1);
}

TEST(GenericPipelines, InputAreas)
{
    MediaParams params;
    params.setValue(fourCharCode("InOr"), QVariant(QStringLiteral("not a number")));
    IntRect const output(10, 20, 110, 70);
    IntRect const hint(0, 0, 800, 600);
    IntRect result;
    // An orientation value that is not a number counts as no turn, so the area comes back
    // unchanged.
    InputRenderPipeline().InputAreaForOutputArea(output, hint, params, result, 2.0);
    EXPECT_EQ(result, output);

    params.setValue(fourCharCode("InOr"), QVariant(6));
    OrientationRenderPipeline().InputAreaForOutputArea(output, hint, params, result, 2.0);
    // Half of 800 x 600 is 400 x 300. The y range 20 to 70 turns into the x range 300 - 70 = 230
    // to 300 - 20 = 280, and the x range 10 to 110 becomes the y range.
    EXPECT_EQ(result, IntRect(230, 10, 280, 110));  // the frame is the hint at half scale

    // The orientation is still set to 6 and the scale is now 3, but neither affects this pipeline.
    // Since result still holds the turned rectangle, the check also proves that it gets
    // overwritten.
    OutputRenderPipeline().InputAreaForOutputArea(output, hint, params, result, 3.0);
    EXPECT_EQ(result, output);
}

TEST(InputRenderPipeline, ConvertsEightBitToTheWorkingRange)
{
    auto source = MakeImage(IntRect(0, 0, 30, 20), 1);
    auto destination = std::make_shared<BFImageBuffer>(source->organization, source->area, 2);
    ASSERT_EQ(RunOnce(std::make_shared<InputRenderPipeline>(), source, destination, source->area, 4), 0);
    for (int y : {0, 9, 19})
        for (int x : {0, 14, 29})
        {
            int const v = *static_cast<unsigned char*>((*source)(Vector2<int>(x, y), 2));
            // The integer division cuts the fraction off as the pipeline has to: 52 gives 32768 *
            // 52 / 255 = 6682.1, so 6682.
            EXPECT_EQ(*static_cast<unsigned short*>((*destination)(Vector2<int>(x, y), 2)), 32768 * v / 255);
        }
}

TEST(InputRenderPipeline, FailsOnAFloatSource)
{
    // The destination has the 2-byte format that works for an 8-bit source, so the float samples
    // are what makes the run fail.
    auto source = MakeImage(IntRect(0, 0, 8, 8), 4);
    auto destination = std::make_shared<BFImageBuffer>(source->organization, source->area, 2);
    EXPECT_EQ(RunOnce(std::make_shared<InputRenderPipeline>(), source, destination, source->area, 1), -1);
}

TEST(CopyImageTask, StripsTogetherCopyTheWholeInput)
{
    // The area starts at 3,4 and its height of 27 does not divide evenly by five strips, so wrong
    // offsets or a lost remainder row would show.
    auto input = MakeImage(IntRect(3, 4, 43, 31), 4);
    auto output = std::make_shared<BFImageBuffer>(input->organization, input->area, 4);
    std::memset(output->data, 0, size_t(output->bufferSize));
    DummyAbortTester abort;
    RenderParameters p;
    p.abortTester = &abort;
    p.currentInput = input;
    p.currentOutput = output;
    for (IntRect const& strip : output->area.DivideIntoHorizontalStrips(5))
    {
        // The task receives a pointer to p, so p and the abort tester have to outlive it. The
        // strips run one after another on this thread.
        CopyImageTask task(nullptr, &p);
        task.tile = std::make_shared<BFImageBuffer>(*output, strip);
        task.Run();
    }
    EXPECT_TRUE(SameSamples(*output, *input));
}

TEST(CropRotateResizeRenderPipeline, AnUprightCropScalesTheCroppedPart)
{
    auto source = MakeImage(IntRect(0, 0, 40, 30), 4);
    MediaParams params;
    params.setValue(fourCharCode("CrRt"), QVariant(QStringLiteral("{0,0,0,0.5,0.5}")));
    params.setValue(fourCharCode("CRtE"), QVariant(true));
    // Half of each side of 40 x 30 is 20 x 15, exactly this frame. The scale is therefore 1 and
    // the samples have to arrive unaltered, even when several tasks share the work.
    IntRect const frame(0, 0, 20, 15);
    for (int tasks : {1, 4})
    {
        auto destination = std::make_shared<BFImageBuffer>(source->organization, frame, 4);
        ASSERT_EQ(RunOnce(std::make_shared<CropRotateResizeRenderPipeline>(), source, destination, frame, tasks,
                          params),
                  0);
        // Same size as the crop: a plain copy of the top-left quarter.
        BFImageBuffer const quarter(*source, frame);
        EXPECT_TRUE(SameSamples(*destination, quarter)) << tasks;
    }
}

TEST(InputRenderPipeline, MakesTheImageUpright)
{
    auto source = MakeImage(IntRect(0, 0, 30, 20), 1, 6);
    auto sixteen = std::make_shared<BFImageBuffer>(source->organization, source->area, 2);
    // The reference takes two steps: scale to 16 bits in the stored orientation, then turn the
    // whole image. The pipeline has to reach the same samples in a single run.
    CopyToSixteenBit(*source, *sixteen);
    auto expected = std::make_shared<BFImageBuffer>(source->organization, IntRect(0, 0, 20, 30), 2);
    CopyWithOrientation(*sixteen, sixteen->area, *expected);
    for (int tasks : {1, 5})
    {
        // The organization is copied before its code is set to 1, so the source keeps code 6 for
        // the next round.
        PixelOrganization upright = source->organization;
        SetOrientation(upright, 1);
        auto destination = std::make_shared<BFImageBuffer>(upright, IntRect(0, 0, 20, 30), 2);
        ASSERT_EQ(RunOnce(std::make_shared<InputRenderPipeline>(), source, destination, source->area, tasks), 0);
        EXPECT_TRUE(SameSamples(*destination, *expected)) << tasks;
    }
}
