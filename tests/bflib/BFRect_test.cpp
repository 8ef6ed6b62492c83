/*
 * Checks how IntRect is split into blocks, strips and squares, walked block by block, cut around a
 * hole and wrapped into a tile, and where Rect_Entry places its point. Fixed cases compare
 * complete lists through ExpectRects, so the order of the pieces counts too. Random cases go
 * through CoverageProblem, which ignores order and asks only that the pieces tile the area; an
 * empty string means no problem.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BFRect.h"

namespace {

std::string Describe(std::vector<IntRect> const& rects)
{
    std::ostringstream s;
    for (IntRect const& r : rects)
        s << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ") ";
    return s.str();
}

void ExpectRects(std::vector<IntRect> const& got, std::vector<IntRect> const& want)
{
    EXPECT_EQ(got, want) << "got " << Describe(got) << "\nwant " << Describe(want);
}

// Every pixel of area is covered by exactly one non-empty piece and no piece
// reaches outside area. Returns a message describing the first problem.
std::string CoverageProblem(IntRect const& area, std::vector<IntRect> const& pieces)
{
    int64_t total = 0;
    for (IntRect const& p : pieces) {
        // Empty pieces cover nothing and may lie anywhere; DivideIntoSquares returns some to keep
        // its count.
        if (p.IsEmpty())
            continue;
        if (!p.EnclosedBy(area))
            return "piece outside the area: " + Describe({p});
        total += p.Area();
    }
    // Pieces inside the area whose sizes add up to it can still overlap and leave a gap elsewhere,
    // so the pairs are compared next. The sum is the cheap test; the pair loop grows with the
    // square of the count.
    if (total != area.Area())
        return "covered " + std::to_string(total) + " of " + std::to_string(area.Area()) + " pixels";
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j)
            if (pieces[i].Overlaps(pieces[j]))
                return "overlap: " + Describe({pieces[i], pieces[j]});
    return {};
}

IntRect RandomRect(std::mt19937& rng, int maxSize)
{
    std::uniform_int_distribution<int> pos(-1000, 1000);
    std::uniform_int_distribution<int> size(1, maxSize);
    int const l = pos(rng);
    int const t = pos(rng);
    return IntRect(l, t, l + size(rng), t + size(rng));
}

} // namespace

TEST(DivideIntoBlocks, RemainderRule)
{
    auto widths = [](IntRect const& r, int size) {
        std::vector<int> w;
        for (IntRect const& b : r.DivideIntoBlocks(size))
            if (b.top == r.top)
                w.push_back(b.Width());
        return w;
    };
    // A remainder of 50 makes a block of its own at size 100, while 40 is added to the last block.
    // At size 300 a remainder of 200 stands alone and 199 is still absorbed, so the limit is not
    // simply half the size.
    EXPECT_EQ(widths(IntRect(0, 0, 250, 10), 100), (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(widths(IntRect(0, 0, 240, 10), 100), (std::vector<int>{100, 140}));
    EXPECT_EQ(widths(IntRect(0, 0, 30, 10), 100), (std::vector<int>{30}));
    EXPECT_EQ(widths(IntRect(0, 0, 500, 10), 300), (std::vector<int>{300, 200}));
    EXPECT_EQ(widths(IntRect(0, 0, 499, 10), 300), (std::vector<int>{499}));
}

// A side of -40 still comes back as one unchanged block, whereas the side of -500 in
// RectDivision's degenerate cases gives no blocks at all.
TEST(DivideIntoBlocks, SidesShorterThanHalfABlockGiveTheRectangleItself)
{
    // A count of 0 becomes 1: an empty or slightly turned-over side is one block.
    for (IntRect const& r : {IntRect(0, 0, 0, 10), IntRect(5, 5, 5, 5), IntRect(0, 0, 30, 0), IntRect(0, 0, -40, 10),
                             IntRect(20, 30, 60, -10)})
        ExpectRects(r.DivideIntoBlocks(100), {r});
}

TEST(DivideIntoBlocks, RowMajorOrder)
{
    ExpectRects(IntRect(10, 20, 210, 180).DivideIntoBlocks(100),
                {IntRect(10, 20, 110, 120), IntRect(110, 20, 210, 120), IntRect(10, 120, 110, 180),
                 IntRect(110, 120, 210, 180)});
}

TEST(DivideIntoHorizontalStrips, LastStripTakesRemainder)
{
    // 10 / 4 gives strips of 2 rows, and the last takes 4. Twenty strips do not fit into 10 rows,
    // so the count then falls to 10.
    ExpectRects(IntRect(0, 0, 5, 10).DivideIntoHorizontalStrips(4),
                {IntRect(0, 0, 5, 2), IntRect(0, 2, 5, 4), IntRect(0, 4, 5, 6), IntRect(0, 6, 5, 10)});
    std::vector<IntRect> const strips = IntRect(0, 0, 5, 10).DivideIntoHorizontalStrips(20);
    ASSERT_EQ(strips.size(), 10u);
    for (IntRect const& s : strips)
        EXPECT_EQ(s.Height(), 1);
}

TEST(DivideIntoSquares, Vectors)
{
    ExpectRects(IntRect(0, 0, 100, 100).DivideIntoSquares(1), {IntRect(0, 0, 100, 100)});
    ExpectRects(IntRect(0, 0, 100, 100).DivideIntoSquares(3),
                {IntRect(0, 0, 100, 33), IntRect(0, 33, 100, 66), IntRect(0, 66, 100, 100)});
    // One fifth of the area is 2000 pixels: four 50 x 40 cells fill two rows, and the fifth piece
    // is the 100 x 20 strip left below.
    ExpectRects(IntRect(0, 0, 100, 100).DivideIntoSquares(5),
                {IntRect(0, 0, 50, 40), IntRect(50, 0, 100, 40), IntRect(0, 40, 50, 80), IntRect(50, 40, 100, 80),
                 IntRect(0, 80, 100, 100)});
    ExpectRects(IntRect(0, 0, 300, 100).DivideIntoSquares(4),
                {IntRect(0, 0, 75, 100), IntRect(75, 0, 150, 100), IntRect(150, 0, 225, 100),
                 IntRect(225, 0, 300, 100)});
}

TEST(RectDivision, DegenerateArgumentsGiveEmptyLists)
{
    IntRect const r(0, 0, 100, 100);
    EXPECT_TRUE(r.DivideIntoSquares(0).empty());
    EXPECT_TRUE(r.DivideIntoHorizontalStrips(0).empty());
    EXPECT_TRUE(IntRect(0, 5, 100, 5).DivideIntoHorizontalStrips(4).empty());
    EXPECT_TRUE(IntRect(0, 9, 100, 5).DivideIntoHorizontalStrips(4).empty());
    EXPECT_TRUE(r.DivideIntoBlocks(0).empty());
    EXPECT_TRUE(r.DivideIntoBlocks(-3).empty());
    EXPECT_TRUE(IntRect(0, 0, -500, 10).DivideIntoBlocks(100).empty());
    IntRect block(0, 0, 10, 10);
    Calculate_Next_Block(r, block, 0);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(Blocks_in_Area(&r, 0), 0);
    EXPECT_EQ(Blocks_in_Area(nullptr, 10), 0);
    EXPECT_TRUE(IntRect(5, 5, 5, 5).WrapInTile(IntRect(0, 0, 3, 3)).empty());
}

TEST(RectDivision, SquaresOfThinAndEmptyRectanglesStayInside)
{
    // Too narrow for the grid: cells collapse and the rest comes from the whole rectangle.
    for (IntRect const& r : {IntRect(100, 100, 103, 200), IntRect(7, -50, 9, -40), IntRect(0, 0, 1, 1)}) {
        for (unsigned count : {2u, 5u, 17u}) {
            // The list has count entries even when there are fewer pixels. A 1 x 1 rectangle cut
            // in 17 yields one piece with the pixel and 16 empty ones.
            std::vector<IntRect> const pieces = r.DivideIntoSquares(count);
            EXPECT_EQ(pieces.size(), count);
            EXPECT_EQ(CoverageProblem(r, pieces), "") << Describe({r}) << " count " << count;
        }
    }
    std::vector<IntRect> const pieces = IntRect(3, 3, 3, 3).DivideIntoSquares(4);
    EXPECT_EQ(pieces.size(), 4u);
    for (IntRect const& p : pieces)
        EXPECT_TRUE(p.IsEmpty());
}

TEST(RectDivision, RandomRectanglesAreCoveredExactlyOnce)
{
    // A fixed seed makes a failure repeatable. Each fourth rectangle is at most 12 pixels a side,
    // so that up to 40 pieces are asked of sides too short for them.
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> counts(1, 40);
    std::uniform_int_distribution<int> sizes(1, 300);
    for (int iteration = 0; iteration < 400; ++iteration) {
        IntRect const r = RandomRect(rng, iteration % 4 == 0 ? 12 : 700);
        unsigned const count = static_cast<unsigned>(counts(rng));
        int const size = sizes(rng);

        std::vector<IntRect> const squares = r.DivideIntoSquares(count);
        ASSERT_EQ(squares.size(), count);
        ASSERT_EQ(CoverageProblem(r, squares), "") << "squares of " << Describe({r}) << " count " << count;

        ASSERT_EQ(CoverageProblem(r, r.DivideIntoHorizontalStrips(count)), "")
            << "strips of " << Describe({r}) << " count " << count;

        ASSERT_EQ(CoverageProblem(r, r.DivideIntoBlocks(size)), "")
            << "blocks of " << Describe({r}) << " size " << size;

        std::vector<IntRect> walked;
        IntRect block;
        do {
            Calculate_Next_Block(r, block, size);
            if (!block.IsEmpty())
                walked.push_back(block);
            // Checked inside the loop, so a walk that never reaches an empty block fails here
            // instead of running for ever.
            ASSERT_LE(walked.size(), static_cast<size_t>(Blocks_in_Area(&r, size)));
        } while (!block.IsEmpty());
        ASSERT_EQ(walked.size(), static_cast<size_t>(Blocks_in_Area(&r, size)));
        ASSERT_EQ(CoverageProblem(r, walked), "") << "walk of " << Describe({r}) << " size " << size;
    }
}

TEST(CalculateNextBlock, VisitsFromTheBottomLeft)
{
    IntRect const area(0, 0, 250, 250);
    std::vector<IntRect> visited;
    IntRect block;
    for (;;) {
        // block is the walk's only memory: an empty one starts it, each call moves it on, and an
        // empty result ends it. Blocks line up with the left and bottom edges, so the 50 pixels
        // left over fall at the right and top.
        Calculate_Next_Block(area, block, 100);
        if (block.IsEmpty())
            break;
        visited.push_back(block);
    }
    ExpectRects(visited, {IntRect(0, 150, 100, 250), IntRect(100, 150, 200, 250), IntRect(200, 150, 250, 250),
                          IntRect(0, 50, 100, 150), IntRect(100, 50, 200, 150), IntRect(200, 50, 250, 150),
                          IntRect(0, 0, 100, 50), IntRect(100, 0, 200, 50), IntRect(200, 0, 250, 50)});
    EXPECT_EQ(block, IntRect());
    EXPECT_EQ(Blocks_in_Area(&area, 100), 9);
    // After the end the walk starts again.
    Calculate_Next_Block(area, block, 100);
    EXPECT_EQ(block, IntRect(0, 150, 100, 250));
}

TEST(NotCovered, Pinwheel)
{
    // Each strip runs on past one corner of the hole, so no corner is covered twice: 18 + 24 + 28
    // + 21 = 91 pixels, which is 100 less the 9 of the hole.
    ExpectRects(IntRect::NotCovered(IntRect(0, 0, 10, 10), IntRect(3, 3, 6, 6)),
                {IntRect(0, 0, 6, 3), IntRect(6, 0, 10, 6), IntRect(3, 6, 10, 10), IntRect(0, 3, 3, 10)});
    ExpectRects(IntRect::NotCovered(IntRect(0, 0, 10, 10), IntRect(-5, 2, 4, 20)),
                {IntRect(0, 0, 4, 2), IntRect(4, 0, 10, 10)});
    ExpectRects(IntRect::NotCovered(IntRect(0, 0, 10, 10), IntRect(20, 20, 30, 30)), {IntRect(0, 0, 10, 10)});
    EXPECT_TRUE(IntRect::NotCovered(IntRect(0, 0, 0, 10), IntRect(20, 20, 30, 30)).empty());
    EXPECT_TRUE(IntRect::NotCovered(IntRect(0, 0, 10, 10), IntRect(-1, -1, 11, 11)).empty());
}

TEST(NotCovered, RandomPiecesCompleteTheArea)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        IntRect const area = RandomRect(rng, 600);
        IntRect const covered = RandomRect(rng, 900);
        std::vector<IntRect> pieces = IntRect::NotCovered(area, covered);
        IntRect const inside = area.Intersection(covered);
        for (IntRect const& p : pieces)
            ASSERT_FALSE(p.Overlaps(inside));
        pieces.push_back(inside);
        ASSERT_EQ(CoverageProblem(area, pieces), "") << Describe({area, covered});
    }
}

TEST(WrapInTile, Vectors)
{
    IntRect const tile(20, 30, 40, 50);
    ExpectRects(tile.WrapInTile(IntRect(22, 31, 39, 44)), {IntRect(22, 31, 39, 44)});
    // x 35 to 42 splits into 35 to 40 and, less the tile width of 20, 20 to 22. y 44 to 55 splits
    // in the same way into 44 to 50 and 30 to 35. Each x part is listed with both y parts before
    // the next.
    ExpectRects(tile.WrapInTile(IntRect(35, 44, 42, 55)),
                {IntRect(35, 44, 40, 50), IntRect(35, 30, 40, 35), IntRect(20, 44, 22, 50), IntRect(20, 30, 22, 35)});
    // A side that is longer than the tile covers it fully and becomes the tile's own side, without
    // repeats.
    ExpectRects(tile.WrapInTile(IntRect(-1, 0, 100, 200)), {tile});
    ExpectRects(tile.WrapInTile(IntRect(-10, 32, 200, 34)), {IntRect(20, 32, 40, 34)});
    ExpectRects(tile.WrapInTile(IntRect(25, -20, 30, 200)), {IntRect(25, 30, 30, 50)});
    EXPECT_TRUE(tile.WrapInTile(IntRect(25, 25, 25, 30)).empty());
    // A right edge on a tile boundary still lists its empty second interval.
    ExpectRects(tile.WrapInTile(IntRect(35, 31, 40, 33)), {IntRect(35, 31, 40, 33), IntRect(20, 31, 20, 33)});
}

TEST(RectEntry, EntersOnTheBackwardEdge)
{
    IntRect r(0, 0, 11, 11);
    Vector2<double> dir(1, 0);
    Vector2<double> entry;
    Rect_Entry(&r, &dir, &entry);
    // The point lies 0.1 inside the left edge, the one that dir points away from. Its y stays at
    // the centre, (0 + 10) / 2 = 5, taken from the last pixel and not from the bottom edge 11.
    EXPECT_NEAR(entry.x, 0.1, 1e-12);
    EXPECT_EQ(entry.y, 5.0);
    Vector2<double> diag(-1, -1);
    Rect_Entry(&r, &diag, &entry);
    // Negative components measure from right and bottom themselves, not the last pixel.
    EXPECT_NEAR(entry.x, 10.9, 1e-12);
    EXPECT_NEAR(entry.y, 10.9, 1e-12);
}
