// The readers of a stored mosaic over DNG bytes (the plain copy of strips,
// the decoding of lossless JPEG tiles): the raw directory's mosaic at the
// size the directory gives, and at sizes a raw decoder might report; and the
// reads that linearise as they go, with the linearisation the directory's
// own tags give over the whole mosaic.
#include "DngHost.h"
#include "DngJpegTileMosaic.h"
#include "DngLinearizationInfo.h"
#include "DngPlainMosaic.h"
#include "DngTagReader.h"
#include "RawLinearizePlane.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DngTagReader reader;
    if (!reader.readBytes(std::vector<uint8_t>(data, data + size)))
        return 0;
    const DngTiffDirectory& raw = reader.rawDirectory();
    const int width = raw.wholeNumber(256, 1, 1 << 16, 0);
    const int height = raw.wholeNumber(257, 1, 1 << 16, 0);
    if (width == 0 || height == 0 || int64_t(width) * height > (int64_t(1) << 24))
        return 0;
    for (int threads : {1, 3}) {
        DngPlainMosaic::read(raw, width, height, threads);
        DngJpegTileMosaic::read(raw, width, height, threads);
    }
    DngPlainMosaic::read(raw, width, height + 1, 2);
    DngJpegTileMosaic::read(raw, width + 1, height, 2);

    DngLinearizationInfo info;
    try {
        info = DngLinearizationInfo::fromDirectory(raw);
    } catch (...) {
        return 0;
    }
    info.linearizationTable.clear();
    info.activeArea = DngRect(0, 0, height, width);
    DngHost host;
    RawLinearizePlane plane(&host, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
    try {
        plane.Initialize(0);
    } catch (...) {
        return 0;
    }
    DngPlainMosaic::read(raw, width, height, 3, &plane);
    DngJpegTileMosaic::read(raw, width, height, 3, &plane);
    return 0;
}
