// The lossless JPEG decoder of DNG tiles on any stream: the header, then the
// samples into rows of the stream's own size, for streams whose samples fit
// a few megabytes.
#include "LosslessJpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LosslessJpegDecoder decoder;
    if (!decoder.open(data, size))
        return 0;
    const size_t rowLength = size_t(decoder.width()) * size_t(decoder.components());
    if (rowLength * size_t(decoder.height()) > (size_t(1) << 22))
        return 0;
    std::vector<uint16_t> samples(rowLength * size_t(decoder.height()));
    decoder.decode(samples.data(), ptrdiff_t(rowLength));
    return 0;
}
