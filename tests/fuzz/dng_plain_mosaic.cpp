// The plain mosaic copy over DNG bytes: the raw directory's strips at the
// size the directory gives, and at sizes a raw decoder might report.
#include "DngPlainMosaic.h"
#include "DngTagReader.h"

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
    for (int threads : {1, 3})
        DngPlainMosaic::read(raw, width, height, threads);
    DngPlainMosaic::read(raw, width, height + 1, 2);
    return 0;
}
