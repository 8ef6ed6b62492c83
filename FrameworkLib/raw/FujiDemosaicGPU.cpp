/*
 * Runs the demosaic of a six by six colour pattern on a compute device. intakeData comes first: it
 * fixes the working area, shifts the pattern to that area's corner and loads the mosaic into a
 * work image of four 16-bit samples per pixel. fillBorders then has to precede interpolate, which
 * starts its result as a copy of the work image, refines it tile by tile and reads it back into
 * host_. copyResult takes the output's pixels from there. Steps report failure by returning false,
 * while a requested abort leaves interpolate through the AbortTester call.
 */
#include "FujiDemosaicGPU.h"

#include "AbortTester.h"
#include "AlgorithmSwitchboard.h"
#include "BFImageBufferMetaType.h"
#include "DemosaicScaleForDevice.h"
#include "FujiLoad_ACRAndLoad.h"
#include "FujiLoad_CeiLab.h"
#include "FujiLoad_Drv.h"
#include "FujiLoad_Final.h"
#include "FujiLoad_Green1And3.h"
#include "FujiLoad_Homo.h"
#include "FujiLoad_InterpolateGreens.h"
#include "FujiLoad_InverseACR.h"
#include "FujiLoad_LoadRGBBuffer.h"
#include "FujiLoad_RBForSingleGreens.h"
#include "FujiLoad_RBIn2x2.h"
#include "FujiLoad_RForBAndBForR.h"
#include "FujiLoad_doBorderV2.h"
#include "GPDevice.h"
#include "XTransCielab.h"
#include "XTransTileStarts.h"

#include <QMap>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace
{

constexpr int kXTransAlgorithm = 1;
constexpr int kTile = XTRANS_TS;
constexpr uint64_t kRgbBytes = uint64_t(4) * XTRANS_PLANE * 3 * sizeof(uint16_t);
constexpr uint64_t kLabBytes = uint64_t(4) * XTRANS_PLANE * 3 * sizeof(int16_t);
constexpr uint64_t kDerivativeBytes = uint64_t(4) * XTRANS_PLANE * sizeof(float);
constexpr uint64_t kHomogeneityBytes = uint64_t(4) * XTRANS_PLANE;
// Rows of work items: PoCL allows groups of thousands, but a group wider than
// a tile row only adds items that have nothing to do.
constexpr uint64_t kGroupWidth = 256;

// Read at d and d + 2, the entries are the row and column steps down, left, up, right and down
// again for d = 0, 2, 4, 6, 8. Four entries in a row from d also form the quarter-turn matrix used
// on kPatt.
constexpr int kOrth[12] = {1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0, 1};
// Eight offsets as (row, column) pairs, the first set for a non-green centre and the second for a
// green one.
constexpr int kPatt[2][16] = {{0, 1, 0, -1, 2, 0, -1, 0, 1, 1, 1, -1, 0, 0, 0, 0},
                              {0, 1, 0, -2, 1, 0, -2, 0, 1, 1, -2, -2, 1, -1, -1, 1}};

int positiveModulo(int v, int n)
{
    // The remainder of a negative number is negative in C++, and -1 must become 5 for a period of
    // 6: neighbour lookups go one row or column before the pattern.
    int const r = v % n;
    return r < 0 ? r + n : r;
}

template <typename T>
QVariant arg(T const& value)
{
    return QVariant::fromValue(value);
}

// The steps every tile runs, in their order.
struct FujiTileSteps
{
    FujiLoad_LoadRGBBuffer load;
    FujiLoad_InterpolateGreens greens;
    FujiLoad_RBForSingleGreens single;
    FujiLoad_RForBAndBForR redBlue;
    FujiLoad_RBIn2x2 blocks;
    FujiLoad_CeiLab lab;
    FujiLoad_Drv drv;
    FujiLoad_Homo homo;
    FujiLoad_Final average;
};

}  // namespace

int FujiDemosaicGPU::colour(int row, int col) const
{
    // Coordinates count from the corner of area_, because pattern_ was shifted to it at intake.
    return pattern_[size_t(positiveModulo(row, n_))][size_t(positiveModulo(col, n_))];
}

bool FujiDemosaicGPU::prepareDevice(std::shared_ptr<GPDevice> const& device)
{
    if (!device)
        return false;
    static std::mutex mutex;
    static QMap<uint64_t, std::pair<std::shared_ptr<GPDevice>, bool>> prepared;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = prepared.find(device->serial());
    // A failed build is remembered as well, so a device that could not build the kernels gets
    // false on later calls without another attempt.
    if (found != prepared.end())
        return found->second;

    FujiLoad_doBorderV2 border;
    FujiLoad_Green1And3 green;
    FujiTileSteps tile;
    FujiLoad_InverseACR inverse;
    FujiLoad_ACRAndLoad intake;
    // This list owns the operations while the plain pointers taken from it below are in use, so it
    // has to live until buildOperations returns.
    QList<std::shared_ptr<GPOperation>> operations{border.operation(border.operationKey())};
    std::initializer_list<FujiTransferBase*> const steps{
        &green,     &tile.load, &tile.greens, &tile.single,  &tile.redBlue, &tile.blocks,
        &tile.lab,  &tile.drv,  &tile.homo,   &tile.average, &inverse,      &intake};
    for (FujiTransferBase* step : steps)
        operations.append(step->operation(step->operationKey()));
    QList<GPOperation*> list;
    for (auto const& op : operations)
        list.append(op.get());
    bool const ok = device->buildOperations(device, list);
    prepared.insert(device->serial(), {device, ok});
    return ok;
}

bool FujiDemosaicGPU::run(FujiTransferBase& step, QList<QVariant> const& arguments, std::shared_ptr<GPDevice> device,
                          unsigned long gx, unsigned long gy)
{
    // An empty range counts as success. A narrow tile may hold no solitary green at all, and that
    // must not fail the whole image.
    if (gx == 0 || gy == 0)
        return true;
    uint64_t const limit = step.kernelThreadLimit(device);
    if (limit == 0)
        return false;
    QList<QVariant> onDevice;
    return step.runWithArguments(arguments, false, {std::min(limit, kGroupWidth), 1, gx, gy}, device, &onDevice);
}

bool FujiDemosaicGPU::intakeData(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& input,
                                 BFImageBufferPtr const& output, std::vector<std::vector<int>> const& pattern)
{
    if (!device || !input || !output || output->bytesPerSample != 2 || input->bytesPerSample != 2 ||
        input->organization.totalChannels != 1 || int(pattern.size()) != n_)
        return false;
    // Six extra pixels on each side give the output's edge pixels real neighbours, as far as the
    // mosaic has them.
    area_ = output->area.Expanded(6).Intersection(input->area);
    if (area_.IsEmpty() || !area_.EnclosedBy(input->area))
        return false;
    width_ = area_.Width();
    height_ = area_.Height();
    pattern_.assign(size_t(n_), std::vector<int>(size_t(n_), 0));
    for (int r = 0; r < n_; ++r)
    {
        if (int(pattern[size_t(r)].size()) != n_)
            return false;
        for (int c = 0; c < n_; ++c)
        {
            // Entry (0, 0) becomes the colour at the area's top left pixel. If area_.top is 94,
            // row 0 is taken from pattern row 94 mod 6 = 4. The second green, code 3, is folded
            // into 1 because later steps compare with 1 only.
            int const code = pattern[size_t(positiveModulo(area_.top + r, n_))][size_t(positiveModulo(area_.left + c, n_))];
            pattern_[size_t(r)][size_t(c)] = code == 3 ? 1 : code;
        }
    }
    try
    {
        host_.assign(size_t(width_) * size_t(height_) * 4, 0);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    // Each pixel takes 8 bytes, and workDesc stores the total as an int, so larger areas are
    // refused before any image is made.
    if (uint64_t(width_) * uint64_t(height_) * 8 > uint64_t(INT32_MAX))
        return false;
    // A device that shares the host's memory reads the mosaic in place.
    input_ = device->uploadImage(input, device->defaultBufferKind());
    work_ = device->createImage(1, workDesc());
    if (!input_ || !input_->buffer() || !work_ || !work_->buffer())
        return false;
    DemosaicScaleForDevice const scale = DemosaicScaleForDevice::forDevice(device);
    if (!scale.isValid())
        return false;

    FujiLoad_ACRAndLoad step;
    FujiDemosaic_Struct& record = step.record();
    record.height = height_;
    record.width = width_;
    // Here mrow and mcol carry the area's origin within the mosaic. In interpolate the same two
    // fields hold tile limits instead.
    record.mrow = area_.top;
    record.mcol = area_.left;
    return run(step, {arg(input_), arg(scale.forward), arg(work_)}, device, unsigned(width_), unsigned(height_));
}

void FujiDemosaicGPU::fillPatternBits(FujiDemosaic_Struct& record) const
{
    // Bits 0 to 8 mark the greens of a 3 by 3 cell and bits 9 to 44 the reds of the full 6 by 6
    // pattern, 45 bits in all, hence the two words. A red at row 4, column 0 is bit 9 + 24 = 33,
    // which is bit 1 of patternHigh. Nine green bits are enough because hexTables, called earlier,
    // rejects greens that do not repeat every three pixels.
    uint64_t bits = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (pattern_[size_t(r)][size_t(c)] == 1)
                bits |= uint64_t(1) << (c + 3 * r);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            if (pattern_[size_t(r)][size_t(c)] == 0)
                bits |= uint64_t(1) << (9 + 6 * r + c);
    record.patternLow = uint32_t(bits);
    record.patternHigh = uint32_t(bits >> 32);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            record.bayerc[6 * r + c] = uint8_t(pattern_[size_t(r)][size_t(c)]);
}

bool FujiDemosaicGPU::fillBorders(std::shared_ptr<GPDevice> const& device)
{
    if (!device || !work_ || n_ != 6)
        return false;
    // On an image under 12 pixels wide or high the border shrinks to half that size, so opposite
    // borders do not overlap.
    int const border = std::min({6, width_ / 2, height_ / 2});
    FujiDemosaic_Border_Struct& record = FujiLoad_doBorderV2::record();
    record = FujiDemosaic_Border_Struct{};
    record.borderWidth = uint8_t(border);
    // Per pattern position and missing colour: the 3 x 3 neighbours of that
    // colour, and how many they are.
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
        {
            int const own = colour(r, c);
            for (int k = 0; k < 3; ++k)
            {
                if (k == own)
                    continue;
                int bits = 0;
                int count = 0;
                for (int dy = -1, pos = 0; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx, ++pos)
                        if (colour(r + dy, c + dx) == k)
                        {
                            bits |= 1 << pos;
                            ++count;
                        }
                // The low nine bits mark neighbours in reading order and the count sits above
                // them. A colour found only left and right sets bits 3 and 5, which is 40, and a
                // count of 2 adds 1024, making 1064. The centre is never counted, since k differs
                // from its colour.
                uint16_t const mask = uint16_t(bits | (count << 9));
                // The masks follow the single width byte as 36 two-byte entries per colour, so k =
                // 2, r = 1, c = 3 lands at 1 + 144 + 18 = 163. Such odd offsets are why the bytes
                // are copied rather than assigned, and they tie this line to the record's layout.
                std::memcpy(bytes + 1 + 72 * k + 2 * (6 * r + c), &mask, sizeof mask);
            }
        }
    GPBufferPtr buffer = device->createBuffer(1, sizeof record, 3, nullptr);
    if (!buffer || !device->writeBuffer(buffer, &record, sizeof record, 0))
        return false;
    FujiLoad_doBorderV2 step;
    uint64_t const limit = step.kernelThreadLimit(device);
    if (limit == 0)
        return false;
    QList<QVariant> onDevice;
    std::shared_ptr<GPDevice> target = device;
    return step.runWithArguments({arg(buffer), arg(work_)}, false,
                                 {std::min(limit, kGroupWidth), 1, unsigned(width_), unsigned(height_)}, target,
                                 &onDevice);
}

bool FujiDemosaicGPU::hexTables(int rowLength, int16_t table[72], int& sgrow, int& sgcol) const
{
    if (n_ != 6)
        return false;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
        {
            int const code = colour(r, c);
            // The table has room for 3 by 3 positions with eight offsets each, so it can serve the
            // whole pattern only if green repeats every three rows and columns.
            if (code < 0 || code > 2 || (code == 1) != (colour(r % 3, c % 3) == 1))
                return false;
        }
    std::fill(table, table + 72, int16_t(0));
    bool solitary = false;
    sgrow = sgcol = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            int const g = colour(row, col) == 1 ? 1 : 0;
            int ng = 0;
            // Looks at the four direct neighbours in turn and then at the first again, so that a
            // run of non-greens crossing the starting point is still seen. ng is the length of the
            // current run and drops to 0 at a green.
            for (int d = 0; d < 10; d += 2)
            {
                if (colour(row + kOrth[d], col + kOrth[d + 2]) == 1)
                    ng = 0;
                else
                    ++ng;
                // Four non-greens in a row mean that no direct neighbour is green. That position
                // gives the phase from which interpolate and greenRangeSources count rows and
                // columns.
                if (ng == 4)
                {
                    sgrow = row;
                    sgcol = col;
                    solitary = true;
                }
                // A non-green centre is oriented by its first non-green neighbour in a run, a
                // green centre by the second of two in succession.
                if (ng == g + 1)
                    for (int c = 0; c < 8; ++c)
                    {
                        // Turns the offset pair to the direction found. The pair (2, 0) stays two
                        // rows down for d = 0, which is 200 with a rowLength of 100, and becomes
                        // two columns left for d = 2, which is -2.
                        int const v = kOrth[d] * kPatt[g][2 * c] + kOrth[d + 1] * kPatt[g][2 * c + 1];
                        int const h = kOrth[d + 2] * kPatt[g][2 * c] + kOrth[d + 3] * kPatt[g][2 * c + 1];
                        // For a green centre with d = 2 or 6 the index has its second bit flipped,
                        // so entries 0 and 2 trade places, as do 1 and 3. For a non-green centre
                        // the index stays c.
                        table[(row * 3 + col) * 8 + (c ^ ((2 * g) & d))] = int16_t(h + v * rowLength);
                    }
            }
        }
    return solitary;
}

std::vector<uint8_t> FujiDemosaicGPU::greenRangeSources(int sgrow) const
{
    int const W = width_;
    int const H = height_;
    // Greens and the two-pixel margin keep 255, meaning no source.
    std::vector<uint8_t> sources(size_t(W) * size_t(H), 255);
    // The walk keeps a range while it moves from a pixel to the next
    // non-green one of its run: right along rows of the solitary green's
    // phase, down to the second row of a vertical pair, and back up.
    for (int row = 2; row < H - 2; ++row)
    {
        bool held = false;
        int fromRow = 0;
        int fromCol = 0;
        for (int col = 2; col < W - 2; ++col)
        {
            if (colour(row, col) == 1)
            {
                held = false;
                continue;
            }
            if (!held)
            {
                fromRow = row;
                fromCol = col;
                held = true;
            }
            // The code tells where the held range was taken: 0 at this pixel, 1 at its left
            // neighbour, 2 at the pixel above, and 255 for anything else.
            uint8_t code = 255;
            if (fromRow == row && fromCol == col)
                code = 0;
            else if (fromRow == row && fromCol == col - 1)
                code = 1;
            else if (fromRow == row - 1 && fromCol == col)
                code = 2;
            sources[size_t(row) * size_t(W) + size_t(col)] = code;
            // With sgrow = 0, a pixel at row 4, column 5 gets code 0, the walk drops to row 5 in
            // the same column, which gets code 2, and then goes on at row 4, column 8. The
            // difference is never negative, as row starts at 2 and sgrow is at most 2.
            switch ((row - sgrow) % 3)
            {
            case 1:
                if (row < H - 3)
                {
                    ++row;
                    // Cancels the loop's own increment, so the next pixel visited is directly
                    // below.
                    --col;
                }
                break;
            case 2:
                held = false;
                col += 2;
                // Goes back up only if the line has another column to visit. Otherwise row stays
                // on the lower row of the pair, and the outer loop moves past both instead of
                // walking the lower one again.
                if (col < W - 3 && row > 2)
                    --row;
                break;
            default:
                break;
            }
        }
    }
    return sources;
}

imgDesc FujiDemosaicGPU::workDesc() const
{
    imgDesc desc = imgDesc::fillDesc(0, 0, width_, height_, gpUShort, gpRGBA_interleaved, 4, 65535);
    // The stride counts samples and leaves no padding, which lets host_ mirror the image in a
    // single block transfer.
    desc.rowStride = 4 * width_;
    desc.bufferSize = int(uint64_t(width_) * uint64_t(height_) * 8);
    return desc;
}

bool FujiDemosaicGPU::interpolate(std::shared_ptr<GPDevice> const& device, AbortTester& abort, int mode)
{
    if (!device || !AlgorithmSwitchboard::instance().isEnabled(kXTransAlgorithm, device) || mode != 1 || n_ != 6 ||
        !work_)
        return false;
    abort.ThrowIfAbortRequested();
    DemosaicScaleForDevice const scale = DemosaicScaleForDevice::forDevice(device);
    if (!scale.isValid())
        return false;
    abort.ThrowIfAbortRequested();

    int16_t workHex[72];
    int16_t tileHex[72];
    int sgrow = 0;
    int sgcol = 0;
    // The offsets depend on row length, so one table is made for the work image and one for the
    // tile buffers. Both calls find the same solitary green.
    if (!hexTables(width_, workHex, sgrow, sgcol) || !hexTables(kTile, tileHex, sgrow, sgcol))
        return false;

    // Taken by reference: the steps are not handed the record in run, so the changes made to it
    // between runs below are how they learn of each tile.
    FujiDemosaic_Struct& record = FujiTransferBase::record();
    record = FujiDemosaic_Struct{};
    fillPatternBits(record);
    record.height = height_;
    record.width = width_;
    record.sgrow = uint16_t(sgrow);
    record.sgcol = uint16_t(sgcol);
    record.border = 6;
    GPBufferPtr workHexBuffer = device->createBuffer(1, sizeof workHex, 3, nullptr);
    GPBufferPtr tileHexBuffer = device->createBuffer(1, sizeof tileHex, 3, nullptr);
    if (!workHexBuffer || !tileHexBuffer || !device->writeBuffer(workHexBuffer, workHex, sizeof workHex, 0) ||
        !device->writeBuffer(tileHexBuffer, tileHex, sizeof tileHex, 0))
        return false;

    std::vector<uint8_t> const sources = greenRangeSources(sgrow);
    GPBufferPtr sourceBuffer = device->createBuffer(1, sources.size(), 3, nullptr);
    if (!sourceBuffer || !device->writeBuffer(sourceBuffer, sources.data(), sources.size(), 0))
        return false;
    FujiLoad_Green1And3 green;
    // Covers the whole image and must finish before work_ is copied into result further down, so
    // that the copy contains its output.
    if (!run(green, {arg(workHexBuffer), arg(sourceBuffer), arg(work_)}, device, unsigned(width_), unsigned(height_)))
        return false;

    std::vector<float> const curve = xtransLabCurve();
    GPBufferPtr curveBuffer = device->createBuffer(1, curve.size() * sizeof(float), 3, nullptr);
    if (!curveBuffer || !device->writeBuffer(curveBuffer, curve.data(), curve.size() * sizeof(float), 0))
        return false;
    // These four buffers have fixed sizes that do not depend on the image, so one set is created
    // here and reused for each tile in turn.
    GPBufferPtr rgb = device->createBuffer(1, kRgbBytes, 4, nullptr);
    lab_ = device->createBuffer(1, kLabBytes, 4, nullptr);
    derivatives_ = device->createBuffer(1, kDerivativeBytes, 4, nullptr);
    homogeneity_ = device->createBuffer(1, kHomogeneityBytes, 4, nullptr);
    if (!rgb || !lab_ || !derivatives_ || !homogeneity_)
        return false;

    // The tiles read the work image as it was before any of them ran and
    // write into a copy of it, so that no tile reads what an earlier one
    // wrote where they overlap, as on the processor.
    GPImagePtr result = device->createImage(1, workDesc());
    uint64_t const bytes = uint64_t(host_.size()) * sizeof(uint16_t);
    // The copy passes through host_. Pixels that no tile writes, such as the outer border, keep
    // the work image's values in result.
    if (!result || !result->buffer() || !device->readBuffer(work_->buffer(), host_.data(), bytes) ||
        !device->writeBuffer(result->buffer(), host_.data(), bytes, 0))
        return false;

    FujiTileSteps tile;
    std::vector<int> const tops = xtransTileStarts(height_, kTile);
    std::vector<int> const lefts = xtransTileStarts(width_, kTile);
    for (int top : tops)
    {
        abort.ThrowIfAbortRequested();
        for (int left : lefts)
        {
            // Tiles end at least three pixels before the image's lower and right edges.
            int const mrow = std::min(top + kTile, height_ - 3);
            int const mcol = std::min(left + kTile, width_ - 3);
            record.mrow = mrow;
            record.mcol = mcol;
            record.top = top;
            record.left = left;
            unsigned long const tw = unsigned(mcol - left);
            unsigned long const th = unsigned(mrow - top);
            // The first row of the solitary green's phase at or after top + 2. For top = 3 and
            // sgrow = 1 that is 6 / 3 * 3 + 1 = 7.
            int const singleRow = (top - sgrow + 4) / 3 * 3 + sgrow;
            int const singleCol = (left - sgcol + 4) / 3 * 3 + sgcol;
            // Counts every third row from singleRow that lies before mrow - 2. With mrow = 20 and
            // singleRow = 7 it gives 13 / 3 = 4, for rows 7, 10, 13 and 16. The maximum turns a
            // negative count into an empty range.
            unsigned long const singleRows = unsigned(std::max(0, (mrow - 2 - singleRow + 2) / 3));
            unsigned long const singleCols = unsigned(std::max(0, (mcol - 2 - singleCol + 2) / 3));
            if (!run(tile.load, {arg(work_), arg(rgb)}, device, tw, th) ||
                !run(tile.greens, {arg(work_), arg(workHexBuffer), arg(rgb)}, device, tw, th) ||
                !run(tile.single, {arg(work_), arg(rgb)}, device, singleCols, singleRows) ||
                !run(tile.redBlue, {arg(work_), arg(rgb)}, device, tw - 2, th - 2) ||
                !run(tile.blocks, {arg(work_), arg(tileHexBuffer), arg(rgb)}, device, tw - 4, th - 4))
                return false;
            // From here on the limits are relative to the tile. The steps above needed them in
            // image coordinates, so this cannot move up.
            record.mrow = mrow - top;
            record.mcol = mcol - left;
            if (!run(tile.lab, {arg(rgb), arg(curveBuffer), arg(lab_)}, device, kTile, kTile) ||
                !run(tile.drv, {arg(lab_), arg(derivatives_)}, device, kTile, kTile) ||
                !run(tile.homo, {arg(derivatives_), arg(homogeneity_)}, device, kTile, kTile))
                return false;
            // Near the lower edge the averaging step gets a limit past the tile's own rows: with
            // 50 rows left and a tile size above 50, mrow goes from 47 to 52. The same is done for
            // columns.
            if (height_ - top < kTile + 4)
                record.mrow = height_ - top + 2;
            if (width_ - left < kTile + 4)
                record.mcol = width_ - left + 2;
            if (!run(tile.average, {arg(homogeneity_), arg(rgb), arg(result)}, device, kTile, kTile))
                return false;
        }
    }

    FujiLoad_InverseACR back;
    // Runs once over the whole result after the last tile, since overlapping tiles would otherwise
    // have samples mapped back to the raw scale more than once.
    if (!run(back, {arg(scale.inverse), arg(result)}, device, unsigned(width_), unsigned(height_)))
        return false;
    return device->readBuffer(result->buffer(), host_.data(), bytes);
}

bool FujiDemosaicGPU::copyResult(BFImageBufferPtr const& output) const
{
    // The output must lie inside the area taken in, or the source index below would leave host_.
    if (!output || host_.empty() || !output->area.EnclosedBy(area_) || output->bytesPerSample != 2 ||
        output->IsPlanar() || output->organization.totalChannels < 3)
        return false;
    IntRect const out = output->area;
    for (int y = out.top; y < out.bottom; ++y)
    {
        auto* row = static_cast<unsigned char*>(output->data) + int64_t(y - out.top) * output->rowStride;
        // Skips the margin added at intake. If area_ starts at (94, 94) and the output at (100,
        // 100), reading begins at sample (6 * width_ + 6) * 4.
        uint16_t const* src = host_.data() + (size_t(y - area_.top) * size_t(width_) + size_t(out.left - area_.left)) * 4;
        for (int x = out.left; x < out.right; ++x, src += 4)
        {
            // Both strides are in bytes here, hence the byte pointer. The fourth source sample is
            // dropped, and further output channels are left as they were.
            auto* dst = reinterpret_cast<uint16_t*>(row + int64_t(x - out.left) * output->pixelStride);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return true;
}
