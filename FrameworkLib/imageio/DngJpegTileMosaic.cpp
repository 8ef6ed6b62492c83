#include "DngJpegTileMosaic.h"

#include "DngMosaicStorage.h"
#include "DngTiffDirectory.h"
#include "LosslessJpegDecoder.h"
#include "RawLinearizePlane.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kJpeg = 7;

// Past this many samples a tile is taken for damage: writers tile mosaics in
// a few hundred pixels a side, and an edge tile is decoded whole into
// scratch of its size.
constexpr int64_t kMaxTileSamples = int64_t(1) << 24;

struct Tile
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int left = 0;
    int top = 0;
};

// The tiles in the order LibRaw reads them (row by row), each checked to lie
// whole within the data; false for any other layout. LibRaw reads the
// offsets as 32-bit values from the tag's array, and takes one offset or
// four as other layouts: those stay with it.
bool tilesOf(const DngTiffDirectory& directory, int width, int height, int tileWidth, int tileLength,
             std::vector<Tile>& tiles)
{
    const DngTiffDirectory::Entry* offsets = directory.find(DngMosaicStorage::TileOffsets);
    std::vector<double> starts, counts;
    if (!offsets || offsets->type != DngTiffDirectory::Long
        || !directory.numbers(DngMosaicStorage::TileOffsets, starts)
        || !directory.numbers(DngMosaicStorage::TileByteCounts, counts) || starts.size() != counts.size())
        return false;
    const int64_t across = (int64_t(width) + tileWidth - 1) / tileWidth;
    const int64_t down = (int64_t(height) + tileLength - 1) / tileLength;
    if (int64_t(starts.size()) != across * down || starts.size() == 1 || starts.size() == 4)
        return false;
    const double size = double(directory.dataSize());
    tiles.clear();
    for (size_t i = 0; i < starts.size(); ++i) {
        if (!(starts[i] >= 0 && counts[i] >= 0 && starts[i] + counts[i] <= size))
            return false;
        Tile tile;
        tile.bytes = directory.data() + size_t(starts[i]);
        tile.size = size_t(counts[i]);
        tile.left = int(int64_t(i) % across) * tileWidth;
        tile.top = int(int64_t(i) / across) * tileLength;
        tiles.push_back(tile);
    }
    return true;
}

} // namespace

BFImageBufferPtr DngJpegTileMosaic::read(const DngTiffDirectory& directory, int width, int height, int threadCount,
                                         const RawLinearizePlane* linearizer)
{
    if (linearizer && !linearizer->coversWholeMosaic(width, height))
        throw std::invalid_argument("DngJpegTileMosaic: the linearisation is not one of the whole mosaic");
    if (!DngMosaicStorage::describesMosaic(directory, width, height, kJpeg)
        || directory.wholeNumber(DngMosaicStorage::BitsPerSample, 1, 16, 0) == 0)
        return nullptr;
    const int tileWidth = directory.wholeNumber(DngMosaicStorage::TileWidth, 1, 65535, 0);
    const int tileLength = directory.wholeNumber(DngMosaicStorage::TileLength, 1, 65535, 0);
    // A tile larger than the mosaic only makes the edge scratch larger: its
    // size is what a damaged header claims, not what the data holds.
    if (tileWidth == 0 || tileLength == 0 || tileWidth > width || tileLength > height
        || int64_t(tileWidth) * tileLength > kMaxTileSamples)
        return nullptr;
    std::vector<Tile> tiles;
    if (!tilesOf(directory, width, height, tileWidth, tileLength, tiles))
        return nullptr;

    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2);
    auto* const base = static_cast<uint8_t*>(buffer->data);
    const int64_t stride = buffer->rowStride;
    std::atomic<bool> failed{false};
    DngMosaicStorage::readPieces(tiles.size(), threadCount, [&](size_t t) {
        if (failed)
            return;
        LosslessJpegDecoder decoder;
        const Tile& tile = tiles[t];
        // One stream of the tile's size, its samples poured row by row.
        if (!decoder.open(tile.bytes, tile.size) || decoder.width() * decoder.components() != tileWidth
            || decoder.height() != tileLength) {
            failed = true;
            return;
        }
        const int right = std::min(width, tile.left + tileWidth);
        const int bottom = std::min(height, tile.top + tileLength);
        auto* const corner = reinterpret_cast<uint16_t*>(base + tile.top * stride) + tile.left;
        if (right - tile.left == tileWidth && bottom - tile.top == tileLength) {
            if (!decoder.decode(corner, stride / 2)) {
                failed = true;
                return;
            }
        } else {
            // Tiles past the mosaic's right or bottom edge are decoded whole
            // here; LibRaw drops their outer part too.
            std::vector<uint16_t> edge(size_t(tileWidth) * size_t(tileLength));
            if (!decoder.decode(edge.data(), tileWidth)) {
                failed = true;
                return;
            }
            for (int y = 0; y < bottom - tile.top; ++y)
                std::memcpy(corner + y * (stride / 2), edge.data() + size_t(y) * size_t(tileWidth),
                            size_t(right - tile.left) * 2);
        }
        if (linearizer) {
            // Each sample is read before it is written, at the same place.
            BFImageBuffer area(*buffer, IntRect(tile.left, tile.top, right, bottom));
            linearizer->Process(area, area);
        }
    });
    return failed ? nullptr : buffer;
}
