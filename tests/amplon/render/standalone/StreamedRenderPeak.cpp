// The peak memory of a render streamed to its file, in a process of its
// own: a tall enlargement by a large factor, whose working margins are long,
// goes in bands of rows, so that it never holds more than a band's share of
// the output however tall the output is.

#include <gtest/gtest.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <random>

#include "Amplon.h"
#include "CreateFilter.h"
#include "OutputRowSink.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "ResidentMemory.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Takes the rows and keeps none, as a file's writer does.
class CountedRows : public OutputRowSink
{
public:
    void Rows(BFImageBuffer const& rows) override { next = rows.area.bottom; }
    int next = 0;
};

// Noise over gentle ramps, with edges: every step of the render has work.
std::shared_ptr<Image<unsigned char>> Photograph(int width, int height)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-0.1, 0.1);
    return std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, width, height), [&](int x, int y, int c) {
            double v = 0.3 + 0.4 * x / width + 0.05 * c + ((x / 9 + y / 13) % 2 ? 0.1 : 0.0) + noise(random);
            return std::floor(std::clamp(v, 0.0, 1.0) * 255.0);
        }));
}

// Renders source enlarged factor times into a sink, its bands of at most
// blockSide squared pixels (or two working margins of rows where that is
// more); the rows the sink got.
int StreamedRender(std::shared_ptr<Image<unsigned char>> const& source, int factor, int blockSide)
{
    auto filter = std::dynamic_pointer_cast<Amplon>(CreateFilter());
    filter->eightBitPipeline.blockSide = blockSide;
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    IntRect const& a = source->area;
    job.parameters.insert(keys::Width, double(a.Width() * factor));
    job.parameters.insert(keys::Height, double(a.Height() * factor));
    job.parameters.insert(keys::OriginalWidth, a.Width());
    job.parameters.insert(keys::OriginalHeight, a.Height());
    job.pixelOrganization = source->organization;
    job.sourceArea = job.renderArea = job.wholeSourceArea = a;
    job.source = source;
    job.randomSeed = 1;
    job.multiThreaded = true;
    auto const sink = std::make_shared<CountedRows>();
    job.rowSink = sink;
    return job.Render().code == 0 ? sink->next : -1;
}

} // namespace

// 300 x 500 pixels enlarged 16 times (4,800 x 8,000 pixels, 110 MB of
// samples) in bands of 262,144 pixels: at 16x the working margins are 284
// rows, so a band is two of them, 568 rows of the output's width (8.2 MB of
// samples). The render holds the band a few times over (its enlargement,
// its strips for the file, its tiles' working buffers: four copies, as the
// program's estimate counts them) and the allocator's and the pools' own
// 32 MB: 65 MB. A band of a whole row of tiles six margins a side (1,704
// rows, 24.5 MB of samples) took 120 MB.
TEST(StreamedRender, HoldsABandOfTwoMarginsNotARowOfTiles)
{
    // The allocator as amplon3 sets it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    auto const source = Photograph(300, 500);
    // The pool's threads, the tables and the libraries' own set-up.
    ASSERT_EQ(StreamedRender(Photograph(40, 30), 2, 512), 60);
    std::ofstream("/proc/self/clear_refs") << "5";
    double const before = statusFieldMB("VmRSS:");
    ASSERT_EQ(StreamedRender(source, 16, 512), 8000);
    double const growth = statusFieldMB("VmHWM:") - before;
    double const bandMB = 2.0 * 284.0 * 4800.0 * 3.0 / 1048576.0;
    std::printf("peak growth %.1f MB; a band of %.1f MB of samples\n", growth, bandMB);
    EXPECT_LT(growth, 4.0 * bandMB + 32.0);
}
