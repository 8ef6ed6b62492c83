#include "OneShotDeflate.h"

#include <libdeflate.h>

#include <memory>

bool OneShotDeflate::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(kLevel), libdeflate_free_compressor);
    if (!compressor || (size > 0 && !data))
        return false;
    const size_t start = output.size();
    output.resize(start + libdeflate_zlib_compress_bound(compressor.get(), size));
    const size_t written =
        libdeflate_zlib_compress(compressor.get(), data, size, output.data() + start, output.size() - start);
    output.resize(start + written);
    return written > 0;
}
