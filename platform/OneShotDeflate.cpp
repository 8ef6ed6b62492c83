#include "OneShotDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

bool OneShotDeflate::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(kLevel), libdeflate_free_compressor);
    if (!compressor || (size > 0 && !data))
        return false;
    // Coded into memory left uncleared: the bound is several times what a
    // picture codes to, and only the pages the coder writes are ever touched.
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), size);
    const std::unique_ptr<uint8_t[]> coded(new (std::nothrow) uint8_t[bound]);
    if (!coded)
        return false;
    const size_t written = libdeflate_zlib_compress(compressor.get(), data, size, coded.get(), bound);
    if (written == 0)
        return false;
    output.insert(output.end(), coded.get(), coded.get() + written);
    return true;
}
