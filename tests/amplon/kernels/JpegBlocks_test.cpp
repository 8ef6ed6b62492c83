#include <gtest/gtest.h>

#include "JpegBlockGridAnalysis.h"
#include "RepairJpegBlocks.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Blocks of 8 x 8 with a level of their own and a gentle slope inside, so
// that the activity beside a boundary is not zero; the blocks start at
// absolute multiples of 8 shifted by offset.
double Blocky(int x, int y, int offset)
{
    int const bx = (x - offset + 800) / 8, by = (y - offset + 800) / 8;
    int const base = ((bx * 37 + by * 91) % 7) * 3000 + 4000;
    return base + 40 * ((x - offset + 800) % 8) + 30 * ((y - offset + 800) % 8);
}

SingleChannelImage<unsigned short> Plane(IntRect const& area, int offset)
{
    return MakePlane<unsigned short>(area, [offset](int x, int y) { return Blocky(x, y, offset); });
}

} // namespace

TEST(JpegBlockGridAnalysis, CleanGridGivesPhaseSevenAndAStrongBlockiness)
{
    auto const grey = Plane(IntRect(0, 0, 64, 64), 0);
    NoAbort abort;
    RecordedProgress progress;
    JpegBlockGridAnalysis<unsigned short> analysis(nullptr, &grey, &abort);
    auto const phases = analysis.Run(&progress);
    EXPECT_EQ(phases.first, 7);
    EXPECT_EQ(phases.second, 7);
    EXPECT_TRUE(analysis.strengthValid);
    EXPECT_GT(analysis.Strength(), 1.5f);
    for (double f : progress.reports)
    {
        EXPECT_GE(f, 0.25);
        EXPECT_LE(f, 0.30);
    }
    // A smooth image has no grid to speak of.
    auto const smooth = MakePlane<unsigned short>(IntRect(0, 0, 64, 64), [](int x, int y) { return 100 * x + 50 * y; });
    JpegBlockGridAnalysis<unsigned short> none(nullptr, &smooth, &abort);
    none.Run(&progress);
    EXPECT_LT(none.Strength(), 1.5f);
}

TEST(JpegBlockGridAnalysis, AnAreaOffTheBlockGridMeasuresTheSameStrength)
{
    // The strength used to test absolute columns against phases measured from
    // the area's left edge; both are taken in the area's frame now.
    NoAbort abort;
    NoProgress progress;
    auto const aligned = Plane(IntRect(0, 0, 64, 64), 0);
    auto const shifted = Plane(IntRect(3, 5, 67, 69), 0);
    auto const moved = MakePlane<unsigned short>(IntRect(3, 5, 67, 69), [](int x, int y) { return Blocky(x - 3, y - 5, 0); });
    JpegBlockGridAnalysis<unsigned short> a(nullptr, &aligned, &abort);
    JpegBlockGridAnalysis<unsigned short> b(nullptr, &moved, &abort);
    auto const pa = a.Run(&progress);
    auto const pb = b.Run(&progress);
    EXPECT_EQ(pa, pb);
    EXPECT_FLOAT_EQ(a.Strength(), b.Strength());
    JpegBlockGridAnalysis<unsigned short> c(nullptr, &shifted, &abort);
    auto const pc = c.Run(&progress);
    EXPECT_EQ(pc.first, Positive_iMod(7 - 3, 8));
    EXPECT_EQ(pc.second, Positive_iMod(7 - 5, 8));
    EXPECT_GT(c.Strength(), 1.5f);
}

TEST(JpegBlockGridAnalysis, PeaksAndVotes)
{
    std::vector<bool> peaks;
    // Scores 0 and 1 of the first block are never counted: no peak there.
    std::vector<int> scores = {0, 0, 5, 9, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 8, 2, 2};
    JpegBlockGridAnalysis<unsigned short>::MarkBlockPeaks(peaks, scores, 8);
    std::vector<bool> expected(17, false);
    expected[14] = true;
    EXPECT_EQ(peaks, expected);
    std::vector<bool> tie(16, false);
    tie[5] = tie[3] = true;
    EXPECT_EQ(JpegBlockGridAnalysis<unsigned short>::VotePhase(tie, 8), 3);
    EXPECT_EQ(JpegBlockGridAnalysis<unsigned short>::VotePhase(std::vector<bool>(16, false), 8), 0);
    EXPECT_EQ(JpegBlockGridAnalysis<unsigned short>::VotePhase(tie, 1), 0);
}

TEST(JpegBlockGridAnalysis, SmallAreasGivePhaseZeroAndStrengthZero)
{
    NoAbort abort;
    NoProgress progress;
    auto const grey = Plane(IntRect(0, 0, 5, 5), 0);
    JpegBlockGridAnalysis<unsigned short> analysis(nullptr, &grey, &abort);
    EXPECT_EQ(analysis.Run(&progress), std::make_pair(0, 0));
    EXPECT_EQ(analysis.Strength(), 0.0f);
}

TEST(JpegRepairLimits, ThresholdAndPullsFromStrengthAndAmount)
{
    struct Case { float strength; int T; };
    for (Case c : {Case{1.5f, 1}, Case{3.75f, 41}, Case{6.0f, 80}, Case{100.0f, 80}})
        EXPECT_EQ(JpegRepairLimits(0.5f, c.strength).threshold, c.T) << c.strength;
    EXPECT_DOUBLE_EQ(JpegRepairLimits(1.0f, 3.0f).u, 0.75);
    EXPECT_NEAR(JpegRepairLimits(0.01f, 3.0f).u, 0.255, 1e-9);
    EXPECT_EQ(JpegRepairLimits(1.0f, 6.0f).D[0], 30);
}

namespace {

// One row of samples as a 16-bit grey image.
Image<unsigned short> Row(std::vector<int> const& v)
{
    return MakeImage<unsigned short>(Grey(), IntRect(0, 0, int(v.size()), 1), [&](int x, int, int) { return v[size_t(x)]; });
}

std::vector<int> Samples(Image<unsigned short> const& image)
{
    std::vector<int> out;
    for (int x = 0; x < image.area.right; ++x)
        out.push_back(*image.PixelAt(x, 0));
    return out;
}

void Repair(Image<unsigned short>& image, int phaseX, float amount, float strength, IntRect tileArea = IntRect())
{
    NoAbort abort;
    NoProgress progress;
    int const phase[2] = {phaseX, 99};
    if (tileArea.IsEmpty())
        tileArea = image.area;
    RepairJpegBlocks(tileArea, Vector2<int>(0, 0), image, phase, 8, amount, strength, abort, progress);
}

} // namespace

TEST(RepairJpegBlocks, FlatRunsBecomeARamp)
{
    auto image = Row({100, 100, 100, 100, 100, 100, 100, 100, 116, 116, 116, 116, 116, 116, 116, 116});
    Repair(image, 7, 0.5f, 3.0f);
    EXPECT_EQ(Samples(image), (std::vector<int>{100, 100, 100, 100, 101, 103, 105, 107, 109, 111, 113, 115, 116, 116, 116, 116}));
}

TEST(RepairJpegBlocks, WeakStrengthChangesNothing)
{
    auto image = Row({100, 100, 100, 100, 100, 100, 100, 100, 116, 116, 116, 116, 116, 116, 116, 116});
    auto const before = Samples(image);
    Repair(image, 7, 0.5f, 1.4f);
    EXPECT_EQ(Samples(image), before);
}

TEST(RepairJpegBlocks, PullsAcrossSmallAndLargeSteps)
{
    struct Case { int a, b; float amount; int ra, rb; };
    // Two pixels: only the centre pair. T = 80 at strength 6.
    for (Case c : {Case{0, 1000, 1.0f, 30, 970}, Case{1000, 0, 1.0f, 970, 30}, Case{40, 0, 0.5f, 30, 10}, Case{0, 40, 0.5f, 10, 30}})
    {
        auto image = Row({c.a, c.b});
        Repair(image, 0, c.amount, 6.0f);
        EXPECT_EQ(Samples(image), (std::vector<int>{c.ra, c.rb})) << c.a << " " << c.b;
    }
}

TEST(RepairJpegBlocks, BorderFourFromTheRightIsNotRamped)
{
    auto image = Row({100, 100, 100, 100, 100, 100, 100, 100, 100, 116, 116, 116});
    Repair(image, 0, 0.5f, 6.0f);  // border between 8 and 9 = right - 4
    auto const s = Samples(image);
    EXPECT_EQ(s[11], 116);  // P(3) pulled only as far as (P(2), P(3))
    EXPECT_NE(s[8], 101);
}

TEST(RepairJpegBlocks, StripsOffTheGridAreRepairedOnTheImagesGrid)
{
    // Repair the whole row, then a strip of it starting at column 5 (moved to
    // 0): the borders lie on the image's grid, so the strip's samples match
    // wherever the strip holds a border's whole reach (from column 12 on).
    std::vector<int> v;
    for (int x = 0; x < 40; ++x)
        v.push_back((x / 8) % 2 ? 2116 : 2000);
    auto whole = Row(v);
    Repair(whole, 7, 0.5f, 3.0f);
    std::vector<int> part(v.begin() + 5, v.end());
    auto strip = Row(part);
    Repair(strip, 7, 0.5f, 3.0f, IntRect(5, 0, 40, 1));
    auto const a = Samples(whole), b = Samples(strip);
    for (int x = 12; x < 40; ++x)
        EXPECT_EQ(b[size_t(x - 5)], a[size_t(x)]) << "column " << x;
}

TEST(RepairJpegBlocks, TransparentPixelsBlockTheirPairs)
{
    NoAbort abort;
    NoProgress progress;
    Image<unsigned short> image(Rgba(), IntRect(0, 0, 4, 1));
    unsigned short const px[16] = {0, 0, 0, 0, 0, 0, 0, 32768, 1000, 1000, 1000, 32768, 1000, 1000, 1000, 32768};
    std::copy_n(px, 16, image.PixelAt(0, 0));
    int const phase[2] = {1, 99};
    RepairJpegBlocks(image.area, Vector2<int>(0, 0), image, phase, 8, 1.0f, 6.0f, abort, progress);
    // Centre pair 0 | 1000 across a large step: 30 | 970. The pair (P(-1),
    // P(0)) reaches a transparent pixel and is left; (P(1), P(2)) pulls by
    // floor(-30 x 0.5 x 0.375 + 0.5) = -6.
    EXPECT_EQ(image.PixelAt(0, 0)[0], 0);
    EXPECT_EQ(image.PixelAt(1, 0)[0], 30);
    EXPECT_EQ(image.PixelAt(2, 0)[0], 976);
    EXPECT_EQ(image.PixelAt(3, 0)[0], 994);
}
