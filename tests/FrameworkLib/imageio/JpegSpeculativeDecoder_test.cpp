// The chunked decode of JPEGs without restart markers, on files written by
// ImageMagick, against libjpeg's own float decode of the same bytes: the
// layouts it takes, those it leaves to libjpeg, and damaged streams.
#include <gtest/gtest.h>

#include "BFImageBuffer.h"
#include "ExternalTools.h"
#include "JpegImageIO2.h"
#include "JpegSpeculativeDecoder.h"
#include "JpegTestFiles.h"
#include "ReadImageOptions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Failure {
    std::jmp_buf jump;
};

// libjpeg's float decode as the reader's one-pass path runs it; empty when
// libjpeg gives up. Warnings (damaged data) still give pixels.
std::vector<unsigned char> libjpegDecode(const QByteArray& jpeg)
{
    return JpegTestFiles::libjpegSamples(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()),
                                         JDCT_FLOAT, false);
}

// RGB samples as a 4:4:4 JPEG from libjpeg, its settings changed by setup.
QByteArray libjpegEncode(const std::vector<unsigned char>& samples, int width, int height,
                         const std::function<void(jpeg_compress_struct&)>& setup)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * size_t(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray out(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return out;
}

// The same with a restart interval in MCUs.
QByteArray withRestartInterval(const std::vector<unsigned char>& samples, int width, int height, int interval)
{
    return libjpegEncode(samples, width, height,
                         [interval](jpeg_compress_struct& cinfo) { cinfo.restart_interval = unsigned(interval); });
}

// A JPEG that libjpeg writes from DCT coefficients as they are, one
// quantisation value for every coefficient: every block holds dc (with a
// random sign) and, when ac is not 0, ac at zig-zag
// position acAt. Optimised Huffman tables, so that any value is coded.
QByteArray fromCoefficients(int width, int height, int components, unsigned quant, int dc, int ac, int acAt)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    Failure failure;
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr c) { std::longjmp(static_cast<Failure*>(c->client_data)->jump, 1); };
    errors.emit_message = [](j_common_ptr, int) {};
    cinfo.client_data = &failure;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&cinfo);
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(data);
        return {};
    }
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = TRUE;
    for (int c = 0; c < components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    unsigned table[64];
    std::fill(std::begin(table), std::end(table), quant);
    jpeg_add_quant_table(&cinfo, 0, table, 100, FALSE);
    jpeg_add_quant_table(&cinfo, 1, table, 100, FALSE);
    const JDIMENSION across = JDIMENSION((width + 7) / 8);
    const JDIMENSION down = JDIMENSION((height + 7) / 8);
    jvirt_barray_ptr arrays[3] = {};
    for (int c = 0; c < components; ++c)
        arrays[c] = cinfo.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE, across,
                                                   down, 1);
    jpeg_write_coefficients(&cinfo, arrays);
    unsigned random = 7;
    for (int c = 0; c < components; ++c)
        for (JDIMENSION y = 0; y < down; ++y) {
            JBLOCKARRAY row =
                cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c], y, 1, TRUE);
            for (JDIMENSION x = 0; x < across; ++x) {
                std::fill(std::begin(row[0][x]), std::end(row[0][x]), JCOEF(0));
                // Signs without a period: a stream of one repeated block
                // gives a chunk nothing to fall into step with.
                random = random * 1103515245u + 12345u;
                const int sign = (random >> 16) & 1 ? 1 : -1;
                row[0][x][0] = JCOEF(sign * dc);
                if (ac != 0)
                    row[0][x][acAt] = JCOEF(sign * ac);
            }
        }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray out(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return out;
}

// A plasma picture written as JPEG by ImageMagick with the given options.
QByteArray magickJpeg(int width, int height, const QStringList& options)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.jpg");
    QStringList args{"-size", QStringLiteral("%1x%2").arg(width).arg(height), "-seed", "11", "plasma:fractal"};
    args << options << file;
    if (QProcess::execute("convert", args) != 0)
        return {};
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The largest sample difference, -1 for images of different sizes.
int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

std::vector<unsigned char> chunkedDecode(const QByteArray& jpeg, size_t chunkBytes, int threads, bool* decoded)
{
    JpegSpeculativeDecoder decoder(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()));
    decoder.setMinimumChunkBytes(chunkBytes);
    std::vector<unsigned char> samples(size_t(decoder.width()) * size_t(decoder.height()) *
                                       size_t(decoder.components()));
    *decoded = decoder.isUsable() &&
               decoder.decode(samples.data(), int64_t(decoder.width()) * decoder.components(), threads);
    return samples;
}

// RGB rows of a file as the program's reader decodes it (on the reader's
// own thread count where threads is 0); empty where the read failed.
std::vector<unsigned char> readerDecode(const QByteArray& jpeg, int threads, int* width = nullptr,
                                        int* height = nullptr)
{
    BFImageBufferPtr image;
    ReadImageOptions options;
    if (threads > 0)
        options.threadCount = threads;
    if (!JpegImageIO2::decodeJpegBytes(jpeg, image, options, false).Succeeded() || !image)
        return {};
    if (width)
        *width = image->Width();
    if (height)
        *height = image->Height();
    std::vector<unsigned char> read;
    for (int y = 0; y < image->Height(); ++y) {
        const auto* row = static_cast<const unsigned char*>(image->Values(0)) + int64_t(y) * image->rowStride;
        read.insert(read.end(), row, row + int64_t(image->Width()) * 3);
    }
    return read;
}

class JpegSpeculativeDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
};

TEST_F(JpegSpeculativeDecoderTest, ChunksDecodeToLibjpegsPixels)
{
    struct Case {
        const char* name;
        int width, height;
        QStringList options;
        size_t chunkBytes;
        int threads;
        // Both are float transforms: only their rounding differs, by a level
        // in a plane at most. Colour adds up to 1.772 times the chroma's
        // level on top of the luma's, so a colour sample may be 3 levels off.
        int largest = 2;
        double leastPsnr = 60.0;
    };
    const Case cases[] = {
        // Partial MCUs on the right and at the bottom.
        {"colour 4:4:4, quality 92", 517, 389, {"-sampling-factor", "1x1", "-quality", "92"}, 4096, 8},
        {"grey, quality 75", 640, 481, {"-colorspace", "Gray", "-quality", "75"}, 2048, 8},
        // Huffman tables fitted to the image, and the widest coefficients.
        {"optimised tables, quality 100", 400, 300,
         {"-sampling-factor", "1x1", "-quality", "100", "-define", "jpeg:optimize-coding=true"}, 8192, 4},
        // More chunks than threads; chunks of a few MCU rows.
        {"many small chunks", 640, 480, {"-sampling-factor", "1x1", "-quality", "85"}, 1024, 64},
        // A width of one MCU.
        {"one MCU wide", 8, 1200, {"-sampling-factor", "1x1", "-quality", "90"}, 512, 6},
        // Strong noise at a low quality: many samples a level off in both
        // luma and chroma.
        {"noisy colour, quality 30", 800, 600,
         {"-attenuate", "0.6", "+noise", "Gaussian", "-sampling-factor", "1x1", "-quality", "30"}, 2048, 8, 3, 54.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = magickJpeg(c.width, c.height, c.options);
        ASSERT_FALSE(jpeg.isEmpty());
        bool decoded = false;
        const std::vector<unsigned char> ours = chunkedDecode(jpeg, c.chunkBytes, c.threads, &decoded);
        ASSERT_TRUE(decoded);
        const std::vector<unsigned char> reference = libjpegDecode(jpeg);
        const int largest = largestDifference(ours, reference);
        EXPECT_GE(largest, 0);
        EXPECT_LE(largest, c.largest);
        EXPECT_GE(psnr(ours, reference), c.leastPsnr);
        // Other chunks on other threads: the very same samples.
        bool again = false;
        const std::vector<unsigned char> other = chunkedDecode(jpeg, c.chunkBytes / 2 + 77, c.threads / 2 + 1, &again);
        EXPECT_TRUE(again);
        EXPECT_EQ(other, ours);
    }
}

TEST_F(JpegSpeculativeDecoderTest, SubsampledChunksDecodeToLibjpegsUpsampledPixels)
{
    // libjpeg's default upsampling of the chroma weighs neighbouring chroma
    // samples 3:1 and repeats the edges; rows and columns past the image's
    // chroma are not its content, so odd sizes reach both edges.
    struct Case {
        const char* name;
        int width, height;
        const char* sampling;
        QStringList options;
        size_t chunkBytes;
        int threads;
    };
    const QStringList optimised{"-define", "jpeg:optimize-coding=true"};
    const Case cases[] = {
        {"4:2:0, 17 x 1009, quality 95", 17, 1009, "2x2", {"-quality", "95"}, 512, 4},
        {"4:2:2, 17 x 1009, quality 95", 17, 1009, "2x1", {"-quality", "95"}, 512, 4},
        {"4:2:0, 517 x 389, quality 50", 517, 389, "2x2", {"-quality", "50"}, 2048, 8},
        {"4:2:2, 517 x 389, quality 50", 517, 389, "2x1", {"-quality", "50"}, 2048, 8},
        {"4:2:0, optimised tables, quality 100", 400, 300, "2x2", QStringList{"-quality", "100"} + optimised, 4096, 6},
        {"4:2:2, optimised tables, quality 100", 400, 300, "2x1", QStringList{"-quality", "100"} + optimised, 4096, 6},
        // Chroma rows of two samples and fewer are repeated, not filtered.
        {"4:2:0, 3 wide", 3, 1500, "2x2", {"-quality", "95"}, 256, 4},
        {"4:2:2, 4 wide", 4, 1500, "2x1", {"-quality", "95"}, 256, 4},
        {"4:2:0, 5 wide", 5, 1500, "2x2", {"-quality", "95"}, 256, 4},
        {"4:2:0, 2 chroma rows", 1500, 3, "2x2", {"-quality", "95"}, 256, 4},
        {"4:2:0, 4001 x 2999, quality 95", 4001, 2999, "2x2", {"-quality", "95"}, 256 * 1024, 8},
        {"4:2:2, 4001 x 2999, optimised, quality 95", 4001, 2999, "2x1", QStringList{"-quality", "95"} + optimised,
         256 * 1024, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = magickJpeg(c.width, c.height, QStringList{"-sampling-factor", c.sampling} + c.options);
        ASSERT_FALSE(jpeg.isEmpty());
        bool decoded = false;
        const std::vector<unsigned char> ours = chunkedDecode(jpeg, c.chunkBytes, c.threads, &decoded);
        EXPECT_TRUE(decoded);
        if (!decoded)
            continue;
        const std::vector<unsigned char> reference = libjpegDecode(jpeg);
        const int largest = largestDifference(ours, reference);
        EXPECT_GE(largest, 0);
        // Upsampling averages, so it keeps the chroma within the level it
        // was off by before: the same bound as without subsampling. A
        // rounding of the upsampling unlike libjpeg's, a level off in half
        // the chroma, costs some 10 dB.
        EXPECT_LE(largest, 3);
        EXPECT_GE(psnr(ours, reference), 65.0);
        bool again = false;
        const std::vector<unsigned char> other = chunkedDecode(jpeg, c.chunkBytes / 2 + 7, c.threads / 2 + 1, &again);
        EXPECT_TRUE(again);
        EXPECT_EQ(other, ours);
    }

    // One or two MCUs: too short for chunks to fall into step, mostly; what
    // the chunks take matches libjpeg, and the reader gives libjpeg's pixels.
    struct Small {
        int width, height;
        const char* sampling;
    };
    for (const Small& c : {Small{1, 1, "2x2"}, Small{1, 1, "2x1"}, Small{17, 9, "2x2"}, Small{17, 9, "2x1"}}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3").arg(c.width).arg(c.height).arg(c.sampling).toStdString());
        const QByteArray jpeg = magickJpeg(c.width, c.height, {"-sampling-factor", c.sampling, "-quality", "95"});
        ASSERT_FALSE(jpeg.isEmpty());
        const std::vector<unsigned char> reference = libjpegDecode(jpeg);
        for (const int threads : {2, 4}) {
            bool decoded = false;
            const std::vector<unsigned char> ours = chunkedDecode(jpeg, 1, threads, &decoded);
            if (decoded) {
                EXPECT_LE(largestDifference(ours, reference), 3);
            }
        }
        int width = 0;
        int height = 0;
        const std::vector<unsigned char> read = readerDecode(jpeg, 0, &width, &height);
        ASSERT_FALSE(read.empty());
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        EXPECT_EQ(read, reference);
    }
}

TEST_F(JpegSpeculativeDecoderTest, LayoutsItDoesNotTakeAreLeftToLibjpeg)
{
    struct Case {
        const char* name;
        QStringList options;
    };
    const Case cases[] = {
        {"4:1:1", {"-sampling-factor", "4x1", "-quality", "90"}},
        {"4:4:0", {"-sampling-factor", "1x2", "-quality", "90"}},
        {"luma 2x2 over chroma 2x1", {"-sampling-factor", "2x2,2x1,2x1", "-quality", "90"}},
        {"Cr as finely sampled as the luma", {"-sampling-factor", "2x1,1x1,2x1", "-quality", "90"}},
        {"progressive", {"-sampling-factor", "1x1", "-interlace", "JPEG"}},
        {"CMYK", {"-colorspace", "CMYK"}},
    };
    const auto usable = [](const QByteArray& jpeg) {
        return JpegSpeculativeDecoder(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()))
            .isUsable();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = magickJpeg(320, 240, c.options);
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_FALSE(usable(jpeg));
    }

    // One Huffman table pair for all three components: no chunk could tell
    // an MCU's first block from the others.
    const QByteArray picture = magickJpeg(320, 240, {"-sampling-factor", "1x1", "-quality", "90"});
    const QByteArray shared = libjpegEncode(libjpegDecode(picture), 320, 240, [](jpeg_compress_struct& cinfo) {
        for (int c = 0; c < 3; ++c)
            cinfo.comp_info[c].dc_tbl_no = cinfo.comp_info[c].ac_tbl_no = 0;
    });
    ASSERT_FALSE(shared.isEmpty());
    EXPECT_FALSE(usable(shared));
}

TEST_F(JpegSpeculativeDecoderTest, RestartMarkersAndShortStreamsAreLeftToLibjpeg)
{
    const QByteArray jpeg = magickJpeg(640, 480, {"-sampling-factor", "1x1", "-quality", "90"});
    ASSERT_FALSE(jpeg.isEmpty());
    bool decoded = true;
    // One chunk's worth of data: libjpeg alone is as quick.
    chunkedDecode(jpeg, size_t(jpeg.size()), 8, &decoded);
    EXPECT_FALSE(decoded);
    chunkedDecode(jpeg, 1024, 1, &decoded);
    EXPECT_FALSE(decoded);

    // The same pixels with a restart interval of one MCU row.
    const QByteArray restarts = withRestartInterval(libjpegDecode(jpeg), 640, 480, 80);
    ASSERT_FALSE(restarts.isEmpty());
    chunkedDecode(restarts, 1024, 8, &decoded);
    EXPECT_FALSE(decoded);
}

TEST_F(JpegSpeculativeDecoderTest, DamagedStreamsFailOrDecodeAsLibjpegDoes)
{
    const QByteArray jpeg = magickJpeg(640, 480, {"-sampling-factor", "1x1", "-quality", "90"});
    ASSERT_FALSE(jpeg.isEmpty());
    bool decoded = true;
    // Cut short: libjpeg pads the rest; the chunks give up.
    chunkedDecode(jpeg.left(jpeg.size() * 2 / 3), 1024, 8, &decoded);
    EXPECT_FALSE(decoded);

    // Bytes flipped inside the coded data: either refused, or the same
    // pixels as libjpeg's decode of the damage.
    for (const double at : {0.1, 0.35, 0.5, 0.8, 0.97}) {
        SCOPED_TRACE(at);
        QByteArray damaged = jpeg;
        const int offset = int(damaged.size() * at);
        for (int i = 0; i < 8; ++i)
            damaged[offset + i] = char(damaged[offset + i] == char(0xFF) ? 0x3C : damaged[offset + i] ^ 0x5A);
        const std::vector<unsigned char> ours = chunkedDecode(damaged, 1024, 8, &decoded);
        if (decoded) {
            EXPECT_LE(largestDifference(ours, libjpegDecode(damaged)), 2);
        }
    }
}

TEST_F(JpegSpeculativeDecoderTest, FillBytesAndWhatFollowsTheEndAreReadAsLibjpegReadsThem)
{
    const QByteArray jpeg = magickJpeg(640, 480, {"-sampling-factor", "1x1", "-quality", "90"});
    ASSERT_FALSE(jpeg.isEmpty());
    const int endMarker = jpeg.size() - 2;
    // The first stuffed 0xFF of the coded data, well past the headers.
    const int stuffed = jpeg.indexOf(QByteArray("\xFF\x00", 2), jpeg.size() / 4);
    ASSERT_GT(stuffed, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        // Fill bytes may come before any marker.
        {"fill bytes before the end marker", QByteArray(jpeg).insert(endMarker, QByteArray(3, char(0xFF))), true},
        // A second image after the first, as multi-picture files hold.
        {"another image after the end", jpeg + jpeg, true},
        {"a fill byte before a stuffed byte", QByteArray(jpeg).insert(stuffed, char(0xFF)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool decoded = false;
        const std::vector<unsigned char> ours = chunkedDecode(c.bytes, 1024, 8, &decoded);
        const std::vector<unsigned char> reference = libjpegDecode(c.bytes);
        if (c.taken) {
            // libjpeg reads these as the unchanged file.
            ASSERT_EQ(reference, libjpegDecode(jpeg));
            EXPECT_TRUE(decoded);
        }
        if (decoded) {
            EXPECT_LE(largestDifference(ours, reference), 2);
        }
    }
}

TEST_F(JpegSpeculativeDecoderTest, BlocksFarPastThePixelRangeAreLeftToLibjpeg)
{
    // libjpeg limits a transform's samples by a table that holds outputs
    // only a little past 0..255 (-384..639 after the level shift); past it
    // its plain C build wraps around while its SIMD build saturates, so
    // only libjpeg may decode such blocks. A dequantised DC value d gives
    // samples of d / 8 + 128.
    struct Case {
        const char* name;
        int components;
        unsigned quant;
        int dc, ac, acAt;
        bool taken;
    };
    const Case cases[] = {
        // Dark and bright beyond what any 8-bit image rounds to, still
        // limited alike by every build.
        {"grey, samples near -200 and 456", 1, 8, 328, 8, 1, true},
        {"colour, a strong first AC coefficient", 3, 16, 40, 60, 1, true},
        {"grey, samples 728 and -472", 1, 8, 600, 0, 0, false},
        {"grey, AC 1023 at quantiser 255", 1, 255, 10, 1023, 5, false},
        {"colour, DC 1 at quantiser 32767", 3, 32767, 1, 0, 0, false},
        {"colour, AC 100 at quantiser 200", 3, 200, 50, 100, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = fromCoefficients(512, 384, c.components, c.quant, c.dc, c.ac, c.acAt);
        ASSERT_FALSE(jpeg.isEmpty());
        for (const int threads : {2, 7}) {
            bool decoded = false;
            const std::vector<unsigned char> ours = chunkedDecode(jpeg, 256, threads, &decoded);
            EXPECT_EQ(decoded, c.taken);
            if (decoded) {
                EXPECT_LE(largestDifference(ours, libjpegDecode(jpeg)), 2);
            }
        }
    }
}

TEST_F(JpegSpeculativeDecoderTest, TheReaderDecodesALargeFileInChunks)
{
    for (const char* sampling : {"1x1", "2x1", "2x2"}) {
        SCOPED_TRACE(sampling);
        // Large enough for two chunks at the reader's chunk size.
        const QByteArray jpeg = magickJpeg(1600, 1200, {"-sampling-factor", sampling, "-quality", "98"});
        ASSERT_GT(jpeg.size(), 512 * 1024);
        bool decoded = false;
        chunkedDecode(jpeg, 256 * 1024, 4, &decoded);
        ASSERT_TRUE(decoded);

        int width = 0;
        int height = 0;
        const std::vector<unsigned char> read = readerDecode(jpeg, 4, &width, &height);
        ASSERT_FALSE(read.empty());
        ASSERT_EQ(width, 1600);
        ASSERT_EQ(height, 1200);
        EXPECT_LE(largestDifference(read, libjpegDecode(jpeg)), 2);
    }
}

TEST_F(JpegSpeculativeDecoderTest, TheReaderLeavesAFileLibjpegReadsAsRgbToLibjpeg)
{
    // YCbCr-coded data whose component ids spell R, G, B, without a JFIF
    // marker: libjpeg reads it as RGB, untransformed, though the chunks
    // alone would take it for YCbCr.
    const QByteArray picture = magickJpeg(1600, 1200, {"-sampling-factor", "1x1", "-quality", "98"});
    ASSERT_FALSE(picture.isEmpty());
    const QByteArray jpeg = libjpegEncode(libjpegDecode(picture), 1600, 1200, [](jpeg_compress_struct& cinfo) {
        jpeg_set_quality(&cinfo, 98, TRUE);
        cinfo.write_JFIF_header = FALSE;
        cinfo.comp_info[0].component_id = 'R';
        cinfo.comp_info[1].component_id = 'G';
        cinfo.comp_info[2].component_id = 'B';
    });
    ASSERT_GT(jpeg.size(), 512 * 1024);
    bool decoded = false;
    chunkedDecode(jpeg, 256 * 1024, 4, &decoded);
    ASSERT_TRUE(decoded);

    int width = 0;
    const std::vector<unsigned char> read = readerDecode(jpeg, 4, &width);
    ASSERT_FALSE(read.empty());
    ASSERT_EQ(width, 1600);
    EXPECT_LE(largestDifference(read, libjpegDecode(jpeg)), 2);
}

TEST_F(JpegSpeculativeDecoderTest, ItWorksOnNoMoreThreadsThanItIsGiven)
{
    // The stop check runs on every thread that works, between pieces of
    // work; one that lingers there shows how many work at once.
    struct Watch {
        std::mutex mutex;
        int inside = 0;
        int most = 0;
    };
    const auto stop = [](void* context) {
        Watch& watch = *static_cast<Watch*>(context);
        {
            const std::lock_guard<std::mutex> lock(watch.mutex);
            watch.most = std::max(watch.most, ++watch.inside);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard<std::mutex> lock(watch.mutex);
        --watch.inside;
        return false;
    };
    for (const char* sampling : {"1x1", "2x1", "2x2"}) {
        const QByteArray jpeg = magickJpeg(1000, 3000, {"-sampling-factor", sampling, "-quality", "90"});
        ASSERT_FALSE(jpeg.isEmpty());
        for (const int threads : {2, 3}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 threads").arg(sampling).arg(threads).toStdString());
            JpegSpeculativeDecoder decoder(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                           size_t(jpeg.size()));
            decoder.setMinimumChunkBytes(4096);
            std::vector<unsigned char> samples(size_t(1000) * 3000 * 3);
            Watch watch;
            ASSERT_TRUE(decoder.decode(samples.data(), 1000 * 3, threads, +stop, &watch));
            EXPECT_LE(watch.most, threads);
        }
    }
}

} // namespace
