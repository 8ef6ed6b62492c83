/*
 * Fetches the host's pixels tile by tile through shared memory: each request names the buffer and
 * the tile, the host fills the buffer, and the tile is copied out before the next request reuses
 * it. Requests are answered one at a time, with the abort test ahead of each. Image and mask
 * differ on failure: readImage() reports it, while readMask() falls back to a mask of full values
 * and reports success.
 */
#include "HostPixelReader.h"

#include "AbortTester.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "IPCMemoryBuffer.h"
#include "MessageText.h"
#include "PluginMessages.h"
#include "ProxyBase.h"

namespace {

WireRect toWire(IntRect const& r)
{
    return WireRect::fromLTRB(r.left, r.top, r.right, r.bottom);
}

// Full is 255 in 8-bit and 32768 in 16-bit samples; other sample sizes are left untouched. It
// works row by row over the mask's width, so padding at the end of a row is not written.
void fillFullValue(BFImageBuffer& mask)
{
    if (mask.data == nullptr || mask.area.IsEmpty())
        return;
    if (mask.bytesPerSample == 1) {
        for (int y = mask.area.top; y < mask.area.bottom; ++y)
            std::memset(TypedSample<uint8_t>(mask, mask.area.left, y, 0), 255, size_t(mask.Width()));
    } else if (mask.bytesPerSample == 2) {
        for (int y = mask.area.top; y < mask.area.bottom; ++y) {
            uint16_t* row = TypedSample<uint16_t>(mask, mask.area.left, y, 0);
            std::fill(row, row + mask.Width(), uint16_t(32768));
        }
    }
}

} // namespace

HostPixelReader::HostPixelReader(ProxyBase& proxy, std::string bufferSuffix, AbortTester* abort)
    : m_proxy(proxy), m_suffix(std::move(bufferSuffix)), m_abort(abort)
{
}

bool HostPixelReader::aborted() const
{
    // Without a tester the read cannot be aborted.
    return m_abort && m_abort->AbortRequested();
}

int HostPixelReader::largestBlockSide(std::vector<IntRect> const& blocks)
{
    // Starting from kTileSize keeps the buffer at least one full tile high, even when every block
    // is smaller.
    int largest = kTileSize;
    for (IntRect const& block : blocks)
        largest = std::max({largest, block.Width(), block.Height()});
    return largest;
}

int HostPixelReader::readImage(BFImageBuffer& destination, int rate)
{
    std::vector<IntRect> const tiles = destination.area.DivideIntoBlocks(kTileSize);
    if (tiles.empty())
        return ReadFailed;
    // The stride travels as a 32-bit number in the request, so a larger one cannot be sent.
    int64_t const rowBytes = destination.rowStride;
    if (rowBytes <= 0 || rowBytes > INT32_MAX)
        return ReadFailed;
    int const largest = largestBlockSide(tiles);
    // Tiles lie in the buffer with the destination's full row stride, not their own width, so the
    // size is rows times that stride: 512 rows of 4000 bytes take 2,048,000. One buffer serves all
    // tiles.
    IPCMemoryBuffer buffer("In", m_suffix, int64_t(largest) * rowBytes, true);
    PixelOrganization const& org = destination.organization;
    try {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (aborted())
                return ReadAborted;
            IntRect const& tile = tiles[i];
            // A view of the shared buffer placed at the tile's coordinates, so that CopyFrom can
            // use the same rectangle on both sides.
            BFImageBuffer wrapped(buffer.GetAddress(), uint64_t(buffer.GetSize()), tile, int(rowBytes),
                                  destination.bytesPerSample, org);
            msgReadScaledInputPixels request;
            request.tile = toWire(tile);
            request.inputRate = rate;
            request.convertTo8Bit = 0;
            // Marks the start of a new run of tiles for the host; exactly one request per call
            // carries it.
            request.firstTile = i == 0 ? 1 : 0;
            request.rowBytes = int32_t(rowBytes);
            request.bytesPerChannel = destination.bytesPerSample;
            request.totalChannels = org.totalChannels;
            request.layoutCode = uint8_t(org.colorModel);
            request.colorChannels = uint8_t(org.colorChannels);
            request.hasAlpha = org.hasAlpha ? 1 : 0;
            MessageText::writeName(request.bufferName, buffer.currentName());
            auto answer = m_proxy.callRemoteFunction<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(
                request, kRequestWaitMs, true);
            // The user's cancel is told apart from other non-zero answers, so the caller can tell
            // it from a failure. Tiles copied before either one stay in the destination.
            if (answer->value == kHostUserCancelled)
                return ReadCancelled;
            if (answer->value != 0)
                return ReadFailed;
            destination.CopyFrom(tile, wrapped);
            // 16-bit samples here run from 0 to 32768, not 65535, and the destination has to say
            // so.
            if (destination.bytesPerSample == 2)
                destination.maxValue = 32768;
        }
    } catch (std::runtime_error const&) {
        return ReadFailed;
    }
    return ReadDone;
}

// False means aborted and nothing else. When the bounds and the mask do not overlap, the mask is
// left as it was and the result is true.
bool HostPixelReader::readMask(BFImageBuffer& mask, IntRect const& bounds)
{
    // Tiles outside the mask would not fit its rows in the shared buffer.
    IntRect const area = bounds.Intersection(mask.area);
    std::vector<IntRect> const tiles = area.IsEmpty() ? std::vector<IntRect>() : area.DivideIntoBlocks(kTileSize);
    if (tiles.empty())
        return true;
    int64_t const rowBytes = mask.rowStride;
    if (rowBytes <= 0 || rowBytes > INT32_MAX)
        return true;
    int const largest = largestBlockSide(tiles);
    IPCMemoryBuffer buffer("MaskBuffer", m_suffix, int64_t(largest) * rowBytes, true);
    try {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (aborted())
                return false;
            IntRect const& tile = tiles[i];
            BFImageBuffer wrapped(buffer.GetAddress(), uint64_t(buffer.GetSize()), tile, int(rowBytes),
                                  mask.bytesPerSample, mask.organization);
            msgReadScaledMaskPixels request;
            request.tile = toWire(tile);
            request.firstTile = i == 0 ? 1 : 0;
            request.rowBytes = int32_t(rowBytes);
            request.bytesPerChannel = mask.bytesPerSample;
            request.totalChannels = 1;
            MessageText::writeName(request.bufferName, buffer.currentName());
            auto answer = m_proxy.callRemoteFunction<msgReadScaledMaskPixels, msgReadScaledMaskPixelsResponse>(
                request, kRequestWaitMs, true);
            if (answer->maskPixelsWritten == 0) {
                // One answer without mask pixels settles the whole mask: tiles already copied are
                // overwritten with the full value too, and no more are requested.
                fillFullValue(mask);
                return true;
            }
            mask.CopyFrom(tile, wrapped);
        }
    } catch (std::runtime_error const&) {
        // A failed exchange also ends in a full mask, so no mixture of fetched and unfetched tiles
        // is left behind.
        fillFullValue(mask);
    }
    return true;
}
