// Whole renders on eight tasks at once, 8- and 16-bit, one through a host
// (blocks and inputs of their own, freed on the pool), and one aborted from
// the wait loop: run under ThreadSanitizer (scripts/test --tsan), it shows
// that the tasks share only what they read, that a block is copied out
// before the pool frees it, and that the progress values and the abort flag
// pass between the threads without a race; with a row sink, that the
// strips finished on any thread reach it in order, one hand-over at a time.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Amplon.h"
#include "CreateFilter.h"
#include "OutputRowSink.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

template <typename T>
std::shared_ptr<Image<T>> Source(double full, int width, int height)
{
    return std::make_shared<Image<T>>(MakeImage<T>(Rgba(), IntRect(0, 0, width, height), [full](int x, int y, int c) {
        return std::floor(((x + 2 * y) % 17 / 17.0 * 0.6 + 0.2 + 0.05 * c) * full);
    }));
}

// A 4x render on eight tasks into output: straight into it, or through a
// host that reads the source and copies every block into it.
template <typename T>
int RenderOnEightTasks(double full, RecordingDelegate* delegate, int width = 48, int height = 40, int blockSide = 64,
                       std::shared_ptr<Image<T>>* rendered = nullptr, bool throughHost = false,
                       std::shared_ptr<OutputRowSink> rowSink = nullptr)
{
    auto const source = Source<T>(full, width, height);
    auto filter = std::dynamic_pointer_cast<Amplon>(CreateFilter());
    filter->eightBitPipeline.blockSide = filter->sixteenBitPipeline.blockSide = blockSide;
    auto const output = std::make_shared<Image<T>>(Rgba(), IntRect(0, 0, 4 * width, 4 * height));
    RecordingHost host(source, output);
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    job.parameters.insert(keys::Width, 4.0 * width);
    job.parameters.insert(keys::Height, 4.0 * height);
    job.parameters.insert(keys::OriginalWidth, width);
    job.parameters.insert(keys::OriginalHeight, height);
    job.pixelOrganization = Rgba();
    job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
    job.multiThreaded = true;
    job.taskCount = 8;
    job.delegate = delegate;
    if (throughHost)
        job.host = &host;
    else if (rowSink)
    {
        job.source = source;
        job.rowSink = rowSink;
    }
    else
    {
        job.source = source;
        job.outputBuffer = output;
    }
    int const code = job.Render().code;
    if (rendered)
        *rendered = output;
    return code;
}

// The rows handed over, copied into one image in the order they come; the
// band failAt (from 0) throws.
template <typename T>
class GatheredRows : public OutputRowSink
{
public:
    explicit GatheredRows(IntRect const& area) : image(std::make_shared<Image<T>>(Rgba(), area)) {}

    void Rows(BFImageBuffer const& rows) override
    {
        if (bands++ == failAt)
            throw std::runtime_error("the disk went away");
        if (rows.area.top == next)
            image->CopyFrom(rows.area, rows);
        next = rows.area.bottom;
    }

    std::shared_ptr<Image<T>> image;
    int next = 0;
    int bands = 0;
    int failAt = -1;
};

} // namespace

TEST(ParallelRender, EightBit)
{
    RecordingDelegate delegate;
    EXPECT_EQ(RenderOnEightTasks<unsigned char>(255, &delegate), 0);
}

TEST(ParallelRender, SixteenBit)
{
    RecordingDelegate delegate;
    EXPECT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate), 0);
}

TEST(ParallelRender, BlocksThroughAHostArriveWhole)
{
    RecordingDelegate delegate;
    std::shared_ptr<Image<unsigned char>> direct, throughHost;
    ASSERT_EQ(RenderOnEightTasks<unsigned char>(255, &delegate, 48, 40, 64, &direct), 0);
    // Nine blocks of their own, each copied to the host and then freed on
    // the pool while the next one renders.
    ASSERT_EQ(RenderOnEightTasks<unsigned char>(255, &delegate, 48, 40, 64, &throughHost, true), 0);
    EXPECT_TRUE(SamePixels(*direct, *throughHost));
}

TEST(ParallelRender, AbortedFromTheWaitLoop)
{
    RecordingDelegate delegate;
    // One large block, so that the wait loop asks while its tasks run.
    delegate.abortFromQuestion = 1;
    EXPECT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate, 600, 400, 0), 1);
    EXPECT_GE(delegate.questions, 1);
}

TEST(ParallelRender, RowsHandedOverInOrderFromAnyThread)
{
    RecordingDelegate delegate;
    std::shared_ptr<Image<unsigned short>> whole;
    // One block, so that the strips of all eight tasks go to the sink.
    ASSERT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate, 120, 100, 0, &whole), 0);
    auto const rows = std::make_shared<GatheredRows<unsigned short>>(whole->area);
    EXPECT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate, 120, 100, 0, nullptr, false, rows), 0);
    EXPECT_EQ(rows->next, whole->area.bottom);
    EXPECT_GE(rows->bands, 8);
    EXPECT_TRUE(SamePixels(*whole, *rows->image));

    // A sink failing midway: the strips still rendering and still queued end.
    auto const failing = std::make_shared<GatheredRows<unsigned short>>(whole->area);
    failing->failAt = 2;
    EXPECT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate, 120, 100, 0, nullptr, false, failing), -1);
    EXPECT_EQ(failing->bands, 3);
}
