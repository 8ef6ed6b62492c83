#pragma once

#include <string>

#include "BFImageBuffer.h"

class AbortTester;
class ProxyBase;

// Reads the host layer and the host mask from the plug-in, tile by tile, through
// a shared buffer that the plug-in fills for each request.
class HostPixelReader
{
public:
    // Tiles are squares of this side (the last row and column may be larger).
    static constexpr int kTileSize = 500;
    // Per-wait time-out of a tile request; the wait goes on while the plug-in
    // still runs, so this only bounds how late a lost plug-in is noticed.
    static constexpr int kRequestWaitMs = 1000;
    // The host's code for "the user cancelled".
    static constexpr int kHostUserCancelled = -128;

    enum ReadResult
    {
        ReadDone = 0,
        ReadCancelled = 1,
        // The run was aborted before the last tile; nothing failed.
        ReadAborted = 2,
        ReadFailed = -1
    };

    // bufferSuffix: the channel name, which makes the buffer names ours.
    // Once abort (when given) reports an abort, no further tile is asked
    // for: a host whose user cancelled may stop answering, and a request
    // left open would be waited for without end.
    HostPixelReader(ProxyBase& proxy, std::string bufferSuffix, AbortTester* abort = nullptr);

    // Fills destination (its area in host coordinates) from the host layer at
    // the given sampling rate. An abort ends the read with ReadAborted,
    // channel failures with ReadFailed;
    // a shared buffer that cannot be made throws InterProcessException.
    int readImage(BFImageBuffer& destination, int rate);

    // Fills mask (one channel) within bounds from the host mask. When the host
    // has no mask, or the exchange fails, the whole mask is set to full value;
    // an abort leaves the rest of the mask as it is and answers false.
    bool readMask(BFImageBuffer& mask, IntRect const& bounds);

    // Largest of kTileSize and every block's sides.
    static int largestBlockSide(std::vector<IntRect> const& blocks);

private:
    bool aborted() const;

    ProxyBase& m_proxy;
    std::string m_suffix;
    AbortTester* m_abort = nullptr;
};
