/*
 * Supplies JPEG tests with pattern images, encoded files, marker data and a reference decode.
 * makeImage8, makeImage16 and encode draw on one gradient, so decoded pixels can be compared with
 * a freshly made image through meanDifference. iccChunk builds markers for encode to write, and
 * markerPayloads reads them back from the bytes. libjpegSamples decodes with libjpeg directly and
 * turns its errors into an empty result.
 */
#include "JpegTestFiles.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cmath>

#include <jpeglib.h>
#include <lcms2.h>

namespace JpegTestFiles
{

namespace {

// Channel 0 rises from left to right, channel 1 from top to bottom, and channel 2 is their mean.
// Values run from 20 to 220: at x = 2 of width 5, channel 0 is 20 + 200 * 0.5 = 120. The max()
// avoids dividing by zero for a side of one pixel.
unsigned char patternValue(int x, int y, int c, int width, int height)
{
    const double fx = double(x) / std::max(1, width - 1);
    const double fy = double(y) / std::max(1, height - 1);
    const double v = c == 0 ? fx : c == 1 ? fy : 0.5 * (fx + fy);
    return static_cast<unsigned char>(std::lround(20 + 200 * v));
}

} // namespace

BFImageBufferPtr makeImage8(int width, int height, bool grey)
{
    PixelOrganization org(grey ? ColorModelGray : ColorModelRGB, grey ? 1 : 3, false);
    org.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 1);
    // A grey image takes channel 2, so its single channel varies in both directions.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < org.colorChannels; ++c)
                *TypedSample<unsigned char>(*image, x, y, c) = patternValue(x, y, grey ? 2 : c, width, height);
    return image;
}

BFImageBufferPtr makeImage16(int width, int height, int maxValue)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 2);
    image->maxValue = maxValue;
    // Scales the 8-bit pattern to maxValue: with 4095, a pattern value of 120 becomes 1927.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned short>(*image, x, y, c) = static_cast<unsigned short>(
                    std::lround(patternValue(x, y, c, width, height) / 255.0 * maxValue));
    return image;
}

double meanDifference(const BFImageBuffer& a, const BFImageBuffer& b)
{
    // Images that differ in size or channels, or are not 8-bit, give a huge value, so a test for a
    // small difference fails.
    if (a.Width() != b.Width() || a.Height() != b.Height() ||
        a.organization.colorChannels != b.organization.colorChannels || a.bytesPerSample != 1 ||
        b.bytesPerSample != 1)
        return 1e9;
    double sum = 0;
    const int channels = a.organization.colorChannels;
    // Coordinates count from each image's own area, so two areas with different origins still
    // compare pixel by pixel.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < channels; ++c)
                sum += std::abs(int(*TypedSample<unsigned char>(a, a.area.left + x, a.area.top + y, c)) -
                                int(*TypedSample<unsigned char>(b, b.area.left + x, b.area.top + y, c)));
    return sum / (double(a.Width()) * a.Height() * channels);
}

QByteArray encode(const EncodeOptions& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0, libjpeg allocates the output itself; the caller has to free
    // it.
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(options.width);
    cinfo.image_height = JDIMENSION(options.height);
    cinfo.input_components = options.components;
    cinfo.in_color_space = options.components == 1 ? JCS_GRAYSCALE : options.components == 4 ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality, progression and
    // arithmetic coding come after, or they would be reset.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg takes extra markers only between the start of compression and the first scanline.
    for (const Marker& m : options.markers)
        jpeg_write_marker(&cinfo, m.code, reinterpret_cast<const JOCTET*>(m.data.constData()),
                          unsigned(m.data.size()));
    std::vector<unsigned char> row(size_t(options.width) * size_t(options.components));
    for (int y = 0; y < options.height; ++y) {
        // With four components, c % 3 makes the last one repeat channel 0.
        for (int x = 0; x < options.width; ++x)
            for (int c = 0; c < options.components; ++c)
                row[size_t(x) * size_t(options.components) + size_t(c)] =
                    patternValue(x, y, c % 3, options.width, options.height);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

Marker iccChunk(int number, int count, const QByteArray& part)
{
    // Length 12 takes in the zero byte that ends the string, which is part of the ICC signature.
    QByteArray payload("ICC_PROFILE", 12);
    payload.append(char(number));
    payload.append(char(count));
    payload.append(part);
    return {JPEG_APP0 + 2, payload};
}

QList<QByteArray> markerPayloads(const QByteArray& jpeg, int code)
{
    QList<QByteArray> payloads;
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const int size = jpeg.size();
    int pos = 2;  // after SOI
    while (pos + 4 <= size && p[pos] == 0xFF) {
        const int marker = p[pos + 1];
        // Scan data follows this marker without a length of its own, so the walk from segment to
        // segment stops here.
        if (marker == 0xDA)
            break;
        // The big-endian length includes its own two bytes: 00 10 means 16, so the payload has 14
        // bytes and the next marker starts 18 further on.
        const int length = (p[pos + 2] << 8) | p[pos + 3];
        if (marker == code)
            payloads.append(jpeg.mid(pos + 4, length - 2));
        pos += 2 + length;
    }
    return payloads;
}

std::vector<unsigned char> largeRgbProfile(size_t atLeast)
{
    // Three different curves, so that the profile cannot share one tag.
    const cmsUInt32Number entries = cmsUInt32Number(atLeast / 6 + 1000);
    // Each entry costs 2 bytes in each of three curves, 6 in total: atLeast 60000 gives 11000
    // entries and 66000 bytes of curve data.
    std::vector<cmsUInt16Number> values(entries);
    cmsToneCurve* curves[3] = {};
    for (int c = 0; c < 3; ++c) {
        for (cmsUInt32Number i = 0; i < entries; ++i)
            values[i] = cmsUInt16Number(std::lround(65535.0 * std::pow(double(i) / (entries - 1), 2.0 + 0.1 * c)));
        curves[c] = cmsBuildTabulatedToneCurve16(nullptr, entries, values.data());
    }
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // Called with no buffer, this only reports the size needed; the second call writes the
    // profile.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    for (cmsToneCurve* curve : curves)
        cmsFreeToneCurve(curve);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, just like a file that cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {

// Reached from the libjpeg callbacks through client_data, so it must outlive the decode.
struct DecodeFailure {
    std::jmp_buf jump;
    bool warningsFail = false;
};

// libjpeg expects error_exit not to return, hence the jump back to libjpegSamples.
[[noreturn]] void failDecode(j_common_ptr cinfo)
{
    std::longjmp(static_cast<DecodeFailure*>(cinfo->client_data)->jump, 1);
}

} // namespace

std::vector<unsigned char> libjpegSamples(const unsigned char* data, size_t size, int dctMethod, bool warningsFail)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    DecodeFailure failure;
    failure.warningsFail = warningsFail;
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = failDecode;
    errors.emit_message = [](j_common_ptr c, int level) {
        // Negative levels are warnings about corrupt data, others are trace messages. Without
        // warningsFail both are dropped and decoding goes on.
        if (level < 0 && static_cast<DecodeFailure*>(c->client_data)->warningsFail)
            failDecode(c);
    };
    cinfo.client_data = &failure;
    jpeg_create_decompress(&cinfo);
    // Declared before setjmp, so the jump does not skip its destructor.
    std::vector<unsigned char> samples;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets default decoding parameters, so the method is chosen after it and
    // before decompression starts.
    cinfo.dct_method = J_DCT_METHOD(dctMethod);
    jpeg_start_decompress(&cinfo);
    // The output size is known only once decompression has started; rows are packed without
    // padding.
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    samples.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = samples.data() + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return samples;
}

} // namespace JpegTestFiles
