// Hot- and dark-pixel detection and repair: the thresholds, single pixels and
// clusters on flat backgrounds at the centre, edges and corners, the block
// rebuilt at the first row, planted defects in a noisy raster, the result
// independent of the thread count, and refused inputs.
#include "HotPixelRepair.h"

#include "DirectionalMedianZone.h"

#include "FlatRgbImage.h"
#include "SyntheticRlseRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Writes the same value to the three channels, in the sample type of the image. A 16-bit image
// drops the fraction, and any size other than 2 is written as float, so byte images must not come
// here.
void put(BFImageBuffer const& b, int x, int y, float value)
{
    for (int c = 0; c < 3; ++c)
        if (b.bytesPerSample == 2)
            *TypedSample<uint16_t>(b, x, y, c) = uint16_t(value);
        else
            *TypedSample<float>(b, x, y, c) = value;
}

// The defect map has one channel of one byte and uses the coordinates of the image it was made
// for. Zero means no defect.
uint8_t mark(BFImageBuffer const& map, int x, int y)
{
    return *TypedSample<uint8_t>(map, x, y, 0);
}

// Two undefined samples count as equal, although NaN compares unequal to itself. The loops run
// over the area of the first image, so the second must cover it too.
bool sameSamples(BFImageBuffer const& a, BFImageBuffer const& b)
{
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const u = SyntheticRlseRaster::get(a, x, y, c);
                float const v = SyntheticRlseRaster::get(b, x, y, c);
                if (!(u == v) && !(std::isnan(u) && std::isnan(v)))
                    return false;
            }
    return true;
}

} // namespace

TEST(HotPixelRepair, ThresholdsFollowTheStrength)
{
    HotPixelRepair r;
    // Strength lowers the threshold: 2500 at the default setting and 500 at strength 1. The block
    // threshold, before its alpha factor, is a third of that: 833.3 and 166.7.
    EXPECT_FLOAT_EQ(r.singlePixelThreshold(), 2500.0f);
    EXPECT_FLOAT_EQ(r.blockThreshold() / r.settings.blackPixelAlpha, 833.33333f);
    r.settings.hotPixelStrength = 1.0f;
    EXPECT_FLOAT_EQ(r.singlePixelThreshold(), 500.0f);
    EXPECT_FLOAT_EQ(r.blockThreshold() / r.settings.blackPixelAlpha, 166.66667f);

    // The settings a denoise run's filter carries.
    DirectionalMedianZone dmz;
    dmz.hotPixelStrength = 1.0f;
    dmz.hotPixelDelta_3x3 = 2.0f;
    // The repair takes over the strength from the denoise filter, so the single-pixel threshold is
    // 500 again, as it was at strength 1 above.
    r.settings = PixelRepairSettings::from(dmz);
    EXPECT_FLOAT_EQ(r.singlePixelThreshold(), 500.0f);
    EXPECT_FLOAT_EQ(r.blockThreshold(), 400.0f);
    EXPECT_EQ(r.settings.tableLength, 0);
}

// Defects on a flat 16-bit background of 10000, at the centre of a 9 x 9
// image: the marks of each pass, then whether the repair restores the flat image.
TEST(HotPixelRepair, SinglePixelsAndPairsOnFlatBackground)
{
    struct Case
    {
        char const* name;
        std::vector<std::pair<int, int>> at;
        float delta;
        float strength;
        uint8_t after3x3;
        uint8_t after5x5;
    };
    std::vector<Case> const cases = {
        {"3000 above at strength 0", {{4, 4}}, 3000, 0, 1, 3},
        {"2000 above at strength 0", {{4, 4}}, 2000, 0, 0, 0},
        {"2000 above at strength 1", {{4, 4}}, 2000, 1, 1, 3},
        {"1000 below at strength 0", {{4, 4}}, -1000, 0, 1, 3},
        {"700 below at strength 0", {{4, 4}}, -700, 0, 0, 0},
        {"two equal bright neighbours", {{4, 4}, {5, 4}}, 3000, 0, 0, 3},
    };
    // Against a threshold of 2500, a rise of 3000 is marked and one of 2000 is not, until strength
    // 1 lowers the limit to 500. Dark pixels have a tighter limit, between 700 and 1000. Of two
    // equal neighbours each hides the other from the 3 x 3 test, because the difference between
    // them is zero. The 5 x 5 ring leaves out the inner pixels and finds both.
    for (auto const& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto const in = flatRgbImage(9, 9, 2, 10000);
        for (auto const& p : k.at)
            put(*in, p.first, p.second, 10000 + k.delta);
        HotPixelRepair r;
        r.settings.hotPixelStrength = k.strength;
        auto const map = HotPixelRepair::createDefectMap(*in);
        ASSERT_TRUE(r.find_hot_pixels_3x3(in, map, true));
        for (auto const& p : k.at)
            EXPECT_EQ(mark(*map, p.first, p.second), k.after3x3);
        // Works on the same map after the first pass. It turns a mark of 1 into 3 and adds the
        // pixels that the first pass could not see.
        ASSERT_TRUE(r.find_hot_pixels_5x5(in, map, false));
        // Counts the marks over the whole map, so that a wrongly marked neighbour of a defect is
        // noticed too.
        int marked = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                marked += mark(*map, x, y) != 0;
        EXPECT_EQ(marked, k.after5x5 ? int(k.at.size()) : 0);
        for (auto const& p : k.at)
            EXPECT_EQ(mark(*map, p.first, p.second), k.after5x5);

        // Starts at zero, so the repair has to write unmarked pixels as well. On a flat image the
        // ring mean is exactly the background, which allows an exact comparison.
        auto const out = flatRgbImage(9, 9, 2, 0);
        ASSERT_TRUE(r.fix_hot_pixels(in, map, out));
        EXPECT_TRUE(sameSamples(*out, k.after5x5 ? *flatRgbImage(9, 9, 2, 10000) : *in));
    }
}

// The same defects at the edges and corners: the reflected windows still find
// them (at one pixel from an edge the ring holds the centre itself, so the
// single-pixel test alone finds it) and the repair restores the background.
TEST(HotPixelRepair, DefectsAtEdgesAndCornersAreRepaired)
{
    // Edges, corners and pairs lying against a corner. The image is 9 pixels wide, so 8 is the
    // last row and column.
    std::vector<std::vector<std::pair<int, int>>> const places = {
        {{0, 4}}, {{1, 4}}, {{4, 0}}, {{0, 0}}, {{8, 8}}, {{0, 8}}, {{0, 0}, {1, 0}}, {{7, 8}, {8, 8}}};
    for (int bytes : {2, 4})
        for (float delta : {3000.0f, -1000.0f})
            for (auto const& at : places)
            {
                SCOPED_TRACE(testing::Message() << bytes << " bytes, delta " << delta << ", first at " << at[0].first
                                                << "," << at[0].second);
                auto const image = flatRgbImage(9, 9, bytes, 10000);
                for (auto const& p : at)
                    put(*image, p.first, p.second, 10000 + delta);
                // This form finds and repairs in one call and writes the result into the image it
                // was given.
                HotPixelRepair r;
                ASSERT_TRUE(r.repair_hot_pixels_cpu(image));
                EXPECT_TRUE(sameSamples(*image, *flatRgbImage(9, 9, bytes, 10000)));
            }
}

// A hot pixel in the first row of a vertical ramp (10000 + 100 y): the block's
// top row goes to the reflected row 1, and the bottom row's values, computed
// last, stay there. Each value is the mean of the ring samples beside it.
TEST(HotPixelRepair, BlockAtTheFirstRowIsWrittenAtReflectedRows)
{
    // Float samples, so that the means below are not truncated.
    auto const image = flatRgbImage(11, 6, 4, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            put(*image, x, y, 10000 + 100 * y);
    put(*image, 5, 0, 13000);
    // A copy of the samples, not a second pointer to the same image, to supply the expected values
    // outside the block.
    auto const before = flatRgbImage(11, 6, 4, 0);
    before->CopyFrom(before->area, *image);

    HotPixelRepair r;
    auto const map = HotPixelRepair::createDefectMap(*image);
    ASSERT_TRUE(r.find_hot_pixels_3x3(image, map, true));
    ASSERT_TRUE(r.find_hot_pixels_5x5(image, map, false));
    // The expected values below hold for a rebuilt 3 x 3 block only, so the test stops here if the
    // pixel was marked in another way.
    ASSERT_EQ(mark(*map, 5, 0), HotPixelRepair::kBlockCentre);
    auto const out = flatRgbImage(11, 6, 4, 0);
    ASSERT_TRUE(r.fix_hot_pixels(image, map, out));

    // Ring rows reflected: -2 -> 2 (10200), -1 -> 1 (10100), 0 (10000), 1, 2.
    float const centre = (10 * 10200.0f + 2 * (10100.0f + 10000.0f + 10100.0f)) / 16.0f;
    // A pixel beside the centre takes the three ring samples in the column next to it. A corner
    // takes five: three from the nearest ring row and two more from the nearest column. That gives
    // 10066.7 and 10140.
    float const side = (10100.0f + 10000.0f + 10100.0f) / 3.0f;
    float const corner = (3 * 10200.0f + 10100.0f + 10000.0f) / 5.0f;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
        {
            float expected = SyntheticRlseRaster::get(*before, x, y, 0);
            if (y == 0 && x == 5)
                expected = centre;
            else if (y == 0 && (x == 4 || x == 6))
                expected = side;
            else if (y == 1 && (x == 4 || x == 6))
                expected = corner;
            else if (y == 1 && x == 5)
                expected = 10200.0f;
            // The ramp is the same in the three channels, so one expected value serves them all.
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(SyntheticRlseRaster::get(*out, x, y, c), expected) << x << "," << y;
        }
    EXPECT_FLOAT_EQ(centre, 10150.0f);
}

TEST(HotPixelRepair, SixteenBitSinglePixelMeanIsTruncated)
{
    auto const in = flatRgbImage(5, 5, 2, 1000);
    // One neighbour differs by 7, which makes the mean fall between two whole numbers.
    put(*in, 3, 2, 1007);
    // The defect's own value must stay out of the mean. With it the result would be (8007 + 4000)
    // / 9 = 1334.
    put(*in, 2, 2, 4000);
    auto const map = HotPixelRepair::createDefectMap(*in);
    *TypedSample<uint8_t>(*map, 2, 2, 0) = HotPixelRepair::kSinglePixel;
    // The mark was set by hand, so this test covers the repair alone and does not depend on the
    // detection thresholds.
    auto const out = flatRgbImage(5, 5, 2, 0);
    HotPixelRepair r;
    ASSERT_TRUE(r.fix_hot_pixels(in, map, out));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(*TypedSample<uint16_t>(*out, 2, 2, c), 1000); // 8007 / 8 = 1000.875
    // An unmarked pixel is copied as it is, even when it differs from its surroundings.
    EXPECT_EQ(*TypedSample<uint16_t>(*out, 3, 2, 0), 1007);
}

// Hot (3.5 stops up) and dead (1.5 stops down) pixels planted on a grid, with
// corners and edges, in a noisy 16-bit and float raster: every one is found,
// nothing else is, each is brought back near the clean scene and every pixel
// outside the rebuilt blocks keeps its sample.
TEST(HotPixelRepair, PlantedDefectsInNoisyRasterAreFoundAndRepaired)
{
    for (int bytes : {2, 4})
    {
        SCOPED_TRACE(bytes);
        SyntheticRlseRaster scene(300, 200, bytes, 7);
        std::vector<std::pair<int, int>> planted = {{0, 0}, {299, 0}, {0, 199}, {299, 199}, {150, 0}, {0, 100}};
        // Columns 31 apart and rows 23 apart keep each defect out of the windows of the others.
        // The shift by y % 5 varies the columns from row to row.
        for (int y = 10; y < 200; y += 23)
            for (int x = 12 + y % 5; x < 290; x += 31)
                planted.push_back({x, y});
        for (size_t k = 0; k < planted.size(); ++k)
        {
            auto const p = planted[k];
            // Hot and dead defects alternate. Both exceed their thresholds at the default strength
            // by a margin that leaves room for the noise.
            float const delta = k % 2 ? -1500.0f : 3500.0f;
            // The offset is added to the clean value, so the size of a defect does not vary with
            // the noise at its place.
            for (int c = 0; c < 3; ++c)
                scene.set(p.first, p.second, c, scene.cleanAt(p.first, p.second, c) + delta);
        }
        // Copied after planting and before the repair: the reference for pixels that must not
        // change.
        auto const noisy = scene.copy();

        HotPixelRepair r;
        auto const map = HotPixelRepair::createDefectMap(*scene.image);
        ASSERT_TRUE(r.find_hot_pixels_3x3(scene.image, map, true));
        ASSERT_TRUE(r.find_hot_pixels_5x5(scene.image, map, false));
        std::vector<std::vector<bool>> nearDefect(200, std::vector<bool>(300, false));
        for (auto const& p : planted)
        {
            EXPECT_NE(mark(*map, p.first, p.second), 0) << p.first << "," << p.second;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                {
                    // Clamping keeps the index inside the image. At an edge it covers the same
                    // pixels as reflection, since both leave rows or columns 0 and 1.
                    int const x = std::min(std::max(p.first + i, 0), 299), y = std::min(std::max(p.second + j, 0), 199);
                    nearDefect[y][x] = true;
                }
        }
        int marks = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                marks += mark(*map, x, y) != 0;
        // Together with the check of each planted pixel above, an equal count means that no noise
        // was taken for a defect.
        EXPECT_EQ(marks, int(planted.size()));

        ASSERT_TRUE(r.repair_hot_pixels_cpu(scene.image));
        // The comparison is with the clean scene, as the repaired value is a mean of noisy
        // neighbours and cannot be exact. The limit of 150 is a tenth of the smaller defect.
        for (auto const& p : planted)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(scene.get(p.first, p.second, c), scene.cleanAt(p.first, p.second, c), 150.0f)
                    << p.first << "," << p.second;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                for (int c = 0; c < 3 && !nearDefect[y][x]; ++c)
                    ASSERT_EQ(scene.get(x, y, c), SyntheticRlseRaster::get(*noisy, x, y, c)) << x << "," << y;
    }
}

// Clusters whose rebuilt blocks overlap, straddling the rows where eight
// threads split the image: one thread and eight give the same samples.
TEST(HotPixelRepair, ResultDoesNotDependOnThreadCount)
{
    for (int bytes : {2, 4})
    {
        SCOPED_TRACE(bytes);
        SyntheticRlseRaster scene(300, 200, bytes, 11);
        // Eight threads take 25 rows each of the 200, so the splits fall at 25, 50, 100 and 125
        // among others. The chosen rows lie on both sides of them, where a block centred in one
        // share reaches into the next.
        for (int y : {24, 25, 49, 50, 51, 99, 100, 124, 125})
            for (int x : {40, 41, 43, 120, 122, 200})
                for (int c = 0; c < 3; ++c)
                    scene.set(x, y, c, scene.cleanAt(x, y, c) + ((x + y) % 3 ? 3500.0f : -1500.0f));
        BFImageBufferPtr results[2];
        int const limits[2] = {1, 8};
        for (int k = 0; k < 2; ++k)
        {
            // A fresh copy for each run, because the repair changes its image in place.
            results[k] = scene.copy();
            HotPixelRepair r;
            r.setThreadLimit(limits[k]);
            ASSERT_TRUE(r.repair_hot_pixels_cpu(results[k]));
            // Without this check the test could pass with both runs on a single thread, and the
            // comparison would prove nothing.
            EXPECT_EQ(r.lastThreadCount(), limits[k]);
        }
        EXPECT_TRUE(sameSamples(*results[0], *results[1]));
        // Makes sure that something was repaired. Two untouched copies would be equal as well.
        EXPECT_FALSE(sameSamples(*results[0], *scene.image));
    }
}

TEST(HotPixelRepair, RefusesUnsupportedImagesAndLeavesThemUnchanged)
{
    IntRect const a(0, 0, 6, 6);
    auto const good = flatRgbImage(6, 6, 2, 1000);
    auto const byteImage = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), a, 1);
    // The fill covers whole rows, including any padding, and relies on samples of one byte. The
    // single 255 set afterwards looks like a hot pixel, so an unwanted repair would change it.
    std::fill_n(static_cast<uint8_t*>(byteImage->data), byteImage->rowStride * 6, uint8_t(7));
    *TypedSample<uint8_t>(*byteImage, 2, 2, 0) = 255;
    // Grey and planar images use the supported 16-bit samples, so their layout is the sole reason
    // to refuse them.
    auto const grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), a, 2);
    auto const planar = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelPlanar, 3, false), a, 2);
    // The right size but another sample type, while the next image has the right type but another
    // size. Each breaks one condition.
    auto const floatOut = flatRgbImage(6, 6, 4, 0);
    auto const smallOut = flatRgbImage(4, 4, 2, 0);
    // A map with two bytes per sample where the passes expect one. Read as bytes, its marks would
    // land on the wrong pixels.
    auto const wideMap = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), a, 2);
    auto const smallMap = HotPixelRepair::createDefectMap(*smallOut);
    auto const map = HotPixelRepair::createDefectMap(*good);

    HotPixelRepair r;
    EXPECT_FALSE(r.repair_hot_pixels_cpu(nullptr));
    EXPECT_FALSE(r.repair_hot_pixels_cpu(byteImage));
    EXPECT_EQ(*TypedSample<uint8_t>(*byteImage, 2, 2, 0), 255);
    EXPECT_FALSE(r.repair_hot_pixels_cpu(grey));
    EXPECT_FALSE(r.repair_hot_pixels_cpu(planar));
    EXPECT_FALSE(r.repair_hot_pixels(good, floatOut));
    EXPECT_FALSE(r.repair_hot_pixels(good, smallOut));
    // Input and output must be different images here, because the repair reads neighbours that it
    // would already have overwritten. Repair in place goes through repair_hot_pixels_cpu.
    EXPECT_FALSE(r.repair_hot_pixels(good, good));
    EXPECT_FALSE(r.find_hot_pixels_3x3(good, wideMap, true));
    EXPECT_FALSE(r.find_hot_pixels_5x5(good, smallMap, true));
    EXPECT_FALSE(r.fix_hot_pixels(good, nullptr, flatRgbImage(6, 6, 2, 0)));
    EXPECT_FALSE(r.fix_hot_pixels(good, map, nullptr));
    EXPECT_FALSE(HotPixelRepair::copy_rgb_pixels(good, smallOut));
    // The counterpart to the refusals: the same input is accepted once the output matches it in
    // size, layout and type.
    EXPECT_TRUE(r.repair_hot_pixels(good, flatRgbImage(6, 6, 2, 0)));
}
