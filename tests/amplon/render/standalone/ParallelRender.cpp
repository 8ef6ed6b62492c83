// Whole renders on eight tasks at once, 8- and 16-bit, and one aborted from
// the wait loop: run under ThreadSanitizer (scripts/test --tsan), it shows
// that the tasks share only what they read, and that the progress values and
// the abort flag pass between the threads without a race.

#include <gtest/gtest.h>

#include <memory>

#include "Amplon.h"
#include "CreateFilter.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

template <typename T>
int RenderOnEightTasks(double full, RecordingDelegate* delegate, int width = 48, int height = 40, int blockSide = 64)
{
    auto const source = std::make_shared<Image<T>>(MakeImage<T>(Rgba(), IntRect(0, 0, width, height), [full](int x, int y, int c) {
        return std::floor(((x + 2 * y) % 17 / 17.0 * 0.6 + 0.2 + 0.05 * c) * full);
    }));
    auto filter = std::dynamic_pointer_cast<Amplon>(CreateFilter());
    filter->eightBitPipeline.blockSide = filter->sixteenBitPipeline.blockSide = blockSide;
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    job.parameters.insert(keys::Width, 4.0 * width);
    job.parameters.insert(keys::Height, 4.0 * height);
    job.parameters.insert(keys::OriginalWidth, width);
    job.parameters.insert(keys::OriginalHeight, height);
    job.pixelOrganization = Rgba();
    job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
    job.source = source;
    job.multiThreaded = true;
    job.taskCount = 8;
    job.delegate = delegate;
    job.outputBuffer = std::make_shared<Image<T>>(Rgba(), IntRect(0, 0, 4 * width, 4 * height));
    return job.Render().code;
}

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

TEST(ParallelRender, AbortedFromTheWaitLoop)
{
    RecordingDelegate delegate;
    // One large block, so that the wait loop asks while its tasks run.
    delegate.abortFromQuestion = 1;
    EXPECT_EQ(RenderOnEightTasks<unsigned short>(32768, &delegate, 600, 400, 0), 1);
    EXPECT_GE(delegate.questions, 1);
}
