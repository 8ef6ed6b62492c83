// The chunked decode of JPEGs without restart markers over any bytes (grey,
// 4:4:4, 4:2:2 and 4:2:0 colour), cut into chunks of a few bytes so that
// short inputs reach the chunks' meeting and the pixel decode; whatever it
// decodes, libjpeg decodes alike.
#include "JpegSpeculativeDecoder.h"

#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace {

// More pixels are not worth a fuzzing round.
constexpr int64_t kMaxPixels = 1 << 20;

struct Failure {
    std::jmp_buf jump;
    bool warned = false;
};

// libjpeg's float decode; empty when it fails or warns about the data, or
// when it reads three components as other than YCbCr (the reader then
// leaves the chunks alone).
std::vector<unsigned char> libjpegDecode(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    Failure failure;
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr c) { std::longjmp(static_cast<Failure*>(c->client_data)->jump, 1); };
    errors.emit_message = [](j_common_ptr c, int level) {
        if (level < 0)
            static_cast<Failure*>(c->client_data)->warned = true;
    };
    cinfo.client_data = &failure;
    jpeg_create_decompress(&cinfo);
    std::vector<unsigned char> samples;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.num_components == 3 && cinfo.jpeg_color_space != JCS_YCbCr) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    samples.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = samples.data() + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return failure.warned ? std::vector<unsigned char>() : samples;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegSpeculativeDecoder decoder(data, size);
    if (!decoder.isUsable() || int64_t(decoder.width()) * decoder.height() > kMaxPixels)
        return 0;
    decoder.setMinimumChunkBytes(16);
    const int64_t stride = int64_t(decoder.width()) * decoder.components();
    std::vector<unsigned char> samples(size_t(stride) * size_t(decoder.height()));
    std::vector<unsigned char> reference;
    // Two long chunks fall into step more often than four short ones.
    for (const int threads : {2, 4}) {
        if (!decoder.decode(samples.data(), stride, threads))
            continue;
        if (reference.empty())
            reference = libjpegDecode(data, size);
        if (reference.empty())
            return 0;
        if (reference.size() != samples.size()) {
            std::fprintf(stderr, "the chunks decoded another size than libjpeg\n");
            std::abort();
        }
        // Both are float transforms: only their rounding differs, by a level
        // in a plane; upsampled chroma stays within its level; colour adds up
        // to 1.772 times the chroma's on the luma's.
        for (size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(int(samples[i]) - int(reference[i])) > 3) {
                std::fprintf(stderr, "the chunks decoded other pixels than libjpeg at %zu\n", i);
                std::abort();
            }
        }
    }
    return 0;
}
