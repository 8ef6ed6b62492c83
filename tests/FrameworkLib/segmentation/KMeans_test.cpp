// K-means clustering, the statistics and masks of the statistical brush, and
// the text form of clustering points.
#include "KMeans.h"
#include "SegmentationFixtures.h"
#include "StatisticalBrush.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SegmentationFixtures;

namespace
{

// Each id equals the position in the list, and each point has one dimension.
std::vector<KMeansPoint> points1D(std::vector<float> const& values)
{
    std::vector<KMeansPoint> points;
    for (size_t i = 0; i < values.size(); ++i)
        points.emplace_back(int32_t(i), std::vector<float>{values[i]});
    return points;
}

// Sorting is needed because the order of the clusters depends on the random draw. Each cluster
// must have at least one dimension, as the first is read unchecked.
std::vector<float> sortedCentres(KMeans const& kmeans)
{
    std::vector<float> centres;
    for (KMeansCluster const& c : kmeans.clusters)
        centres.push_back(c.centre[0]);
    std::sort(centres.begin(), centres.end());
    return centres;
}

}  // namespace

TEST(KMeans, TwoGroupsEndAtTheirMeansWhateverTheDraw)
{
    // Were 1 and 2 the starting centres, with means taken after a full pass, the second centre
    // would move to 23 / 3, about 7.67. The 2 would then join the 1, and the means would settle at
    // 1.5 and 10.5.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::vector<KMeansPoint> points = points1D({1, 2, 10, 11});
        KMeans kmeans(2, 5, QStringLiteral("test"), seed);
        int const iterations = kmeans.run(points);
        EXPECT_GE(iterations, 1);
        EXPECT_LE(iterations, 5);
        EXPECT_EQ(sortedCentres(kmeans), (std::vector<float>{1.5f, 10.5f})) << seed;
        // Cluster numbers vary with the seed, so the test asks just which points share one.
        EXPECT_EQ(points[0].cluster, points[1].cluster);
        EXPECT_NE(points[1].cluster, points[2].cluster);
    }
}

TEST(KMeans, EqualSeedsGiveEqualClusters)
{
    std::vector<KMeansPoint> base;
    for (int i = 0; i < 300; ++i)
        base.emplace_back(i, std::vector<float>{float((i * 37) % 101), float((i * 53) % 97), float(i % 7)});
    // Each call works on its own copy, because run writes the cluster ids into the points it is
    // given. The centres are compared exactly, without a tolerance.
    auto clustersOf = [&](uint32_t seed) {
        std::vector<KMeansPoint> points = base;
        KMeans kmeans(6, 50, QString(), seed);
        kmeans.run(points);
        std::vector<int> ids;
        for (KMeansPoint const& p : points)
            ids.push_back(p.cluster);
        return std::make_pair(ids, kmeans.clusters.front().centre);
    };
    EXPECT_EQ(clustersOf(7), clustersOf(7));
}

TEST(KMeans, NearestClusterBreaksTiesToTheLowerPosition)
{
    std::vector<KMeansPoint> seeds = points1D({0, 4});
    KMeans kmeans(2, 1, QString());
    // The clusters are set up by hand, without run. Their ids start at 1, so the result 1 names
    // the cluster at position 0. The value 2 is equally far from 0 and 4, and a point without
    // values also ends at the first cluster.
    kmeans.clusters.emplace_back(1, seeds[0]);
    kmeans.clusters.emplace_back(2, seeds[1]);
    EXPECT_EQ(kmeans.nearestCluster(KMeansPoint(9, std::vector<float>{2.0f})), 1);
    EXPECT_EQ(kmeans.nearestCluster(KMeansPoint(9, std::vector<float>{2.1f})), 2);
    EXPECT_EQ(kmeans.nearestCluster(KMeansPoint(9, std::vector<float>{})), 1);

    // Building a cluster marks its seed point with the new id and makes it a member, so the first
    // removal succeeds and the second finds nothing.
    KMeansCluster cluster(3, seeds[0]);
    EXPECT_EQ(seeds[0].cluster, 3);
    EXPECT_TRUE(cluster.removePoint(0));
    EXPECT_FALSE(cluster.removePoint(0));
}

TEST(KMeans, RefusesWhatItCannotCluster)
{
    struct Case
    {
        char const* what;
        int K;
        int iterations;
        std::vector<KMeansPoint> points;
    };
    std::vector<KMeansPoint> mixed = points1D({1, 2, 3});
    // One point has two dimensions while the count of four is enough for K = 2, so the mismatch
    // alone causes the refusal.
    mixed.emplace_back(3, std::vector<float>{1, 2});
    // Cases are copied in the loop because run needs points it may change. A refusal shows as 0
    // iterations and no clusters.
    for (Case c : {Case{"fewer points than clusters", 4, 10, points1D({1, 2, 3})},
                   Case{"no points", 1, 10, {}},
                   Case{"no clusters", 0, 10, points1D({1, 2})},
                   Case{"no iterations", 1, 0, points1D({1, 2})},
                   Case{"dimension counts differ", 2, 10, mixed}}) {
        KMeans kmeans(c.K, c.iterations, QString());
        EXPECT_EQ(kmeans.run(c.points), 0) << c.what;
        EXPECT_TRUE(kmeans.clusters.empty()) << c.what;
    }
}

TEST(KMeans, PointsFromText)
{
    // Unreadable pieces are skipped, not stored as 0, so the number of dimensions can be lower
    // than the number of pieces. The piece 1.2.3 is dropped whole, as are the overflowing 1e999
    // and nan, while letters around 12 merely separate.
    struct Case
    {
        char const* text;
        std::vector<float> values;
    };
    for (Case const& c : {Case{"1.5,-2e3;7", {1.5f, -2000.0f, 7.0f}}, Case{"", {}},
                          Case{"- e 3 1.2.3 +4", {3.0f, 4.0f}}, Case{"1e999 2 nan", {2.0f}},
                          Case{"x12y", {12.0f}}}) {
        KMeansPoint const point(5, QString::fromLatin1(c.text));
        EXPECT_EQ(point.values, c.values) << c.text;
        EXPECT_EQ(point.dimensions, int(c.values.size()));
        EXPECT_EQ(point.id, 5);
        EXPECT_EQ(point.cluster, 0);
    }
}

TEST(StatisticalBrush, StatisticsUnderTheLabel)
{
    IntRect const area(0, 0, 10, 4);
    BFImageBufferPtr const colours =
        rgbImage(area, [](int x, int y) { return Colour{float(x) / 10, float(y) / 10, 0.5f}; });
    // No pixel carries the label, so the minimum stays at its starting value of 10000 and the
    // middle becomes (10000 + 0) / 2 = 5000. These numbers are no colours and mean that nothing
    // was gathered.
    StatisticalBrush empty;
    ASSERT_TRUE(empty.set_images(colours, plane16(area, 1)));
    ASSERT_TRUE(empty.gather_statistics());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(empty.mean[c], 0.0f);
        EXPECT_EQ(empty.minimum[c], 10000.0f);
        EXPECT_EQ(empty.maximum[c], 0.0f);
        EXPECT_EQ(empty.mid_range[c], 5000.0f);
    }

    BFImageBufferPtr labels = plane16(area, 1);
    // The value 4 labels a pixel. Columns 2 to 4 of row 1 have 0.2, 0.3 and 0.4 in channel 0, and
    // 0.1 throughout in channel 1.
    for (int x = 2; x <= 4; ++x)
        *at16(*labels, x, 1) = 4;
    StatisticalBrush brush;
    ASSERT_TRUE(brush.set_images(colours, labels));
    ASSERT_TRUE(brush.gather_statistics());
    EXPECT_FLOAT_EQ(brush.minimum[0], 0.2f);
    EXPECT_FLOAT_EQ(brush.maximum[0], 0.4f);
    EXPECT_FLOAT_EQ(brush.mean[0], 0.3f);
    EXPECT_FLOAT_EQ(brush.mid_range[1], 0.1f);

    // Colours with two bytes a sample are refused when the images are set, before any statistics.
    auto colours16 = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    EXPECT_FALSE(StatisticalBrush().set_images(colours16, labels));
}

TEST(StatisticalBrush, MasksOfEachMode)
{
    IntRect const area(0, 0, 8, 1);
    // The values cover the threshold itself, which counts as lighter, both ends of the graduated
    // range, values beyond them, and NaN, which gives 0 in the three known modes.
    float const channel0[8] = {0.4f, 0.5f, 0.6f, 0.0f, 1.0f, 2.0f, -1.0f, NAN};
    BFImageBufferPtr const colours =
        rgbImage(area, [&](int x, int) { return Colour{channel0[x], 0.0f, 0.0f}; });
    BFImageBufferPtr labels = plane16(area, 4);
    *at16(*labels, 2, 0) = 1;  // not labelled: keeps its mask value

    struct Case
    {
        int mode;
        std::vector<uint16_t> expected;
    };
    uint16_t const keep = 9;
    // In the graduated mode 0.5 x 32768 / (1 + 1e-6) is just under 16384 and is cut to 16383. The
    // values 2 and -1 are clamped to 32768 and 0.
    for (Case const& c :
         {Case{StatisticalBrush::Darker, {32768, 0, keep, 32768, 0, 0, 32768, 0}},
          Case{StatisticalBrush::Lighter, {0, 32768, keep, 0, 32768, 32768, 0, 0}},
          // Graduated from 0 to 1 along channel 0: 1 is one short of full (D + 1e-6 > D).
          Case{StatisticalBrush::Graduated, {13107, 16383, keep, 0, 32767, 32768, 0, 0}},
          Case{5, {keep, keep, keep, keep, keep, keep, keep, keep}}}) {
        // Each mode gets a fresh mask, since run writes into it. The unknown mode 5 still returns
        // true but leaves the mask as it was.
        BFImageBufferPtr mask = plane16(area, keep);
        StatisticalBrush brush;
        ASSERT_TRUE(brush.set_images(colours, mask, labels));
        brush.mode = c.mode;
        brush.threshold = 0.5f;
        brush.colour_a[0] = 0.0f;
        brush.colour_b[0] = 1.0f;
        ASSERT_TRUE(brush.run()) << c.mode;
        std::vector<uint16_t> written;
        for (int x = 0; x < 8; ++x)
            written.push_back(*at16(*mask, x, 0));
        EXPECT_EQ(written, c.expected) << c.mode;
    }
}
