/*
 * Cuts integer rectangles into blocks, strips, near-square pieces, uncovered remainders and
 * tile-wrapped parts, and walks an area block by block. Rectangles are half-open: right and bottom
 * lie just outside, so neighbouring pieces share an edge value without overlapping. Sums that
 * could leave the int range are mostly formed in 64 bits and then limited or cast back. The
 * division methods return new vectors and leave the rectangle unchanged, while the block walk
 * keeps its whole state in the block that the caller passes back in.
 */
#include "BFRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BFMath.h"

namespace {

// Limits a 64-bit coordinate to the int range, so an edge computed past either end sticks there
// instead of wrapping.
int ClampToInt(int64_t v)
{
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// 1 for a square, falling toward 0 as the sides differ. Two zero sides give NaN, which makes the
// comparison in the grid loop false and so favours columns.
float Squareness(float w, float h)
{
    return std::min(w, h) / std::max(w, h);
}

// count pieces: min(count, longer side) slices across the longer side, then
// canonical empty rectangles.
void DivideEvenly(IntRect const& rect, uint32_t W, uint32_t H, unsigned int count, std::vector<IntRect>& out)
{
    uint32_t const length = std::max(W, H);
    uint32_t const n = (W == 0 || H == 0) ? 0 : std::min<uint32_t>(length, count);
    for (uint32_t i = 0; i < n; ++i) {
        // Each slice ends where the next begins because both edges come from the same formula.
        // Length 10 in 3 slices gives the edges 0, 3, 6, 10. The product needs 64 bits.
        int const a = static_cast<int>((static_cast<uint64_t>(i) * length) / n);
        int const b = static_cast<int>((static_cast<uint64_t>(i + 1) * length) / n);
        if (W >= H)
            out.emplace_back(rect.left + a, rect.top, rect.left + b, rect.bottom);
        else
            out.emplace_back(rect.left, rect.top + a, rect.right, rect.top + b);
    }
    for (uint32_t i = n; i < count; ++i)
        out.emplace_back();
}

// Appends exactly count pieces to out: a grid of equal cells first, then the remaining pieces by
// recursion into the strip the grid leaves free. The recursion ends because every grid uses up at
// least one piece.
void DivideIntoSquaresInto(IntRect const& rect, unsigned int count, std::vector<IntRect>& out)
{
    if (count == 0)
        return;
    if (count == 1) {
        out.push_back(rect);
        return;
    }

    // Negative extents count as 0.
    uint32_t const W = static_cast<uint32_t>(std::max(0, rect.Width()));
    uint32_t const H = static_cast<uint32_t>(std::max(0, rect.Height()));

    // Greedy grid growth, keeping cells as square as possible.
    uint32_t nCols = 1;
    uint32_t nRows = 1;
    bool rowsPreferred = true;
    // Each round adds a row or a column, whichever gives squarer cells, and falls back to the
    // other if the first would exceed count. For 100 x 100 and count 5 it goes from 1 x 1 to two
    // rows, then to 2 x 2, and stops because both next steps need 6 cells. The last rowsPreferred
    // also decides where the leftover strip lies.
    for (;;) {
        float const fw = static_cast<float>(W);
        float const fh = static_cast<float>(H);
        float const rowSquareness = Squareness(fw / static_cast<float>(nCols), fh / static_cast<float>(nRows + 1));
        float const colSquareness = Squareness(fw / static_cast<float>(nCols + 1), fh / static_cast<float>(nRows));
        rowsPreferred = rowSquareness >= colSquareness;
        uint64_t const withRow = static_cast<uint64_t>(nCols) * (nRows + 1);
        uint64_t const withCol = static_cast<uint64_t>(nCols + 1) * nRows;
        if (rowsPreferred) {
            if (withRow <= count)
                ++nRows;
            else if (withCol <= count)
                ++nCols;
            else
                break;
        } else {
            if (withCol <= count)
                ++nCols;
            else if (withRow <= count)
                ++nRows;
            else
                break;
        }
    }

    // Cells aim at the area W * H / count (64-bit, so large areas do not wrap).
    uint64_t const cellArea = (static_cast<uint64_t>(W) * H) / count;
    uint64_t cellWidth = 0;
    uint64_t cellHeight = 0;
    // The preferred direction gets its full share of one side, and the cell area decides the other
    // side. In the 100 x 100 example with count 5, the area is 2000 and the width 50, so the
    // height is 40: four cells fill the top 80 rows and the fifth piece gets the 100 x 20 strip
    // below, again 2000 pixels.
    if (rowsPreferred) {
        cellWidth = W / nCols;
        cellHeight = cellWidth == 0 ? 0 : std::min<uint64_t>(H, cellArea / cellWidth);
    } else {
        cellHeight = H / nRows;
        cellWidth = cellHeight == 0 ? 0 : std::min<uint64_t>(W, cellArea / cellHeight);
    }

    if (cellWidth == 0 || cellHeight == 0) {
        // Too few pixels for the grid: its collapsed cells would all be
        // stretched onto the same pixels. Cut along the longer side instead.
        DivideEvenly(rect, W, H, count, out);
        return;
    }

    // out may already hold pieces from outer recursion levels; only those from this index on
    // belong to this grid and may be stretched.
    size_t const first = out.size();
    IntRect bounds;
    int maxBottom = INT32_MIN;
    int maxRight = INT32_MIN;
    for (uint32_t i = 0; i < nRows; ++i) {
        for (uint32_t j = 0; j < nCols; ++j) {
            IntRect cell;
            cell.left = ClampToInt(std::min<int64_t>(rect.left + static_cast<int64_t>(j * cellWidth), rect.right));
            cell.right = ClampToInt(std::min<int64_t>(cell.left + static_cast<int64_t>(cellWidth), rect.right));
            cell.top = ClampToInt(std::min<int64_t>(rect.top + static_cast<int64_t>(i * cellHeight), rect.bottom));
            cell.bottom = ClampToInt(std::min<int64_t>(cell.top + static_cast<int64_t>(cellHeight), rect.bottom));
            if (!cell.IsEmpty())
                bounds = bounds.Union(cell);
            maxBottom = std::max(maxBottom, cell.bottom);
            maxRight = std::max(maxRight, cell.right);
            out.push_back(cell);
        }
    }

    uint64_t const used = static_cast<uint64_t>(nCols) * nRows;
    // Integer division can leave a few pixels beyond the last row or column. The outer cells are
    // stretched over them, except on the side where the leftover strip will start; stretching
    // there would make the cells overlap the strip.
    bool const stretchBottom = !(rowsPreferred && used < count);
    bool const stretchRight = used == count || rowsPreferred;
    for (size_t k = first; k < out.size(); ++k) {
        if (stretchBottom && out[k].bottom == maxBottom)
            out[k].bottom = rect.bottom;
        if (stretchRight && out[k].right == maxRight)
            out[k].right = rect.right;
    }

    if (used < count) {
        IntRect strip;
        if (bounds.IsEmpty())
            strip = rect; // no cell got any pixels: the rest must cover the whole rectangle
        else if (rowsPreferred)
            strip = IntRect(rect.left, bounds.bottom, rect.right, rect.bottom);
        else
            strip = IntRect(bounds.right, rect.top, rect.right, rect.bottom);
        DivideIntoSquaresInto(strip, count - static_cast<unsigned int>(used), out);
    }
}

} // namespace

std::vector<IntRect> IntRect::DivideIntoBlocks(int size) const
{
    std::vector<IntRect> blocks;
    if (size <= 0)
        return blocks;
    // Rounds to the nearest block count, but a remainder above 100 pixels always earns its own
    // block. With size 64, a width of 150 gives 2 columns, the last 86 wide, and a width of 170
    // gives 3, the last 42 wide.
    int const half = std::min(size / 2, 100);
    int64_t const width = static_cast<int64_t>(right) - left;
    int64_t const height = static_cast<int64_t>(bottom) - top;
    int64_t columns = (width + half) / size;
    int64_t rows = (height + half) / size;
    // Negative by more than half a block: no block can be made of it.
    if (columns < 0 || rows < 0)
        return blocks;
    // A rectangle smaller than half a block still yields one block, which then takes the
    // rectangle's own edges.
    if (columns == 0)
        columns = 1;
    if (rows == 0)
        rows = 1;
    blocks.reserve(static_cast<size_t>(rows * columns));
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < columns; ++j) {
            int64_t const l = left + j * size;
            int64_t const t = top + i * size;
            int64_t const r = j == columns - 1 ? right : l + size;
            int64_t const b = i == rows - 1 ? bottom : t + size;
            blocks.emplace_back(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
        }
    }
    return blocks;
}

std::vector<IntRect> IntRect::DivideIntoHorizontalStrips(unsigned int count) const
{
    std::vector<IntRect> strips;
    if (count == 0 || bottom <= top)
        return strips;
    uint32_t const height = static_cast<uint32_t>(static_cast<int64_t>(bottom) - top);
    // Never more strips than rows, so the result can hold fewer than count. The last strip takes
    // the remainder: height 10 in 4 strips gives 2, 2, 2 and 4.
    uint32_t const n = std::min(height, static_cast<uint32_t>(count));
    uint32_t const h = height / n;
    strips.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        int const t = static_cast<int>(top + static_cast<int64_t>(i) * h);
        int const b = i + 1 == n ? bottom : static_cast<int>(top + static_cast<int64_t>(i + 1) * h);
        strips.emplace_back(left, t, right, b);
    }
    return strips;
}

std::vector<IntRect> IntRect::DivideIntoSquares(unsigned int count) const
{
    std::vector<IntRect> pieces;
    pieces.reserve(count);
    // The result always has count entries; when there are fewer pixels than pieces, some of them
    // are empty rectangles.
    DivideIntoSquaresInto(*this, count, pieces);
    return pieces;
}

std::vector<IntRect> IntRect::NotCovered(IntRect const& area, IntRect const& covered)
{
    std::vector<IntRect> pieces;
    int const iLeft = std::max(area.left, covered.left);
    int const iTop = std::max(area.top, covered.top);
    int const iRight = std::min(area.right, covered.right);
    int const iBottom = std::min(area.bottom, covered.bottom);
    if (iTop >= iBottom || iLeft >= iRight) {
        if (!area.IsEmpty())
            pieces.push_back(area);
        return pieces;
    }
    pieces.reserve(4);
    // The four pieces turn around the covered part like a pinwheel, each taking one corner, so
    // they never overlap. Area (0, 0, 10, 10) with (3, 3, 6, 6) covered gives (0, 0, 6, 3), (6, 0,
    // 10, 6), (3, 6, 10, 10) and (0, 3, 3, 10): 91 pixels, which is 100 less 9.
    if (area.top < covered.top)
        pieces.emplace_back(area.left, area.top, iRight, iTop);
    if (covered.right < area.right)
        pieces.emplace_back(iRight, area.top, area.right, iBottom);
    if (covered.bottom < area.bottom)
        pieces.emplace_back(iLeft, iBottom, area.right, area.bottom);
    if (area.left < covered.left)
        pieces.emplace_back(area.left, iTop, iLeft, area.bottom);
    return pieces;
}

namespace {

// Half-open range on one axis: lo belongs to it, hi does not.
struct Interval
{
    int lo;
    int hi;
};

// The one or two intervals of [a0, a1) folded into [t0, t1).
int WrapAxis(int a0, int a1, int t0, int t1, Interval out[2])
{
    int64_t const size = static_cast<int64_t>(t1) - t0;
    // At least a full tile long: it covers every position, and folding its ends would lose that.
    if (static_cast<int64_t>(a1) - a0 >= size) {
        out[0] = {t0, t1};
        return 1;
    }
    int const s = static_cast<int>(size);
    int const x0 = t0 + Positive_iMod(static_cast<int>(static_cast<int64_t>(a0) - t0), s);
    int const x1 = t0 + Positive_iMod(static_cast<int>(static_cast<int64_t>(a1) - t0), s);
    if (x0 < x1) {
        out[0] = {x0, x1};
        return 1;
    }
    // The interval crosses the tile's end. In a tile 0 to 100, 80 to 130 folds to 80 to 100 and 0
    // to 30.
    out[0] = {x0, t1};
    out[1] = {t0, x1};
    return 2;
}

} // namespace

std::vector<IntRect> IntRect::WrapInTile(IntRect const& rect) const
{
    std::vector<IntRect> pieces;
    // An empty tile has nothing to fold into.
    if (rect.IsEmpty() || IsEmpty())
        return pieces;
    Interval xs[2];
    Interval ys[2];
    int const nx = WrapAxis(rect.left, rect.right, left, right, xs);
    int const ny = WrapAxis(rect.top, rect.bottom, top, bottom, ys);
    pieces.reserve(static_cast<size_t>(nx * ny));
    // Each horizontal interval is paired with each vertical one, so a rectangle across a tile
    // corner gives four pieces.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            pieces.emplace_back(xs[i].lo, ys[j].lo, xs[i].hi, ys[j].hi);
    return pieces;
}

void Calculate_Next_Block(IntRect const& area, IntRect& block, int size)
{
    if (size <= 0) {
        block.MakeEmpty();
        return;
    }
    int64_t l, t, r, b;
    // For area (0, 0, 100, 100) and size 64 the walk visits (0, 36, 64, 100), (64, 36, 100, 100),
    // (0, 0, 64, 36) and (64, 0, 100, 36), then returns empty. The position is read from block
    // alone, so the caller must pass it back unchanged and keep area and size the same; passing
    // the final empty block starts over.
    if (block.IsEmpty()) {
        l = area.left;
        t = static_cast<int64_t>(area.bottom) - size;
        r = static_cast<int64_t>(area.left) + size;
        b = area.bottom;
    } else if (block.right >= area.right) {
        b = block.top;
        t = static_cast<int64_t>(block.top) - size;
        l = area.left;
        r = l + size;
    } else {
        t = block.top;
        b = block.bottom;
        l = block.right;
        r = l + size;
    }
    IntRect next(ClampToInt(std::max<int64_t>(l, area.left)), ClampToInt(std::max<int64_t>(t, area.top)),
                 ClampToInt(std::min<int64_t>(r, area.right)), ClampToInt(std::min<int64_t>(b, area.bottom)));
    if (next.IsEmpty())
        next.MakeEmpty();
    block = next;
}

int Blocks_in_Area(IntRect const* area, int size)
{
    if (area == nullptr || size <= 0 || area->IsEmpty())
        return 0;
    int64_t const w = static_cast<int64_t>(area->right) - area->left;
    int64_t const h = static_cast<int64_t>(area->bottom) - area->top;
    // Rounds both counts up, since the walk cuts its last column and top row short instead of
    // dropping them.
    int64_t const n = ((w + size - 1) / size) * ((h + size - 1) / size);
    return ClampToInt(n);
}

void Rect_Entry(IntRect* rect, Vector2<double>* direction, Vector2<double>* entry)
{
    Vector2<double> const m = rect->Center();
    Vector2<double> const d = *direction;
    double ty;
    // A direction parallel to an axis never crosses that axis's edges; the hugely negative value
    // lets the other axis win the maximum below.
    if (std::fabs(d.y) < 1e-10)
        ty = -1e10;
    else if (d.y > 0)
        ty = (rect->top - m.y) / d.y;
    else
        ty = (rect->bottom - m.y) / d.y;
    double tx;
    if (std::fabs(d.x) < 1e-10)
        tx = -1e10;
    else if (d.x > 0)
        tx = (rect->left - m.x) / d.x;
    else
        tx = (rect->right - m.x) / d.x;
    // The line is inside only after it has passed both entry edges, hence the larger parameter.
    // With centre (50, 25), left edge 0 and direction (1, 0), tx is -50, t is -49.9 and the entry
    // is (0.1, 25). The 0.1 scales with the length of the direction.
    double const t = std::max(tx, ty) + 0.1;
    *entry = Vector2<double>(m.x + t * d.x, m.y + t * d.y);
}
