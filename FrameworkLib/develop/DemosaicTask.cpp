/*
 * Turns one tile of a 16-bit colour-filter mosaic into red, green and blue samples. A run picks
 * between the full demosaic (AHDXTransFastFloat for period 6, LSLCDFastFloat for period 2), a
 * neighbourhood average when that returns false, and binning to one pixel per period. Source,
 * pattern and mode come from the render parameters, the pipeline and the stage, so these must be
 * set before the tasks start. The averaging code anchors patterns at coordinate 0: a sample's
 * colour follows from its absolute position, not from its place in the tile.
 */
#include "DemosaicTask.h"

#include <emmintrin.h>

#include <algorithm>
#include <stdexcept>

#include "AHDXTransFastFloat.h"
#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BayerLayoutCode.h"
#include "DemosaicWorkBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "EarlyRawStage.h"
#include "FloorDivide.h"
#include "LSLCDFastFloat.h"
#include "MakeTileTasks.h"
#include "RenderParameters.h"

namespace {

// Bayer layout codes of bayerLayoutCode.
constexpr int kRGGB = 74;
constexpr int kGRBG = 1021;
constexpr int kGBRG = 1201;
constexpr int kBGGR = 2110;

// The % operator takes the sign of the dividend, so -1 % 6 is -1 and would index before the
// pattern; adding the period gives 5. The period must be positive.
int positiveModulo(int value, int period)
{
    const int m = value % period;
    return m < 0 ? m + period : m;
}

// The averaging methods run this before they take typed pointers: they read and write uint16_t and
// fill channels 0 to 2, so another sample size or a narrower pixel would send them over
// neighbouring memory. The source's pixel step is left open, because the loops step by it.
void checkBuffers(const BFImageBuffer& source, const BFImageBuffer& output)
{
    if (source.bytesPerSample != 2 || output.bytesPerSample != 2 || output.pixelStep < 3)
        throw std::invalid_argument("DemosaicTask: 16-bit mosaic and 3-channel 16-bit output needed");
}

// Which samples of a 2 x 2 block (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right) give red, the two greens and blue.
struct BayerCell {
    int red, green1, green2, blue;
};

// For kGRBG the entry {1, 0, 3, 2} takes red top-right, the greens top-left and bottom-right, and
// blue bottom-left. An unknown phase leaves cell untouched and returns false, which binBayerRows
// turns into black rows.
bool cellOfPhase(int phase, BayerCell& cell)
{
    switch (phase) {
    case kRGGB:
        cell = {0, 1, 2, 3};
        return true;
    case kGRBG:
        cell = {1, 0, 3, 2};
        return true;
    case kGBRG:
        cell = {2, 0, 3, 1};
        return true;
    case kBGGR:
        cell = {3, 1, 2, 0};
        return true;
    default:
        return false;
    }
}

// Output pixels [x0, x1) of one row from the block rows top and bottom,
// which start at the block of output pixel x0. step: source samples per pixel.
void binBayerRowPlain(const uint16_t* top, const uint16_t* bottom, int64_t step, uint16_t* out, int64_t outStep,
                      int count, const BayerCell& cell)
{
    for (int i = 0; i < count; ++i, top += 2 * step, bottom += 2 * step, out += outStep) {
        const uint32_t s[4] = {top[0], top[step], bottom[0], bottom[step]};
        out[0] = uint16_t(s[cell.red]);
        // The sum needs 32 bits: 65535 + 65535 + 1 would wrap in 16 but halves to 65535 here.
        // Halves round up, so 5 and 6 give 6, exactly as the vector form's average does.
        out[1] = uint16_t((s[cell.green1] + s[cell.green2] + 1) >> 1);
        out[2] = uint16_t(s[cell.blue]);
    }
}

// The same for one-sample-per-pixel mosaics into 3-sample pixels, four
// output pixels per step with 128-bit loads; returns the pixels done.
int binBayerRowVector(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int count, const BayerCell& cell)
{
    // A row's samples load as pairs, the even column in the low half of a 32-bit lane and the odd
    // column in the high half. The mask therefore keeps a block's left sample and the shift by 16
    // its right one.
    const __m128i lowHalves = _mm_set1_epi32(0xFFFF);
    int done = 0;
    // One step reads 8 samples of both rows, which is four whole blocks, so needing four remaining
    // pixels keeps the loads inside the counted blocks. Up to three pixels are left to the plain
    // loop.
    for (; done + 4 <= count; done += 4, top += 8, bottom += 8, out += 12) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        // Each 32-bit lane holds one block's sample in its low half.
        const __m128i s[4] = {_mm_and_si128(t, lowHalves), _mm_srli_epi32(t, 16), _mm_and_si128(b, lowHalves),
                              _mm_srli_epi32(b, 16)};
        // (g1 + g2 + 1) >> 1 without overflow; the zero high halves stay zero.
        const __m128i green = _mm_avg_epu16(s[cell.green1], s[cell.green2]);
        alignas(16) uint16_t redGreen[8];
        alignas(16) uint16_t blue[8];
        // Green moves into the high halves beside red, so the stored array has red at 2k and green
        // at 2k + 1. The blue array has zeros at its odd places, which the loop below skips.
        _mm_store_si128(reinterpret_cast<__m128i*>(redGreen), _mm_or_si128(s[cell.red], _mm_slli_epi32(green, 16)));
        _mm_store_si128(reinterpret_cast<__m128i*>(blue), s[cell.blue]);
        for (int k = 0; k < 4; ++k) {
            out[3 * k] = redGreen[2 * k];
            out[3 * k + 1] = redGreen[2 * k + 1];
            out[3 * k + 2] = blue[2 * k];
        }
    }
    return done;
}

// The byte ranges are half-open: two that merely touch do not overlap.
bool overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    const auto* a0 = static_cast<const uint8_t*>(a);
    const auto* b0 = static_cast<const uint8_t*>(b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

} // namespace

void DemosaicTask::binBayer(const BFImageBuffer& source, BFImageBuffer& output, int phase)
{
    binBayerRows(source, output, phase, true);
}

void DemosaicTask::binBayerRows(const BFImageBuffer& source, BFImageBuffer& output, int phase, bool allowVector)
{
    checkBuffers(source, output);
    const IntRect& in = source.area;
    const IntRect& area = output.area;
    BayerCell cell{0, 0, 0, 0};
    const bool known = cellOfPhase(phase, cell);
    // Output pixels whose whole block lies in the source: [inside0, inside1).
    const int inside0 = std::max(area.left, -floorDivide(-in.left, 2));
    // The double negation above rounds up and this bound rounds down. With in.left = 3 the first
    // pixel is 2, whose block starts at column 4; with in.right = 7 the end is 3, so the last
    // block covers columns 4 and 5.
    const int inside1 = std::min(area.right, floorDivide(in.right, 2));
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = 2 * y;
        const bool rowInside = known && sy >= in.top && sy + 1 < in.bottom;
        uint16_t* const row = TypedSample<uint16_t>(output, area.left, y, 0);
        // Pixels without a whole block (and unknown phases) are black, not stale.
        for (int x = area.left; x < area.right; ++x) {
            if (!rowInside || x < inside0 || x >= inside1) {
                uint16_t* out = row + int64_t(x - area.left) * output.pixelStep;
                out[0] = out[1] = out[2] = 0;
            }
        }
        // With no whole block in this row, the loop above has already blackened all of it.
        if (!rowInside || inside0 >= inside1)
            continue;
        const uint16_t* top = TypedSample<uint16_t>(source, 2 * inside0, sy, 0);
        const uint16_t* bottom = TypedSample<uint16_t>(source, 2 * inside0, sy + 1, 0);
        uint16_t* out = TypedSample<uint16_t>(output, inside0, y, 0);
        int count = inside1 - inside0;
        const size_t inBytes = size_t(count) * 2 * size_t(source.pixelStep) * sizeof(uint16_t);
        const size_t outBytes = size_t(count) * size_t(output.pixelStep) * sizeof(uint16_t);
        // The vector form reads four blocks before it writes a pixel, while the plain loop
        // alternates reads and writes, so the two could differ where output and input share
        // memory. It also assumes tightly packed samples, hence the tests on both pixel steps.
        if (allowVector && count > 8 && source.pixelStep == 1 && output.pixelStep == 3 &&
            !overlaps(top, inBytes, out, outBytes) && !overlaps(bottom, inBytes, out, outBytes)) {
            const int done = binBayerRowVector(top, bottom, out, count, cell);
            top += 2 * done;
            bottom += 2 * done;
            out += 3 * int64_t(done);
            count -= done;
        }
        // Finishes what the vector form left: of 10 pixels it does 8 and this loop 2. When the
        // vector form did not run, this loop does them all.
        binBayerRowPlain(top, bottom, source.pixelStep, out, output.pixelStep, count, cell);
    }
}

void DemosaicTask::binPeriod(const BFImageBuffer& source, BFImageBuffer& output,
                             const std::vector<std::vector<int>>& pattern)
{
    checkBuffers(source, output);
    const int period = int(pattern.size());
    if (period == 0)
        throw std::invalid_argument("DemosaicTask: empty pattern");
    // Offsets (in samples) of each colour's sites within one period.
    std::vector<int64_t> offsets[3];
    for (int i = 0; i < period; ++i) {
        if (int(pattern[size_t(i)].size()) != period)
            throw std::invalid_argument("DemosaicTask: pattern not square");
        for (int j = 0; j < period; ++j) {
            const int code = pattern[size_t(i)][size_t(j)];
            // A second-green code (3) is refused here, so the pattern has to come through
            // normalizedPattern, as the pipeline's cfaPattern does.
            if (code < 0 || code > 2)
                throw std::invalid_argument("DemosaicTask: colour code out of range");
            // Counted from the top-left sample of a period, so one list serves all blocks. With
            // pixelStep 1 and rowStep 6000, the site in row 2, column 3 is at 12003.
            offsets[code].push_back(int64_t(j) * source.pixelStep + int64_t(i) * source.rowStep);
        }
    }
    const IntRect& in = source.area;
    const IntRect& area = output.area;
    for (int y = area.top; y < area.bottom; ++y) {
        uint16_t* out = TypedSample<uint16_t>(output, area.left, y, 0);
        const int sy = period * y;
        const bool rowInside = sy >= in.top && sy + period <= in.bottom;
        for (int x = area.left; x < area.right; ++x, out += output.pixelStep) {
            const int sx = period * x;
            // A block cut by the source's edge gives black, not a mean of fewer samples. With
            // period 6 and columns 0 to 99, pixel 16 would need columns 96 to 101.
            if (!rowInside || sx < in.left || sx + period > in.right) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            const uint16_t* block = TypedSample<uint16_t>(source, sx, sy, 0);
            for (int colour = 0; colour < 3; ++colour) {
                const std::vector<int64_t>& list = offsets[colour];
                uint64_t sum = 0;
                for (int64_t offset : list)
                    sum += block[offset];
                out[colour] = list.empty() ? 0 : uint16_t(sum / list.size());
            }
        }
    }
}

void DemosaicTask::averageNeighbours(const BFImageBuffer& source, BFImageBuffer& output,
                                     const std::vector<std::vector<int>>& pattern, int radius, AbortTester& abort)
{
    checkBuffers(source, output);
    const int period = int(pattern.size());
    if (period == 0)
        throw std::invalid_argument("DemosaicTask: empty pattern");
    const IntRect& in = source.area;
    const IntRect& area = output.area;
    for (int y = area.top; y < area.bottom; ++y) {
        abort.ThrowIfAbortRequested();
        for (int x = area.left; x < area.right; ++x) {
            uint64_t sums[3] = {0, 0, 0};
            uint32_t counts[3] = {0, 0, 0};
            // The window is clipped to the source and not to the tile, so pixels at a tile's edge
            // also use samples beyond it and the cuts leave no seams.
            for (int v = std::max(in.top, y - radius); v <= std::min(in.bottom - 1, y + radius); ++v) {
                const std::vector<int>& row = pattern[size_t(positiveModulo(v, period))];
                for (int u = std::max(in.left, x - radius); u <= std::min(in.right - 1, x + radius); ++u) {
                    int code = row[size_t(positiveModulo(u, int(row.size())))];
                    // Unlike binPeriod, this accepts the second-green code as green, and it skips
                    // other codes outside 0 to 2 instead of throwing.
                    if (code == 3)
                        code = 1;
                    if (code < 0 || code > 2)
                        continue;
                    sums[code] += *TypedSample<uint16_t>(source, u, v, 0);
                    ++counts[code];
                }
            }
            uint16_t* out = TypedSample<uint16_t>(output, x, y, 0);
            for (int c = 0; c < 3; ++c)
                out[c] = counts[c] ? uint16_t(sums[c] / counts[c]) : 0;
        }
    }
}

void DemosaicTask::Run()
{
    AbortTester& abort = *renderParameters->abortTester;
    abort.ThrowIfAbortRequested();
    const auto* owner = static_cast<const EarlyRawRenderPipeline*>(stage->pipeline);
    auto* rawStage = static_cast<EarlyRawStage*>(stage);
    BFImageBuffer* source = renderParameters->currentInput.get();
    if (!source || !tile)
        throw std::invalid_argument("DemosaicTask: no source or tile");
    const std::vector<std::vector<int>>& pattern = owner->cfaPattern;
    const size_t period = pattern.size();
    // Refused before a method is chosen, because the branches below test for one period and take
    // the other for granted.
    if (period != 2 && period != 6)
        throw std::invalid_argument("DemosaicTask: unsupported pattern period");

    if (!rawStage->useBinning) {
        bool done = false;
        if (period == 6) {
            done = AHDXTransFastFloat(source, tile.get(), pattern, abort);
        } else {
            // The buffer goes back on abort too.
            struct Borrowed
            {
                EarlyRawStage& stage;
                std::unique_ptr<DemosaicWorkBuffer> buffer;
                ~Borrowed() { stage.giveBackWorkBuffer(std::move(buffer)); }
            } work{*rawStage, rawStage->takeWorkBuffer()};
            done = LSLCDFastFloat(source, tile.get(), pattern, abort, work.buffer.get());
        }
        // Radius 1 reaches 3 x 3 samples, which hold all three Bayer colours; at a corner of the
        // source 2 x 2 remain, still a full cell. Period 6 gets 5 x 5.
        if (!done)
            averageNeighbours(*source, *tile, pattern, period == 6 ? 2 : 1, abort);
    } else if (period == 2) {
        // Blocks start at even coordinates wherever the tile lies, so the layout is taken at the
        // mosaic's origin, not at the tile's corner.
        binBayer(*source, *tile, bayerLayoutCode(pattern, Vector2<int>(0, 0)));
    } else {
        binPeriod(*source, *tile, pattern);
    }
    // The stage raises this flag for demosaics that read a balanced mosaic. Restoring here, after
    // either the full demosaic or its fallback, brings the tile back to the original balance
    // within the same task.
    if (rawStage->restoreInTiles && !owner->whiteBalance.isNeutral())
        owner->whiteBalance.restoreColours(*tile, tile->area);
    abort.ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> DemosaicTask::makeTasks(int taskCount, RenderParameters* parameters,
                                                                      BFImageBuffer* target, RenderStage* stage)
{
    return MakeTileTasks<DemosaicTask>(taskCount, parameters, target, stage);
}

int DemosaicTask::bayerTileCount(int taskCount, const IntRect& area)
{
    // Widened to 64 bits before the product, which could overflow an int. For 6000 x 4000 pixels
    // the division rounds 366.2 up to 367 tiles, which replaces a taskCount of 8. An empty area
    // still gives at least one.
    const int64_t pixels = area.IsEmpty() ? 0 : int64_t(area.Width()) * area.Height();
    const int64_t bounded = (pixels + kBayerTilePixels - 1) / kBayerTilePixels;
    return int(std::max<int64_t>(std::max(taskCount, 1), bounded));
}
