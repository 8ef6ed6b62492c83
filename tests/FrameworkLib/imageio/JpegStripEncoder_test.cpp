// Strip-wise JPEG encoding: the joined stream against libjpeg's own one-pass
// encode, with and without a restart interval, on pictures made by
// ImageMagick; restart marker numbering; setups that stay one pass; such
// streams read back on several threads.
#include <gtest/gtest.h>

#include "BFImageBuffer.h"
#include "ExternalTools.h"
#include "JpegImageIO2.h"
#include "JpegRestartDecoder.h"
#include "JpegStripEncoder.h"
#include "JpegTestFiles.h"
#include "ReadImageOptions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

// Samples are interleaved and tightly packed: a row takes width times components bytes, with no
// padding, and the row pointers and strides below rely on this. An empty samples vector marks a
// picture that could not be made, so every test asserts on it before going further.
struct Picture {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> samples;
};

// A plasma picture from ImageMagick as binary PPM (colour) or PGM (grey).
Picture magickPicture(int width, int height, bool grey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(grey ? "p.pgm" : "p.ppm");
    QStringList args{"-size", QStringLiteral("%1x%2").arg(width).arg(height), "plasma:fractal", "-seed", "7"};
    if (grey)
        args << "-colorspace" << "Gray";
    // One byte a sample, which the size check after the header depends on. The file's extension
    // picks PGM or PPM.
    args << "-depth" << "8" << file;
    Picture picture;
    if (QProcess::execute("convert", args) != 0)
        return picture;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return picture;
    const QByteArray bytes = in.readAll();
    // "P6\n<w> <h>\n255\n": three header lines.
    int at = 0;
    // The increment still runs after the third newline is counted, so at ends on the first sample
    // byte. For "P6\n357 301\n255\n" that is 3 + 8 + 4 = 15.
    for (int lines = 0; lines < 3 && at < bytes.size(); ++at)
        if (bytes[at] == '\n')
            ++lines;
    picture.width = width;
    picture.height = height;
    picture.components = grey ? 1 : 3;
    const size_t size = size_t(width) * size_t(height) * size_t(picture.components);
    // The rest of the file must be exactly the samples, 357 x 301 x 3 = 322371 bytes for a colour
    // picture of that size. Anything else, such as a longer header or a short file, gives the
    // empty picture instead of shifted samples.
    if (size_t(bytes.size() - at) != size)
        return Picture();
    picture.samples.assign(bytes.constData() + at, bytes.constData() + at + long(size));
    return picture;
}

// The case tables fill this by position, as in {90, 2, true, false} for progressive, so a change
// in the order of the members changes what those cases test.
struct Settings {
    int quality = 90;
    int sampling = 2;  // luma sampling factor in both directions: 2 gives 4:2:0
    bool progressive = false;
    bool optimize = false;
};

// Shared by the one-pass encode and the strip encoder, so that their streams can be compared byte
// for byte. The order matters: jpeg_set_defaults needs the input colour space and resets quality,
// sampling and coding options, so every setting of the test's own has to come after it.
void setUp(jpeg_compress_struct& cinfo, const Picture& picture, const Settings& settings)
{
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = settings.sampling;
    cinfo.comp_info[0].v_samp_factor = settings.sampling;
    // Overrides the sampling setting for grey, even its default of 2. The MCU is then 8 x 8
    // pixels, and 357 pixels make 45 MCU columns.
    if (picture.components == 1)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.optimize_coding = settings.optimize ? TRUE : FALSE;
    if (settings.progressive)
        jpeg_simple_progression(&cinfo);
}

// libjpeg alone, in one pass, with an optional restart interval in MCUs.
std::vector<unsigned char> encodeWhole(const Picture& picture, const Settings& settings, int restartInterval)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    setUp(cinfo, picture, settings);
    // Set after setUp, because jpeg_set_defaults in there puts the interval back to 0. An interval
    // of 0 writes no restart markers.
    cinfo.restart_interval = unsigned(restartInterval);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(picture.width) * size_t(picture.components);
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + size_t(y) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocated the buffer, and data and size are final only after jpeg_finish_compress.
    // The bytes are copied out before the buffer is freed.
    std::vector<unsigned char> out(data, data + size);
    std::free(data);
    return out;
}

// The decoded samples; empty when libjpeg fails or warns (a restart marker
// out of order is a warning to libjpeg).
std::vector<unsigned char> decode(const std::vector<unsigned char>& jpeg, J_DCT_METHOD method = JDCT_ISLOW)
{
    return JpegTestFiles::libjpegSamples(jpeg.data(), jpeg.size(), method, true);
}

// The callbacks refer to the picture rather than copy it, so it must outlive the encoder; the
// settings are captured by value. Rows are handed out as pointers straight into the samples, which
// leaves the vector parameter unused, and any row can be asked for in any order since nothing is
// modified.
JpegStripEncoder encoderFor(const Picture& picture, const Settings& settings)
{
    return JpegStripEncoder(
        picture.height, [&picture, settings](jpeg_compress_struct& cinfo) { setUp(cinfo, picture, settings); },
        nullptr,
        [&picture](int y, std::vector<unsigned char>&) {
            return picture.samples.data() + size_t(y) * size_t(picture.width) * size_t(picture.components);
        });
}

// The second bytes of every marker inside the coded data after the scan header.
std::vector<int> markersInScan(const std::vector<unsigned char>& jpeg)
{
    // Starts past the two bytes of the start marker and hops from segment to segment. A segment's
    // length is big-endian and counts its own two bytes but not the marker, hence the 2 added. The
    // scan header is skipped the same way: FF DA 00 0C moves on by 14 bytes.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA)
        at += 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    at += 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    std::vector<int> markers;
    // In coded data an 0xFF that belongs to the data is followed by a stuffed 0x00, so any other
    // successor is a marker. The end marker 0xD9 is collected too. This expects a stream with a
    // single scan.
    for (; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] != 0x00)
            markers.push_back(jpeg[++at]);
    return markers;
}

class JpegStripEncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
};

TEST_F(JpegStripEncoderTest, StripsJoinIntoTheStreamOfARestartIntervalAndDecodeAsOnePass)
{
    struct Case {
        const char* name;
        int width, height;
        bool grey;
        Settings settings;
        int stripRows;
        int strips;
        int interval;  // MCUs: MCU columns times MCU rows per strip
    };
    // With 48 rows a strip, 301 rows make 7 strips, the last of only 13 rows; the interval is
    // still 23 columns x 3 MCU rows = 69. In the last case 128 rows are exactly 4 strips of 32,
    // and no empty fifth may follow.
    const Case cases[] = {
        // 16-pixel MCUs: 23 columns for 357 pixels, one MCU row a strip.
        {"4:2:0, strips of one MCU row", 357, 301, false, {92, 2}, 16, 19, 23},
        {"4:2:0, strips of three MCU rows", 357, 301, false, {75, 2}, 48, 7, 69},
        // 8-pixel MCUs: 45 columns.
        {"4:4:4", 357, 301, false, {95, 1}, 32, 10, 180},
        {"grey", 357, 301, true, {85, 1}, 8, 38, 45},
        {"height a multiple of the strip", 64, 128, false, {90, 2}, 32, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = magickPicture(c.width, c.height, c.grey);
        ASSERT_FALSE(picture.samples.empty());
        JpegStripEncoder encoder = encoderFor(picture, c.settings);
        encoder.setStripRows(c.stripRows);
        std::vector<unsigned char> joined;
        ASSERT_TRUE(encoder.encode(joined)) << encoder.error().toStdString();
        EXPECT_EQ(encoder.stripCount(), c.strips);
        EXPECT_EQ(encoder.restartInterval(), c.interval);
        EXPECT_EQ(joined, encodeWhole(picture, c.settings, c.interval));
        // Restart markers change the coding, not the coefficients, so the pixels must equal those
        // of a stream without any. The check for emptiness comes first because decode gives no
        // samples on a mere warning.
        const std::vector<unsigned char> pixels = decode(joined);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels, decode(encodeWhole(picture, c.settings, 0)));
    }
}

TEST_F(JpegStripEncoderTest, RestartMarkersCountOnFromRst0AfterRst7)
{
    const Picture picture = magickPicture(100, 200, false);
    ASSERT_FALSE(picture.samples.empty());
    JpegStripEncoder encoder = encoderFor(picture, Settings());
    encoder.setStripRows(16);
    std::vector<unsigned char> joined;
    ASSERT_TRUE(encoder.encode(joined));
    // 200 rows in strips of 16 make 13 strips, the last of 8 rows. Markers stand only between
    // strips: 12 of them, RST0 to RST7 and then RST0 to RST3, with the end marker after the last
    // strip.
    ASSERT_EQ(encoder.stripCount(), 13);
    const std::vector<int> expected{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD9};
    EXPECT_EQ(markersInScan(joined), expected);
}

TEST_F(JpegStripEncoderTest, SetupsAStripCannotRepeatAloneStayOnePass)
{
    struct Case {
        const char* name;
        int height;
        Settings settings;
        int stripRows;
    };
    // A progressive scan covers the whole image with part of the coefficients, and optimised
    // tables come from the statistics of the whole image, so neither can be made from one strip.
    // The other two cases have too few rows for a second strip; 0 stands for the encoder's default
    // strip height.
    const Case cases[] = {
        {"progressive", 200, {90, 2, true, false}, 16},
        {"optimised Huffman tables", 200, {90, 2, false, true}, 16},
        {"one strip", 40, {90, 2}, 48},
        {"default strips on a short image", 120, {90, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = magickPicture(120, c.height, false);
        ASSERT_FALSE(picture.samples.empty());
        JpegStripEncoder encoder = encoderFor(picture, c.settings);
        encoder.setStripRows(c.stripRows);
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(encoder.encode(bytes)) << encoder.error().toStdString();
        EXPECT_EQ(encoder.stripCount(), 1);
        EXPECT_EQ(encoder.restartInterval(), 0);
        EXPECT_EQ(bytes, encodeWhole(picture, c.settings, 0));
    }
}

TEST_F(JpegStripEncoderTest, AStripHeightOffTheMcuRowsIsRefused)
{
    const Picture picture = magickPicture(64, 64, false);
    ASSERT_FALSE(picture.samples.empty());
    JpegStripEncoder encoder = encoderFor(picture, Settings());
    // At 4:2:0 an MCU row is 16 pixels high, so a strip of 24 rows would end halfway through the
    // second one.
    encoder.setStripRows(24);
    // Filled beforehand to show that a refused encode empties the output rather than leaving old
    // bytes in it.
    std::vector<unsigned char> bytes{1, 2, 3};
    EXPECT_FALSE(encoder.encode(bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(encoder.error().isEmpty());
}

} // namespace

// A stream whose restart intervals are whole MCU rows is read on several
// threads, by the reader and by the decoder with any thread count, to the
// pixels of libjpeg's one-pass decode with the float transform, across every
// interval edge; other streams are left to the one-pass read.
TEST_F(JpegStripEncoderTest, StripStreamsAreReadOnSeveralThreadsToTheOnePassPixels)
{
    struct Case {
        int width;
        int height;
        bool grey;
        int sampling;
        int stripRows;
    };
    // The strips are 4, 5 and 6 MCU rows high and number 16, 23 and 17, which neither 3 nor 7
    // threads can share evenly.
    for (const Case& c : {Case{700, 1000, false, 2, 64}, Case{517, 903, false, 1, 40}, Case{640, 777, true, 1, 48}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.grey ? " grey" : " colour")
                                        << ", sampling " << c.sampling);
        const Picture picture = magickPicture(c.width, c.height, c.grey);
        ASSERT_FALSE(picture.samples.empty());
        Settings settings;
        settings.sampling = c.sampling;
        JpegStripEncoder encoder = encoderFor(picture, settings);
        encoder.setStripRows(c.stripRows);
        std::vector<unsigned char> jpeg;
        ASSERT_TRUE(encoder.encode(jpeg)) << encoder.error().toStdString();
        ASSERT_GT(encoder.stripCount(), 10);
        const std::vector<unsigned char> onePass = decode(jpeg, JDCT_FLOAT);
        // Also rules out an empty reference, which decode returns on an error or a warning.
        ASSERT_EQ(onePass.size(), picture.samples.size());
        const size_t stride = size_t(c.width) * size_t(picture.components);

        const JpegRestartDecoder restarts(jpeg.data(), jpeg.size());
        ASSERT_TRUE(restarts.isUsable());
        for (int threads : {1, 3, 7}) {
            // A fresh zeroed buffer for each thread count, so that rows one run failed to write
            // are not covered up by the run before.
            std::vector<unsigned char> rows(onePass.size(), 0);
            ASSERT_TRUE(restarts.decode(rows.data(), int64_t(stride), threads));
            EXPECT_TRUE(rows == onePass) << threads << " threads";
        }

        BFImageBufferPtr image;
        const QByteArray bytes(reinterpret_cast<const char*>(jpeg.data()), int(jpeg.size()));
        ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, image, ReadImageOptions(), false).Succeeded());
        ASSERT_TRUE(image && image->Width() == c.width && image->Height() == c.height);
        int differentRows = 0;
        // Compared row by row because the image has its own rowStride, which need not equal the
        // packed stride. Counting the rows that differ shows how far a failure reaches.
        for (int y = 0; y < c.height; ++y)
            differentRows += std::memcmp(static_cast<const unsigned char*>(image->data) + int64_t(y) * image->rowStride,
                                         onePass.data() + size_t(y) * stride, stride) != 0;
        EXPECT_EQ(differentRows, 0);

        // Cut short, the stream is refused as the one-pass read refuses it.
        const QByteArray cut = bytes.left(bytes.size() * 2 / 3);
        EXPECT_FALSE(JpegRestartDecoder(reinterpret_cast<const unsigned char*>(cut.constData()), size_t(cut.size()))
                         .isUsable());
        BFImageBufferPtr partial;
        EXPECT_FALSE(JpegImageIO2::decodeJpegBytes(cut, partial, ReadImageOptions(), false).Succeeded());

        // Without intervals, or with intervals that end inside an MCU row,
        // there is nothing to share out.
        const std::vector<unsigned char> plain = encodeWhole(picture, settings, 0);
        EXPECT_FALSE(JpegRestartDecoder(plain.data(), plain.size()).isUsable());
        // The pictures are 44, 65 and 80 MCUs wide, so an interval of 7 already ends inside the
        // first MCU row.
        const std::vector<unsigned char> ragged = encodeWhole(picture, settings, 7);
        EXPECT_FALSE(JpegRestartDecoder(ragged.data(), ragged.size()).isUsable());
    }
}
