// The refinement passes of the segmentation and their drivers.
#include "MaskSegmentation.h"

#include <algorithm>
#include <cmath>

namespace
{

// Handed to threadsForArea together with the area of a pass, as the pixel count that its choice of
// thread count depends on.
constexpr int kMinimumPixels = 25000;
// Starting cost of a pixel without a reference, so the first acceptable neighbour with an ordinary
// cost beats it. It never reaches a writeLabel callback, because updatePixel returns first when no
// neighbour won.
constexpr float kNoCost = 1.0e30f;

// What one pass reads and writes, in absolute pixel coordinates. A
// reference is the sample index of channel 0 of a pixel of the source,
// counted from the source's area origin.
struct PassImages
{
    // Held by reference, so the three buffers must outlive the pass. The source is only read;
    // labels and index are written through the pointers that label() and indexAt() return.
    BFImageBuffer const& source;
    BFImageBuffer const& labels;
    BFImageBuffer const& index;

    float const* sourceBase() const { return static_cast<float const*>(source.data); }
    int32_t referenceOf(int x, int y) const
    {
        // The steps count float samples, not bytes, since the result indexes sourceBase(). With
        // rowStep 400, pixelStep 4 and an area origin of (10, 20), pixel (13, 22) gives 2 * 400 +
        // 3 * 4 = 812.
        return int32_t((int64_t(y) - source.area.top) * source.rowStep + (int64_t(x) - source.area.left) * source.pixelStep);
    }
    void decode(int32_t r, int& x, int& y) const
    {
        // Inverse of referenceOf: 812 gives row 812 / 400 + 20 = 22 and column (812 % 400) / 4 +
        // 10 = 13. The special values for seeds and unassigned pixels are not positions, so
        // updatePixel filters them out before a cost or accept callback decodes.
        y = int(r / source.rowStep) + source.area.top;
        x = int((r % source.rowStep) / source.pixelStep) + source.area.left;
    }
    uint16_t* label(int x, int y) const { return TypedSample<uint16_t>(labels, x, y, 0); }
    int32_t* indexAt(int x, int y) const { return TypedSample<int32_t>(index, x, y, 0); }
};

// The weighted colour difference of a reference against a colour, held
// above the floor after the offset.
inline float colourCost(float const* base, int64_t channelStep, int32_t r, float const* p, float const* w, float alpha,
                        float floor)
{
    float delta = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        float const d = base[r + c * channelStep] - p[c];
        delta += w[c] * d * d;
    }
    // Differences of 0.1, 0.2 and 0 with weights of 1 sum to 0.05; an alpha of 0.01 leaves 0.04,
    // and a floor of 0.045 would lift that to 0.045. Colours closer than the floor therefore tie,
    // and the distance term, where a pass has one, decides between them.
    delta -= alpha;
    return delta < floor ? floor : delta;
}

// The rule shared by the three passes: the candidates are the pixel's own
// reference and those of its four neighbours (a seed neighbour offers
// itself), the strictly cheapest one wins, and the pixel takes the label of
// the neighbour whose reference it took. Returns kLabelChanged and
// kReferenceChanged as they happened.
constexpr int kLabelChanged = 1;
// The three flags are separate bits, so a visitor can OR its boundary flag into the result of
// updatePixel and forEachSquare can test each one alone.
constexpr int kReferenceChanged = 4;
// Set by a pass's visitor for a pixel it counts as a boundary visit.
constexpr int kBoundaryVisited = 2;

// The callbacks make the passes differ: cost rates a reference for this pixel, accept may refuse a
// neighbour's reference, and writeLabel stores both the reference and the label. writeLabel may
// also decline and store nothing; it returns true only when the label changed.
template <typename Cost, typename Accept, typename LabelRead, typename LabelWrite>
int updatePixel(PassImages const& im, IntRect const& bounds, int x, int y, int32_t immutable, int32_t unassigned,
                 Cost cost, Accept accept, LabelRead readLabel, LabelWrite writeLabel)
{
    int32_t* const own = im.indexAt(x, y);
    int32_t const r0 = *own;
    // A seed keeps its reference and label for the whole run, so it is left before any cost is
    // worked out.
    if (r0 == immutable)
        return 0;
    float const* const px = TypedSample<float>(im.source, x, y, 0);
    float const p[3] = {px[0], px[im.source.channelStep], px[2 * im.source.channelStep]};
    uint16_t const mine = readLabel(x, y);
    int32_t best = r0;
    float bestCost = kNoCost;
    // The pixel's own reference competes without going through accept; only references offered by
    // neighbours are tested.
    if (r0 != unassigned)
        bestCost = cost(p, x, y, r0, mine);
    int bx = 0, by = 0;
    bool found = false;
    // Neighbours are tried in the order up, left, right, down, which decides ties between them.
    static int const dx[4] = {0, -1, 1, 0};
    static int const dy[4] = {-1, 0, 0, 1};
    for (int k = 0; k < 4; ++k)
    {
        int const nx = x + dx[k];
        int const ny = y + dy[k];
        if (nx < bounds.left || nx >= bounds.right || ny < bounds.top || ny >= bounds.bottom)
            continue;
        // The neighbours have the other colour, so no thread of the current pass writes the index
        // entries read here.
        int32_t rk = *im.indexAt(nx, ny);
        if (rk == unassigned)
            continue;
        // The seed marker says only that the pixel is fixed, so it is turned into the seed's own
        // position before it can be rated or stored.
        if (rk == immutable)
            rk = im.referenceOf(nx, ny);
        if (!accept(rk))
            continue;
        float const c = cost(p, x, y, rk, readLabel(nx, ny));
        // Strictly cheaper, so a tie changes nothing: with an own cost of 0.30 and 0.25 from both
        // the upper and the left neighbour, the upper one wins and the left one cannot replace it.
        // This keeps equal candidates from swapping back and forth and holding up convergence.
        if (bestCost > c)
        {
            best = rk;
            bestCost = c;
            bx = nx;
            by = ny;
            found = true;
        }
    }
    // Without a winner bx and by name no neighbour, so the label read below must not be reached.
    if (!found)
        return 0;
    int const labelChanged = writeLabel(own, best, bestCost, mine, readLabel(bx, by), x, y) ? kLabelChanged : 0;
    // The index is read again because writeLabel may have declined. The two flags are independent:
    // where the cost depends on the label, a neighbour holding the same reference under another
    // label can win, which changes the label and not the reference.
    return labelChanged | (*own != r0 ? kReferenceChanged : 0);
}

// The first column at or after x0 of row y of the requested colour, the
// chequerboard counted from the corner of p.
inline int firstColumn(IntRect const& p, int y, bool white, int x0)
{
    // With p starting at (10, 5), row 6 has parity 1, so its white pixels start at column 11. For
    // x0 = 42 the step is ((42 - 11 + 1) / 2) * 2 = 32, giving 43: the colour is kept because only
    // even amounts are added. The result can lie past the end of a tile, so the caller tests it
    // against its own limit.
    int const parity = (y - p.top) & 1;
    int x = p.left + ((white ? 0 : 1) ^ parity);
    if (x < x0)
        x += ((x0 - x + 1) / 2) * 2;
    return x;
}

}  // namespace

// Which parts of the refined area a pass visits. Seeds never change, so a
// pass covers only the box round the other pixels. With skipping on, it
// also leaves out the tiles where nothing can change: a pixel's update
// depends only on itself and its four neighbours, which have the other
// colour, so once both colours have been visited a tile needs another visit
// only when the pass before changed a label or a reference in it or in a
// tile beside it.
struct MaskSegmentation::PassTiles
{
    static constexpr int kSide = 32;

    // Corner and extent the tile grid is counted from. forEachSquare uses the tiles only for a
    // pass over exactly this rectangle.
    IntRect origin;
    IntRect box;
    int tilesX = 0;
    int tilesY = 0;
    bool skipping = false;
    // Counts single-colour passes, not white and black pairs.
    int passes = 0;
    std::vector<uint8_t> active;
    std::vector<uint8_t> changed;

    // The first two passes visit each tile, one for each colour, because until then no earlier
    // result exists to rely on.
    bool isActive(int tx, int ty) const { return !skipping || passes < 2 || active[size_t(ty * tilesX + tx)]; }
    // Threads share out rows, not tiles, so two of them can mark the same tile at once and the
    // store has to be atomic. Relaxed order is enough, as the flags are read only in advance(),
    // after the parallel loop has ended.
    void markChanged(int tx, int ty) { __atomic_store_n(&changed[size_t(ty * tilesX + tx)], uint8_t(1), __ATOMIC_RELAXED); }

    // Turns the changes of the pass just done into the tiles the next one visits. It must run once
    // after each pass, outside the parallel loop.
    void advance()
    {
        ++passes;
        if (!skipping)
            return;
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx = 0; tx < tilesX; ++tx)
            {
                // Tiles outside the grid count as unchanged. A change in tile (3, 2) wakes that
                // tile and (2, 2), (4, 2), (3, 1) and (3, 3); diagonal tiles stay asleep because
                // no pixel has a diagonal neighbour among its four.
                auto const at = [&](int x, int y) {
                    return x >= 0 && y >= 0 && x < tilesX && y < tilesY && changed[size_t(y * tilesX + x)];
                };
                active[size_t(ty * tilesX + tx)] =
                    at(tx, ty) || at(tx - 1, ty) || at(tx + 1, ty) || at(tx, ty - 1) || at(tx, ty + 1);
            }
        // Only the latest pass may count, so the marks are cleared once they have been spread.
        std::fill(changed.begin(), changed.end(), uint8_t(0));
    }
};

// Scans the index for the box of non-seed pixels and starts the tile state afresh. It has to run
// after the seeds are in place and before the first pass. With a null index no tiles exist and the
// passes cover their whole area.
void MaskSegmentation::startPasses(bool skipping, BFImageBufferPtr const& indices)
{
    passTiles_.reset();
    if (!indices)
        return;
    auto tiles = std::make_shared<PassTiles>();
    IntRect const p = processingArea.Intersection(indices->area);
    tiles->origin = p;
    tiles->skipping = skipping;
    // The box starts inside out, so the first pixel found sets all its sides. Non-seeds at columns
    // 20 and 60 give left 20 and right 61, the right and bottom sides being exclusive.
    int left = p.right, right = p.left, top = p.bottom, bottom = p.top;
    int32_t const seed = immutableIndex;
    for (int y = p.top; y < p.bottom; ++y)
    {
        int32_t const* row = TypedSample<int32_t>(*indices, p.left, y, 0);
        for (int x = 0; x < p.Width(); ++x)
            if (row[x * indices->pixelStep] != seed)
            {
                left = std::min(left, p.left + x);
                right = std::max(right, p.left + x + 1);
                top = std::min(top, y);
                bottom = y + 1;
            }
    }
    // If all pixels are seeds, left is still not below right and the default rectangle is stored
    // instead of the inside-out one.
    tiles->box = left < right ? IntRect(left, top, right, bottom) : IntRect();
    // Rounds up so that a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 =
    // 4 tiles.
    tiles->tilesX = (p.Width() + PassTiles::kSide - 1) / PassTiles::kSide;
    tiles->tilesY = (p.Height() + PassTiles::kSide - 1) / PassTiles::kSide;
    size_t const n = size_t(std::max(tiles->tilesX, 0)) * size_t(std::max(tiles->tilesY, 0));
    tiles->active.assign(n, 1);
    tiles->changed.assign(n, 0);
    passTiles_ = tiles;
}

// Calls visit for each pixel of one colour and returns the label changes and the boundary visits.
// visit runs on several threads at once, so it may write only to its own pixel. Changes of
// reference alone are not in the count, though they do wake tiles.
template <typename Visit>
std::pair<long long, long long> MaskSegmentation::forEachSquare(IntRect const& p, bool white, int threads, Visit visit)
{
    // Tile state made for another rectangle would give wrong tile numbers, so it is ignored then
    // and the whole of p is visited.
    PassTiles* const tiles = passTiles_ && passTiles_->origin == p ? passTiles_.get() : nullptr;
    IntRect const box = tiles ? tiles->box : p;
    int const side = PassTiles::kSide;
    long long changes = 0, visits = 0;
    if (!box.IsEmpty())
    {
        // Tiles are numbered from the corner of p, not of the box. A box over columns 40 to 96 of
        // an area starting at 0 covers tiles 40 / 32 = 1 to 96 / 32 = 3.
        int const tx0 = (box.left - p.left) / side;
        int const tx1 = (box.right - 1 - p.left) / side;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(+ : changes, visits)
        for (int y = box.top; y < box.bottom; ++y)
        {
            int const ty = (y - p.top) / side;
            for (int tx = tx0; tx <= tx1; ++tx)
            {
                if (tiles && !tiles->isActive(tx, ty))
                    continue;
                // Clips the tile to the box: tile 1 spans columns 32 to 63, and a box starting at
                // 40 leaves 40 to 63.
                int const xs = std::max(box.left, p.left + tx * side);
                int const xe = std::min(box.right, p.left + (tx + 1) * side);
                bool any = false;
                for (int x = firstColumn(p, y, white, xs); x < xe; x += 2)
                {
                    int const result = visit(x, y);
                    if (result & kLabelChanged)
                        ++changes;
                    // A new reference counts here even under the same label, because the
                    // neighbours may now be offered a cheaper candidate.
                    if (result & (kLabelChanged | kReferenceChanged))
                        any = true;
                    if (result & kBoundaryVisited)
                        ++visits;
                }
                if (any && tiles)
                    tiles->markChanged(tx, ty);
            }
        }
    }
    // Runs for empty boxes too, so the pass number always matches the calls.
    if (tiles)
        tiles->advance();
    return {changes, visits};
}

// One pass over one colour, rated by colour, distance and a bias by label. It adds to changeCount
// and boundaryCount rather than setting them, so the driver clears both before a white and black
// pair. With an image absent it does nothing and returns true.
bool MaskSegmentation::SegRef_squares_hybrid_cpu(bool doWhiteSquares)
{
    if (!workingSource || !classmap || !subjectIndices)
        return true;
    PassImages const im{*workingSource, *classmap, *subjectIndices};
    // Neighbours are limited by the label map, not by the processing area, so pixels just outside
    // the processed part can still offer their references.
    IntRect const bounds = classmap->area;
    IntRect const p = processingArea.Intersection(bounds);
    float const* const w = colourWeights();
    float const betaR = distanceWeight();
    float const alpha = alpha_o, floor = minimumPixelDelta, dist0 = distance_o, mag = magFactor, bias = subjectBias;
    uint16_t const subject = subjectValue, band = boundaryValue;
    int32_t const immutable = immutableIndex, unassigned = unAssignedIndex;
    float const* const base = im.sourceBase();
    int64_t const cstep = workingSource->channelStep;
    auto cost = [&](float const* pc, int x, int y, int32_t r, uint16_t label) {
        int rx, ry;
        im.decode(r, rx, ry);
        int const ddx = x - rx, ddy = y - ry;
        // For an offset of (3, 4), dist0 of 0 and mag of 10 this is 5 / 10 = 0.5, which betaR then
        // weighs against the colour term.
        float const d = std::sqrt(dist0 + float(ddx * ddx + ddy * ddy)) / mag;
        float const c = colourCost(base, cstep, r, pc, w, alpha, floor) + betaR * d;
        // A bias above 1 makes candidates under any label other than the subject's cheaper, and
        // one below 1 makes them dearer. The label is the one of the pixel offering the reference,
        // not of the referenced pixel.
        return label == subject ? c : c / bias;
    };
    auto accept = [](int32_t) { return true; };
    // Plain reads are enough here: this pass reads only the labels of a pixel and its neighbours,
    // and those neighbours are not written while their colour rests.
    auto readLabel = [&](int x, int y) { return *im.label(x, y); };
    auto write = [&](int32_t* own, int32_t best, float, uint16_t mine, uint16_t taken, int px, int py) {
        *own = best;
        if (taken == mine)
            return false;
        *im.label(px, py) = taken;
        return true;
    };
    auto const counts = forEachSquare(p, doWhiteSquares, threadsForArea(p, requestedThreads(), kMinimumPixels), [&](int x, int y) {
        // Seeds are left before the label test, so a seed inside the band is not counted as a
        // boundary visit.
        if (*im.indexAt(x, y) == immutable)
            return 0;
        int const visited = *im.label(x, y) == band ? kBoundaryVisited : 0;
        return visited | updatePixel(im, bounds, x, y, immutable, unassigned, cost, accept, readLabel, write);
    });
    long long const changes = counts.first, visits = counts.second;
    changeCount += int(std::min<long long>(changes, 0x7fffffff));
    boundaryCount += int(std::min<long long>(visits, 0x7fffffff));
    return true;
}

// One pass rated by colour alone, without distance or bias. Its label changes go to the caller's
// counter, and changeCount and boundaryCount stay untouched.
bool MaskSegmentation::SegRef_squares_lasso_ref_cpu(bool doWhiteSquares, int& changed)
{
    if (!workingSource || !classmap || !subjectIndices)
        return true;
    PassImages const im{*workingSource, *classmap, *subjectIndices};
    IntRect const bounds = classmap->area;
    IntRect const p = processingArea.Intersection(bounds);
    float const* const w = colourWeights();
    float const alpha = alpha_o, floor = minimumPixelDelta, threshold = lassoPixelThreshold;
    int32_t const immutable = immutableIndex, unassigned = unAssignedIndex;
    float const* const base = im.sourceBase();
    int64_t const cstep = workingSource->channelStep;
    auto cost = [&](float const* pc, int, int, int32_t r, uint16_t) {
        return colourCost(base, cstep, r, pc, w, alpha, floor);
    };
    auto accept = [](int32_t) { return true; };
    auto readLabel = [&](int x, int y) { return *im.label(x, y); };
    // When the cheapest candidate is above the threshold the others are too, so the pixel keeps
    // both its reference and its label, and updatePixel reports no change.
    auto write = [&](int32_t* own, int32_t best, float bestCost, uint16_t mine, uint16_t taken, int px, int py) {
        // Propagation stops at colour edges: a poor fit changes nothing.
        if (bestCost > threshold)
            return false;
        *own = best;
        if (taken == mine)
            return false;
        *im.label(px, py) = taken;
        return true;
    };
    // The thread count follows the inner area, one more column off an odd width.
    IntRect inner = p.Expanded(-1);
    // Only the thread count uses this smaller rectangle; the pass still covers all of p.
    if (p.Width() % 2 != 0)
        inner.right -= 1;
    long long const changes =
        forEachSquare(p, doWhiteSquares, threadsForArea(inner, requestedThreads(), kMinimumPixels), [&](int x, int y) {
            return updatePixel(im, bounds, x, y, immutable, unassigned, cost, accept, readLabel, write);
        }).first;
    changed += int(std::min<long long>(changes, 0x7fffffff));
    return true;
}

// One pass that looks for the best reference among pixels labelled searchLabel, storing it in the
// given index map. It shares the counters with the hybrid pass and, like it, adds to them.
bool MaskSegmentation::SegRef_squares_fractional_cpu(bool doWhiteSquares, BFImageBufferPtr& indices,
                                                     uint16_t searchLabel)
{
    if (!workingSource || !classmap || !indices)
        return true;
    PassImages const im{*workingSource, *classmap, *indices};
    IntRect const bounds = classmap->area;
    IntRect const p = processingArea.Intersection(bounds);
    float const* const w = colourWeights();
    float const betaR = distanceWeight();
    float const alpha = alpha_o, floor = minimumPixelDelta, dist0 = distance_o, mag = magFactor;
    uint16_t const band = boundaryValue;
    int32_t const immutable = immutableIndex, unassigned = unAssignedIndex;
    float const* const base = im.sourceBase();
    int64_t const cstep = workingSource->channelStep;
    // Reference pixels may lie anywhere, also on pixels this pass relabels:
    // their labels are read and written as relaxed atomics.
    auto readLabel = [&](int x, int y) { return __atomic_load_n(im.label(x, y), __ATOMIC_RELAXED); };
    auto cost = [&](float const* pc, int x, int y, int32_t r, uint16_t) {
        int rx, ry;
        im.decode(r, rx, ry);
        int const ddx = x - rx, ddy = y - ry;
        float const d = std::sqrt(dist0 + float(ddx * ddx + ddy * ddy)) / mag;
        return colourCost(base, cstep, r, pc, w, alpha, floor) + betaR * d;
    };
    // A neighbour's reference counts only while the pixel it points to carries searchLabel. The
    // bounds test comes first, since a reference outside the label map has no label to read.
    auto accept = [&](int32_t r) {
        int rx, ry;
        im.decode(r, rx, ry);
        if (rx < bounds.left || rx >= bounds.right || ry < bounds.top || ry >= bounds.bottom)
            return false;
        return readLabel(rx, ry) == searchLabel;
    };
    auto write = [&](int32_t* own, int32_t best, float, uint16_t mine, uint16_t taken, int px, int py) {
        *own = best;
        if (taken == mine)
            return false;
        __atomic_store_n(im.label(px, py), taken, __ATOMIC_RELAXED);
        return true;
    };
    auto const counts =
        forEachSquare(p, doWhiteSquares, threadsForArea(p.Expanded(-1), requestedThreads(), kMinimumPixels), [&](int x, int y) {
            // The label is tested before updatePixel looks for a seed, so a visited band pixel
            // counts even if it is one.
            int const visited = readLabel(x, y) == band ? kBoundaryVisited : 0;
            return visited | updatePixel(im, bounds, x, y, immutable, unassigned, cost, accept, readLabel, write);
        });
    long long const changes = counts.first, visits = counts.second;
    changeCount += int(std::min<long long>(changes, 0x7fffffff));
    boundaryCount += int(std::min<long long>(visits, 0x7fffffff));
    return true;
}

// ---- Drivers

bool MaskSegmentation::SegRef_refine()
{
    bool const ok = refineByMethod();
    // Dropped on success and failure alike, so that a later pass over the same rectangle cannot
    // skip tiles because of this run.
    passTiles_.reset();
    return ok;
}

// Picks the driver by method and stage. Method 11 runs the hybrid at stage 1 and the two-pass
// search at stage 2, method 31 accepts only stage 2, and method 21 sets stage 3 itself. Known
// methods without a matching driver set code 34; an unknown method returns false and leaves
// errorCode as it was.
bool MaskSegmentation::refineByMethod()
{
    switch (refinementMethod)
    {
    case 11:
        if (refinementStage == 1)
            return deviceMode ? SegRef_hybrid_device() : SegRef_hybrid_cpu();
        if (refinementStage == 2)
            return SegRef_fractional_two_pass();
        errorCode = 34;
        return false;
    case 21:
        refinementStage = 3;
        return deviceMode ? SegRef_lasso_device() : SegRef_lasso_cpu();
    case 31:
        if (refinementStage == 2)
            return SegRef_fractional_two_pass();
        errorCode = 34;
        return false;
    case 1:
        errorCode = 34;
        return false;
    default:
        return false;
    }
}

bool MaskSegmentation::SegRef_hybrid_cpu()
{
    if (deviceMode)
    {
        errorCode = 80;
        return false;
    }
    if (!workingSource || !classmap || classmap->bytesPerSample != workBytesPerChannel)
    {
        errorCode = 19;
        return false;
    }
    if (!prepare_refinement())
        return false;
    iterationCount = 0;
    // The limit is tested at the end of the loop, so without this check a limit of 0 would still
    // run one round.
    if (maxIterations <= 0)
        return false;
    // Skipping is possible here because each update depends only on the pixel and its four
    // neighbours.
    startPasses(true, subjectIndices);
    for (int i = 0;; ++i)
    {
        changeCount = 0;
        boundaryCount = 0;
        ++iterationCount;
        // The order matters: the black pass already sees what the white pass wrote, and a round is
        // converged only if neither changed a label.
        SegRef_squares_hybrid_cpu(true);
        SegRef_squares_hybrid_cpu(false);
        // Converging on the last allowed iteration is still a success.
        if (changeCount == 0)
            return true;
        // Asked after the convergence test, so a run that has just converged succeeds even if an
        // abort is pending.
        if (abortRequested(i))
        {
            errorCode = 26;
            return false;
        }
        // Still changing at the limit: the run failed (no code of its own).
        if (i + 1 >= maxIterations)
            return false;
    }
}

// Searches a subject reference and then a background reference, each into its own index map. The
// passes relabel the class map as they go, so it is restored in between to give both searches the
// same starting labels, and again at the end.
bool MaskSegmentation::SegRef_fractional_two_pass()
{
    bool const labelsOk = deviceMode ? hasGPUImage(deviceClassmap, workBytesPerChannel)
                                     : (classmap && classmap->bytesPerSample == workBytesPerChannel);
    bool const inputOk = deviceMode ? gpuInImg != nullptr : workingSource != nullptr;
    if (!inputOk || !labelsOk || !prepare_refinement() || !backupClassmap())
        return false;
    // One pass of the search label; false on a failure, converged tells
    // whether it stopped by its own rule before the limit.
    auto pass = [this](uint16_t label, bool subject, bool& converged) {
        // Restarted for each label, so iterationCount finally tells the rounds of the last pass
        // that ran.
        iterationCount = 0;
        converged = false;
        for (int i = 0; i < maxIterations; ++i)
        {
            changeCount = 0;
            boundaryCount = 0;
            ++iterationCount;
            if (deviceMode)
            {
                GPImagePtr const indices = subject ? deviceSubjectIndices : deviceBackgroundIndices;
                if (!SegRef_initialize_vars(0, 0, 1) || !SegRef_Fractional_Ref(true, indices, label) ||
                    !SegRef_Fractional_Ref(false, indices, label) || !SegRef_read_vars(changeCount, boundaryCount))
                    return false;
            }
            else
            {
                BFImageBufferPtr& indices = subject ? subjectIndices : backgroundIndices;
                // Skipping stays off: accept reads the label of a referenced pixel that may lie
                // far away, so an unchanged surrounding does not prove that a pixel is settled.
                // The boundary count also needs each tile visited. The box is rebuilt for each
                // label because the two searches use different index maps.
                if (i == 0)
                    startPasses(false, indices);
                SegRef_squares_fractional_cpu(true, indices, label);
                SegRef_squares_fractional_cpu(false, indices, label);
            }
            // Also stops when no band pixel was visited, even if labels still changed.
            if (changeCount == 0 || boundaryCount == 0)
            {
                converged = true;
                break;
            }
            if (abortRequested(i))
            {
                errorCode = 26;
                return false;
            }
        }
        return true;
    };
    bool converged = false;
    if (!pass(subjectValue, true, converged))
        return false;
    // Reaching the limit in the subject search is recorded but does not end the run, so true can
    // come back with errorCode 21. In the background search the same case returns false.
    if (!converged)
        errorCode = 21;
    if (!restore_classmap(classmap, classmapBackup))
        return false;
    if (!pass(backgroundValue, false, converged))
        return false;
    if (!converged)
    {
        errorCode = 21;
        return false;
    }
    return restore_classmap(classmap, classmapBackup);
}

bool MaskSegmentation::SegRef_lasso_cpu()
{
    if (!inImg || !workingSource)
        return false;
    if (!classmap || classmap->bytesPerSample != workBytesPerChannel)
        return false;
    if (!prepare_refinement())
        return false;
    // Rounds allowed, as a share of the longer side, cut to a whole number: 4000 by 3000 with a
    // spread of 0.25 gives 1000. A reference can move at most two pixels a round, one in each
    // colour's pass, so this also bounds how far it travels.
    int const limit = int(float(std::max(classmap->Width(), classmap->Height())) * lassoSpread);
    iterationCount = 0;
    startPasses(true, subjectIndices);
    for (int i = 0; i < limit; ++i)
    {
        int changed = 0;
        ++iterationCount;
        SegRef_squares_lasso_ref_cpu(true, changed);
        SegRef_squares_lasso_ref_cpu(false, changed);
        if (changed == 0)
            break;
        if (abortRequested(i))
        {
            errorCode = 26;
            return false;
        }
    }
    // Reached on convergence and at the limit alike; running out of rounds is no failure here.
    return lasso_boundary_to_subject();
}

bool MaskSegmentation::lasso_boundary_to_subject()
{
    if (deviceMode)
        return relabel_boundary_to_subject();
    return assign_type(boundaryValue, subjectValue);
}
