/*
 * Exercises the search for places a healing spot can copy from, first stage by stage and then as a
 * whole. The helpers build synthetic pictures, masks and one-point strokes whose correct results
 * can be worked out by hand. The stage tests cover the match channel, the cost of candidate blocks
 * and the layout of candidates around the spot. The last test runs the full search through a
 * delegate that can request an abort. Multimap order is pinned first because later checks compare
 * costs and positions as ordered lists.
 */
#include "SpotFixSearchPipeline.h"

#include "AbortAtPoll.h"
#include "ActiveItemRenderCacheInterface.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "ProgressAbortDelegate.h"
#include "RenderParameters.h"
#include "SpotFixSearchStage.h"

#include <QMultiMap>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace {

class Delegate : public ProgressAbortDelegate
{
public:
    explicit Delegate(int abortAt = -1) : abortAt(abortAt) {}
    // Polls are counted only when abortAt is not negative, so the default of -1 never aborts. With
    // abortAt 3 the first two polls return false, and the third and each later one return true.
    bool AbortRequested() override { return abortAt >= 0 && ++polls >= abortAt; }
    void UpdateProgress(double) override {}
    int abortAt;
    int polls = 0;
};

BFImageBufferPtr image(const IntRect& area, int bytes, int colorSpace = ColorManager::kSRGB)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto buffer = std::make_shared<BFImageBuffer>(organization, area, bytes);
    if (bytes == 2)
        buffer->maxValue = 32768;
    return buffer;
}

// T must match the sample size the buffer was created with: unsigned char for 1 byte, float for 4.
template <typename T>
void fill(BFImageBuffer& b, int x, int y, T c0, T c1, T c2)
{
    *TypedSample<T>(b, x, y, 0) = c0;
    *TypedSample<T>(b, x, y, 1) = c1;
    *TypedSample<T>(b, x, y, 2) = c2;
}

SingleChannelImage<unsigned char> channelOf(const BFImageBuffer& source)
{
    SingleChannelImage<unsigned char> channel(source.area);
    SpotFixSearchStage::ComputeBlockMatchChannel(source, channel);
    return channel;
}

// Rectangles are half-open, so a border of 5 on a 100 by 150 area leaves 90 by 140 samples at
// 32768 and zeroes the frame around them.
SingleChannelImage<unsigned short> borderedMask(const IntRect& area, int border)
{
    SingleChannelImage<unsigned short> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = x >= area.left + border && x < area.right - border && y >= area.top + border &&
                                           y < area.bottom - border
                                       ? 32768
                                       : 0;
    return mask;
}

// The centre is given as a fraction of the image, so (0.5, 0.5) on a 400 by 300 picture is pixel
// (200, 150).
SpotFixInfo spotAt(QPointF centre, double width)
{
    BrushStroke stroke(QPolygonF({centre}));
    stroke.setWidth(width);
    stroke.setFeathering(30);
    stroke.setPressure(100);
    SpotFixInfo spot;
    spot.setBrushStroke(stroke);
    return spot;
}

}  // namespace

// Lists with tied keys depend on this order: inserting 1, 3 and 4 under the key 1.0 reads back as
// 4, 3, 1. Uniting follows the same rule, so the merged 5 lands ahead of all three. A change here
// would reorder equally good candidates.
TEST(SpotFixSearch, QMultiMapPutsANewEntryBeforeEqualKeys)
{
    QMultiMap<float, int> map;
    map.insert(1.0f, 1);
    map.insert(0.5f, 2);
    map.insert(1.0f, 3);
    map.insert(1.0f, 4);
    EXPECT_EQ(map.values(), (QList<int>{2, 4, 3, 1}));
    QMultiMap<float, int> other;
    other.insert(1.0f, 5);
    map.unite(other);
    EXPECT_EQ(map.values(1.0f).first(), 5);
}

TEST(SpotFixSearch, ChannelIsBrightnessPlusLocalContrast)
{
    IntRect const area(0, 0, 12, 8);
    // A flat picture has no local contrast, so the expected number is brightness alone. A float
    // 0.5 gives 127 in sRGB, while linear data is encoded first: 0.5 becomes about 0.735, or 188
    // of 255. Values above 1 must clamp to 255 and not wrap.
    const struct { const char* what; BFImageBufferPtr source; int expected; } flats[] = {
        {"8-bit", image(area, 1), 60},
        {"float", image(area, 4), 127},
        {"linear float", image(area, 4, ColorManager::kCameraNative), 188},
        {"linear float above 1", image(area, 4, ColorManager::kCameraNative), 255},
        {"float above 1", image(area, 4), 255},
    };
    for (const auto& c : flats)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
            {
                // The expected value also selects the fill: a float case expecting 255 gets 4.0,
                // the other float cases get 0.5. A new case has to fit this scheme.
                if (c.source->bytesPerSample == 1)
                    fill<unsigned char>(*c.source, x, y, 30, 60, 90);
                else if (c.expected == 255)
                    fill<float>(*c.source, x, y, 4.0f, 4.0f, 4.0f);
                else
                    fill<float>(*c.source, x, y, 0.5f, 0.5f, 0.5f);
            }
        SingleChannelImage<unsigned char> const channel = channelOf(*c.source);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(*channel.SampleAt(x, y), c.expected) << c.what << " at " << x << "," << y;
    }

    // A vertical step from 0 to 200, computed in strips.
    BFImageBufferPtr const step = image(area, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
        {
            unsigned char const v = x < 6 ? 0 : 200;
            fill<unsigned char>(*step, x, y, v, v, v);
        }
    SingleChannelImage<unsigned char> channel(area);
    for (const IntRect& strip : area.DivideIntoHorizontalStrips(3))
    {
        // The part is a view onto the rows of the strip, so its results land in the full channel
        // that is checked below. The source stays whole, which keeps neighbouring rows readable at
        // strip borders.
        SingleChannelImage<unsigned char> part(BFImageBuffer(channel, strip));
        SpotFixSearchStage::ComputeBlockMatchChannel(*step, part);
    }
    for (int y = 0; y < 8; ++y)
    {
        // Only the two columns beside the step gain contrast. Column 5 is 0 + 200 = 200, and
        // column 6 is 200 + 200, clamped to 255. Columns 2 and 9 keep their plain brightness, and
        // so does column 11, which shows that the image edge adds no contrast.
        EXPECT_EQ(*channel.SampleAt(5, y), 200);
        EXPECT_EQ(*channel.SampleAt(6, y), 255);
        EXPECT_EQ(*channel.SampleAt(2, y), 0);
        EXPECT_EQ(*channel.SampleAt(9, y), 200);
        EXPECT_EQ(*channel.SampleAt(11, y), 200);
    }
}

TEST(SpotFixSearch, BlockMatchingDoesNotDependOnTheTaskCount)
{
    IntRect const area(0, 0, 5000, 5000);
    SingleChannelImage<unsigned char> channel(area);
    std::mt19937 random(3);
    for (int y = 0; y < 5000; ++y)
        for (int x = 0; x < 5000; ++x)
            *channel.SampleAt(x, y) = static_cast<unsigned char>(random() % 256);
    SingleChannelImage<unsigned short> const mask = borderedMask(IntRect(100, 100, 200, 250), 5);
    QList<Vector2<int>> candidates;
    // The limits keep each 100 by 150 block inside the 5000 by 5000 channel: x reaches at most
    // 4899 and y at most 4849.
    for (int i = 0; i < 30; ++i)
        candidates << Vector2<int>(int(random() % 4900), int(random() % 4850));
    // Two candidates of the same cost: the later one comes first.
    candidates << Vector2<int>(100, 100) << Vector2<int>(100, 100);

    // The serial reference inserts in candidate order. The threaded result must reproduce both its
    // keys and the order of its values.
    QMultiMap<float, Vector2<int>> oneByOne;
    for (const Vector2<int>& c : candidates)
        oneByOne.insert(SpotFixSearchStage::BlockMatchCost(channel, mask, c), c);
    DummyAbortTester never;
    for (int tasks : {1, 4, QThread::idealThreadCount()})
    {
        RenderParameters p;
        p.abortTester = &never;
        p.taskCount = tasks;
        // A new map for each task count keeps the results of earlier rounds out of the size check.
        QMultiMap<float, Vector2<int>> costs;
        ASSERT_EQ(SpotFixSearchStage::MultiThreadedBlockMatch(p, channel, mask, candidates, costs).code,
                  BFResult::kSuccess);
        ASSERT_EQ(costs.size(), oneByOne.size());
        // Costs are compared exactly, with no tolerance, so splitting the work must not change the
        // arithmetic for a candidate.
        EXPECT_EQ(costs.keys(), oneByOne.keys()) << tasks;
        EXPECT_EQ(costs.values(), oneByOne.values()) << tasks;
    }
    // The spot's own position scores its brush: 255 times its share of M.
    EXPECT_NEAR(SpotFixSearchStage::BlockMatchCost(channel, mask, Vector2<int>(100, 100)), 255.0 * 12600 / 15000,
                1e-3);
}

TEST(SpotFixSearch, CandidatesRingTheCentreInsideTheImage)
{
    EXPECT_EQ(SpotFixSearchStage::Margin(IntRect(100, 200, 140, 230)), 3);
    IntRect const block(97, 197, 143, 233);
    // The block is the 40 by 30 rectangle grown by the margin of 3 on each side, hence steps of 46
    // by 36. The final 3 is the number of rings, which hold 8, 16 and 24 blocks.
    SpotFixSearchStage::SearchWindow const first{block.UpperLeft(), Vector2<int>(46, 36), 3};
    QList<Vector2<int>> const all = SpotFixSearchStage::GenerateCandidates(first, IntRect(0, 0, 1000, 800), block);
    // Three rings hold 48 blocks and the corners 4 more; the third ring's
    // left column (x = -41) lies outside the image.
    ASSERT_EQ(all.size(), 48 + 4 - 7);
    // Order matters here: each ring begins at its upper-left block, so index 8 opens the second
    // ring. The corner blocks come last, centred on the corner pixel; (142, 232) less half a block
    // gives (119, 214).
    EXPECT_EQ(all.first(), Vector2<int>(97 - 46, 197 - 36));
    EXPECT_EQ(all.at(8), Vector2<int>(97 - 92, 197 - 72));
    EXPECT_EQ(all.last(), Vector2<int>(142 - 23, 232 - 18));
    EXPECT_FALSE(all.contains(block.UpperLeft()));

    // At the image's corner nothing left of or above the image is a candidate.
    IntRect const corner(0, 0, 30, 20);
    QList<Vector2<int>> const near = SpotFixSearchStage::GenerateCandidates(
        {corner.UpperLeft(), Vector2<int>(30, 20), 3}, IntRect(0, 0, 1000, 800), corner);
    ASSERT_FALSE(near.isEmpty());
    for (const Vector2<int>& c : near)
        EXPECT_TRUE(c.x >= 0 && c.y >= 0) << c.x << "," << c.y;
    // 3 + 5 + 7 ring positions right of and below the corner, and the block
    // centred on the spot's lower-right corner.
    EXPECT_EQ(near.size(), 15 + 1);
    EXPECT_TRUE(near.contains(Vector2<int>(14, 9)));
}

TEST(SpotFixSearch, FindsACopyOfTheSurroundingsAndEndsWithTheSpotItself)
{
    // A texture that repeats every 40 pixels, with a blemish to heal.
    IntRect const area(0, 0, 400, 300);
    BFImageBufferPtr const picture = image(area, 1);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
        {
            auto v = static_cast<unsigned char>(128 + 100 * std::sin(x * 2 * M_PI / 40) * std::cos(y * 2 * M_PI / 40));
            fill<unsigned char>(*picture, x, y, v, v, v);
        }
    // The blemish covers 10 by 10 pixels around (200, 150), the point where the spot is centred.
    for (int y = 145; y < 155; ++y)
        for (int x = 195; x < 205; ++x)
            fill<unsigned char>(*picture, x, y, 0, 255, 0);
    SpotFixInfo spot = spotAt(QPointF(0.5, 0.5), 0.04);
    IntRect const b = spot.stroke().boundingIntRect(area);
    auto delegate = std::make_shared<Delegate>();
    ASSERT_EQ(SpotFixSearchPipeline::FindSources(picture, area, 4, spot, ActiveItemRenderCacheInterface(), delegate).code,
              BFResult::kSuccess);
    ASSERT_GE(spot.sources().size(), 2);
    // Sources are stored as the upper-left corner of the block, divided by the image size. The
    // spot's own position closes the list.
    EXPECT_EQ(spot.sources().last(), QPointF(float(b.left) / 400.0f, float(b.top) / 300.0f));
    // The best source lies a whole number of periods away.
    QPointF const best(spot.sources().first().x() * 400 - b.left, spot.sources().first().y() * 300 - b.top);
    // The remainder is the signed distance to the nearest multiple of 40, so an offset of 79
    // yields -1 and passes.
    EXPECT_NEAR(std::remainder(best.x(), 40.0), 0.0, 1.01) << best.x();
    EXPECT_NEAR(std::remainder(best.y(), 40.0), 0.0, 1.01) << best.y();
    // A zero offset would also pass the two checks above, so this one rules out the spot itself as
    // best source.
    EXPECT_GT(std::abs(best.x()) + std::abs(best.y()), 20);

    // An aborted search leaves the spot as it was.
    SpotFixInfo untouched = spotAt(QPointF(0.5, 0.5), 0.04);
    auto aborting = std::make_shared<Delegate>(3);
    EXPECT_EQ(SpotFixSearchPipeline::FindSources(picture, area, 4, untouched, ActiveItemRenderCacheInterface(), aborting)
                  .code,
              BFResult::kAborted);
    EXPECT_TRUE(untouched.sources().isEmpty());

    // A spot that covers nothing has no source to propose.
    SpotFixInfo empty;
    EXPECT_NE(SpotFixSearchPipeline::FindSources(picture, area, 4, empty, ActiveItemRenderCacheInterface(), delegate)
                  .code,
              BFResult::kSuccess);
}
