#include "OneShotDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace {

// What a thread codes with, kept for its next call (a few megabytes): a
// TIFF's strips come one after another on the same helper threads, and a
// fresh coder and output block for each would be mapped, cleared and given
// back every time.
struct Workspace
{
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor{nullptr,
                                                                                       libdeflate_free_compressor};
    std::unique_ptr<uint8_t[]> coded;
    size_t size = 0;
};

} // namespace

bool OneShotDeflate::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    thread_local Workspace workspace;
    if (!workspace.compressor)
        workspace.compressor.reset(libdeflate_alloc_compressor(kLevel));
    libdeflate_compressor* const compressor = workspace.compressor.get();
    if (!compressor || (size > 0 && !data))
        return false;
    // Coded into memory left uncleared: the bound is several times what a
    // picture codes to, and only the pages the coder writes are ever touched.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    if (bound > workspace.size) {
        workspace.coded.reset();
        workspace.size = 0;
        workspace.coded.reset(new (std::nothrow) uint8_t[bound]);
        if (!workspace.coded)
            return false;
        workspace.size = bound;
    }
    const size_t written = libdeflate_zlib_compress(compressor, data, size, workspace.coded.get(), bound);
    if (written == 0)
        return false;
    output.insert(output.end(), workspace.coded.get(), workspace.coded.get() + written);
    return true;
}
