#pragma once

#include "JpegErrorManager.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// A compress object writing into memory, with its error manager; destroyed
// and the compressed data freed on every path.
struct JpegMemoryCompressor {
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    bool created = false;

    JpegMemoryCompressor() { errors.attach(reinterpret_cast<j_common_ptr>(&cinfo)); }
    ~JpegMemoryCompressor()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(data);
    }
    JpegMemoryCompressor(const JpegMemoryCompressor&) = delete;
    JpegMemoryCompressor& operator=(const JpegMemoryCompressor&) = delete;

    void create()
    {
        jpeg_create_compress(&cinfo);
        created = true;
        jpeg_mem_dest(&cinfo, &data, &size);
    }
};
