/*
 * Exercises the PSD writer from three sides: documents it must refuse, output that PsdReader must
 * read back unchanged, and output that ImageMagick must decode to the same samples. One test runs
 * the other way and gives PsdReader files made by ImageMagick. Documents are built in memory as
 * planar samples with a computed pattern, so each expected value comes from the document itself.
 * Tests that touch the disk work inside a TemporaryFolder, which is removed when it goes out of
 * scope, also after a failed ASSERT. The two ImageMagick fixtures skip their tests when the
 * convert program cannot be executed.
 */
#include "PsdReader.h"
#include "PsdWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

const char* const kConvert = "/usr/bin/convert";

// Owns one fresh directory for its lifetime. The destructor deletes it with everything inside, so
// paths from file() must not be used after the object is gone.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // A writable array and not a string literal, because mkdtemp replaces the six X characters
        // in place.
        char pattern[] = "/tmp/psdwriter_test.XXXXXX";
        const char* made = mkdtemp(pattern);
        // An empty path records that mkdtemp failed; the destructor checks for it and then runs no
        // rm.
        path_ = made ? made : "";
    }
    ~TemporaryFolder()
    {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Bytes readAll(const std::string& path)
{
    // Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty result, which the callers notice through their size or content checks.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::string& command)
{
    // The value is the status from std::system, and callers compare it with 0 for success. The
    // redirection is appended to the text, so in a pipeline it applies to the last command only.
    return std::system((command + " 2>/dev/null").c_str());
}

// 8-bit RGB, or RGB with alpha, with a known pattern.
PsdDocument rgbDocument(uint32_t width, uint32_t height, bool alpha)
{
    PsdDocument document;
    document.width = width;
    document.height = height;
    document.depth = 8;
    document.colorMode = PsdDocument::RGB;
    document.channelCount = alpha ? 4 : 3;
    document.transparency = alpha;
    document.layerName = "Base Layer";
    for (int c = 0; c < document.channelCount; ++c) {
        Bytes plane(size_t(width) * height);
        // Colour samples rise by 4 per column and by 50 per channel, modulo 256; alpha is opaque.
        // Column 3 of channel 1 is 3 * 4 + 50 = 62, while column 66 of channel 2 is 264 + 100 =
        // 364, stored as 108.
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = c == 3 ? 255 : uint8_t((i % width) * 4 + c * 50);
        document.channels.push_back(plane);
    }
    return document;
}

TEST(PsdWriter, RefusesInconsistentDocuments)
{
    // Each case spoils a valid 4 x 3 RGB document through a plain function pointer, which works
    // because the lambdas capture nothing.
    struct Case
    {
        const char* name;
        void (*damage)(PsdDocument&);
    };
    const Case cases[] = {
        {"zeroWidth", [](PsdDocument& d) { d.width = 0; }},
        {"wideBeyondFormat", [](PsdDocument& d) { d.width = 30001; }},
        {"depth32", [](PsdDocument& d) { d.depth = 32; }},
        {"cmyk", [](PsdDocument& d) { d.colorMode = PsdDocument::CMYK; }},
        {"countMismatch", [](PsdDocument& d) { d.channelCount = 4; }},
        {"shortPlane", [](PsdDocument& d) { d.channels[1].pop_back(); }},
        {"twoExtraChannels",
         [](PsdDocument& d) {
             // Planes and channelCount agree at five here, so what remains to be refused is the
             // number of channels beyond RGB, not a mismatch between the two.
             d.channels.push_back(d.channels[0]);
             d.channels.push_back(d.channels[0]);
             d.channelCount = 5;
         }},
        {"compression", [](PsdDocument& d) { d.compositeCompression = 4; }},
    };
    for (const Case& c : cases) {
        PsdDocument document = rgbDocument(4, 3, false);
        c.damage(document);
        // Known contents placed in the output beforehand show that a refused encode leaves the
        // caller's buffer untouched, neither cleared nor partly filled.
        Bytes output{1, 2, 3};
        EXPECT_FALSE(PsdWriter::encode(document, output)) << c.name;
        EXPECT_EQ(output, (Bytes{1, 2, 3})) << c.name;
    }
}

// The parts: a head that ends where the image resources end (26 header
// bytes, the colour mode data's length and the resources with their
// length), and the rest, which read back behind it gives the document, for
// every composite coding, with and without a layer and alpha.
TEST(PsdWriter, PartsAreTheHeadUpToTheResourcesAndTheRestBehindIt)
{
    struct Case
    {
        const char* name;
        bool alpha;
        bool layered;
        uint16_t compression;
    };
    const Case cases[] = {
        {"raw composite", false, true, 0},   {"run-length composite", false, true, 1},
        {"deflated composite", true, true, 2}, {"predicted composite", true, true, 3},
        {"no layer", false, false, 1},        {"no layer, alpha", true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsdDocument document = rgbDocument(67, 150, c.alpha);
        document.compositeCompression = c.compression;
        // These cases ask for a file without a layer by leaving the layer name empty.
        if (!c.layered)
            document.layerName.clear();
        // An odd length matters because image resource data is padded to an even size in the file,
        // while the profile read back must still have 301 bytes.
        document.iccProfile = Bytes(301, 7);
        Bytes head;
        std::vector<Bytes> rest;
        ASSERT_TRUE(PsdWriter::encodeParts(document, head, rest));
        // The checks below read bytes 26 to 33, so a shorter head must end the test first.
        ASSERT_GE(head.size(), 34u);
        const auto be32 = [&head](size_t at) {
            return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
        };
        EXPECT_EQ(be32(26), 0u);
        // 34 is the 26 header bytes plus two four-byte lengths, the second of which, at offset 30,
        // counts the resource bytes that follow. Equality means that the head stops exactly at the
        // end of the resources.
        EXPECT_EQ(head.size(), 34u + be32(30));

        // Joining the head and the pieces in order must give the same bytes as encode(), so both
        // entry points are held to one result.
        Bytes whole = head;
        for (const Bytes& piece : rest)
            whole.insert(whole.end(), piece.begin(), piece.end());
        Bytes encoded;
        ASSERT_TRUE(PsdWriter::encode(document, encoded));
        EXPECT_TRUE(whole == encoded);
        PsdDocument back;
        PsdReader::Options options;
        options.readFirstLayer = c.layered;
        ASSERT_EQ(PsdReader::readBytes(whole.data(), whole.size(), back, options), PsdReader::Status::Ok);
        ASSERT_GE(back.channels.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(back.channels[i] == document.channels[i]) << "channel " << i;
        EXPECT_EQ(back.iccProfile, document.iccProfile);
    }
}

TEST(PsdWriter, FailedWriteLeavesTheExistingFile)
{
    TemporaryFolder folder;
    const std::string path = folder.file("keep.psd");
    {
        // The inner scope closes the stream, so the old contents are on disk before writeFile
        // runs.
        std::ofstream out(path, std::ios::binary);
        out << "previous contents";
    }
    PsdDocument broken = rgbDocument(4, 3, false);
    // A depth of 12 makes the document itself unacceptable, so the write fails although the folder
    // is writable.
    broken.depth = 12;
    EXPECT_FALSE(PsdWriter::writeFile(broken, path));
    EXPECT_EQ(readAll(path), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));

    // A folder that cannot be written to.
    EXPECT_FALSE(PsdWriter::writeFile(rgbDocument(4, 3, false), "/nonexistent/folder/a.psd"));
}

TEST(PsdWriter, WritesFileThatReadsBackAndLeavesNoTemporary)
{
    TemporaryFolder folder;
    const std::string path = folder.file("a.psd");
    const PsdDocument written = rgbDocument(20, 10, true);
    ASSERT_TRUE(PsdWriter::writeFile(written, path));
    PsdDocument read;
    ASSERT_EQ(PsdReader::readFile(path, read, PsdReader::Options()), PsdReader::Status::Ok);
    EXPECT_EQ(read.channels, written.channels);
    // Holds the shell's exit status, not a count: 0 means that the folder has exactly one entry.
    // With -A, ls also lists dot files, so a hidden leftover would be counted.
    const int entries = run("test $(ls -A '" + folder.path() + "' | wc -l) -eq 1");
    EXPECT_EQ(entries, 0);
}

class PsdImageMagick : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, so a machine without the program reports
    // skipped tests and not failures.
    void SetUp() override
    {
        if (access(kConvert, X_OK) != 0)
            GTEST_SKIP() << "no " << kConvert;
    }
    TemporaryFolder folder;
};

TEST_F(PsdImageMagick, ReadsOurCompositeAndLayer)
{
    for (bool alpha : {false, true}) {
        const std::string path = folder.file(alpha ? "ours_alpha.psd" : "ours.psd");
        const PsdDocument written = rgbDocument(16, 8, alpha);
        ASSERT_TRUE(PsdWriter::writeFile(written, path));
        const std::string raw = folder.file("ours.rgb");
        // Image 0 is the composite.
        ASSERT_EQ(run(std::string(kConvert) + " '" + path + "[0]' -depth 8 rgb:'" + raw + "'"), 0);
        const Bytes pixels = readAll(raw);
        ASSERT_EQ(pixels.size(), size_t(16 * 8 * 3));
        // The raw output is interleaved and the document planar: channel c of pixel i is at i * 3
        // + c, so green of pixel 5 is byte 16. Alpha is not part of the rgb: output, hence 3 bytes
        // per pixel in both passes.
        for (size_t i = 0; i < 16 * 8; ++i) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pixels[i * 3 + size_t(c)], written.channels[size_t(c)][i]) << "pixel " << i;
        }
        // The layer is there as well.
        const std::string count = folder.file("count.txt");
        // The format is printed once per image, so head keeps one line. The pipeline's status is
        // that of head; if convert fails, the file lacks the expected text and the comparison
        // below reports it. Two images means the composite plus one layer.
        ASSERT_EQ(run(std::string(kConvert) + " '" + path + "' -format '%n\\n' info: | head -1 > '" + count + "'"), 0);
        const Bytes text = readAll(count);
        EXPECT_EQ(std::string(text.begin(), text.end()), "2\n");
    }
}

TEST_F(PsdImageMagick, WeReadItsFiles)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        uint16_t depth;
        uint16_t mode;
        bool alpha;
    };
    const Case cases[] = {
        {"grey16", "-size 64x48 gradient:", 16, PsdDocument::Grayscale, false},
        {"grey8", "-size 64x48 gradient: -depth 8", 8, PsdDocument::Grayscale, false},
        {"rgb16", "-size 64x48 gradient:red-blue", 16, PsdDocument::RGB, false},
        {"rgb8", "-size 64x48 gradient:red-blue -depth 8", 8, PsdDocument::RGB, false},
        {"rgba16", "-size 64x48 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel", 16,
         PsdDocument::RGB, true},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(std::string(c.name) + ".psd");
        ASSERT_EQ(run(std::string(kConvert) + " " + c.arguments + " '" + path + "'"), 0) << c.name;
        PsdDocument read;
        ASSERT_EQ(PsdReader::readFile(path, read, PsdReader::Options()), PsdReader::Status::Ok) << c.name;
        EXPECT_EQ(read.width, 64u) << c.name;
        EXPECT_EQ(read.height, 48u) << c.name;
        EXPECT_EQ(read.depth, c.depth) << c.name;
        EXPECT_EQ(read.colorMode, c.mode) << c.name;
        EXPECT_EQ(read.compositeHasAlpha(), c.alpha) << c.name;
        const size_t expected = size_t(read.colorChannelCount() + (c.alpha ? 1 : 0));
        ASSERT_EQ(read.channels.size(), expected) << c.name;
        // A vertical gradient: the top row is brighter than the bottom row in
        // the first channel.
        auto sample = [&](size_t index) {
            // Samples of 16 bits lie in the plane in host byte order, two bytes each, so they are
            // copied into a uint16_t and not assembled by hand.
            if (read.depth == 8)
                return int(read.channels[0][index]);
            uint16_t v = 0;
            std::memcpy(&v, &read.channels[0][index * 2], 2);
            return int(v);
        };
        // Index 47 * 64 is the first pixel of the last of the 48 rows.
        EXPECT_GT(sample(0), sample(size_t(47) * 64)) << c.name;
        if (c.alpha) {
            uint16_t a = 0;
            std::memcpy(&a, &read.channels[3][0], 2);
            // Half of 65535 is 32767.5, so the tolerance leaves room for rounding either way.
            EXPECT_NEAR(a, 32768, 2) << c.name;
        }
    }
}
}  // namespace

namespace
{
// The default size is small; table entries that give no width and height use 21 x 9.
struct MagickLayerCase
{
    const char* name;
    uint16_t depth;
    uint16_t compositeCompression;
    uint32_t width = 21;
    uint32_t height = 9;
};

class PsdImageMagickLayers : public ::testing::TestWithParam<MagickLayerCase>
{
protected:
    void SetUp() override
    {
        if (access(kConvert, X_OK) != 0)
            GTEST_SKIP() << "no " << kConvert;
    }
    TemporaryFolder folder;
};

// Image 0 is the composite, image 1 the layer; both must show our samples.
// Large documents are coded in many bands of rows and deflate pieces at once.
TEST_P(PsdImageMagickLayers, ReadsOurDeflatedLayer)
{
    const MagickLayerCase& c = GetParam();
    const uint32_t width = c.width;
    const uint32_t height = c.height;
    PsdDocument written;
    written.width = width;
    written.height = height;
    written.depth = c.depth;
    written.colorMode = PsdDocument::RGB;
    written.channelCount = 3;
    written.layerName = "Base Layer";
    written.compositeCompression = c.compositeCompression;
    for (int channel = 0; channel < 3; ++channel) {
        Bytes plane(size_t(written.planeBytes()));
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            // Steps up and down so that the differences wrap around.
            const uint32_t x = uint32_t(i % width);
            const uint32_t y = uint32_t(i / width);
            // Neighbouring columns jump across the range: at row 0, channel 0, the values start 0,
            // 64535, 6000. The last step is -58535, or 7001 modulo 65536. Larger products wrap as
            // unsigned numbers and are cut to 16 bits below.
            const uint32_t value = ((x % 2) ? 0xFFFFu - x * 1000u : x * 3000u) + y * 77u + uint32_t(channel) * 5u;
            if (c.depth == 16) {
                const uint16_t v = uint16_t(value);
                std::memcpy(&plane[i * 2], &v, 2);
            } else {
                // The high byte keeps the large steps at 8 bits: 0, 252, 23 for the same three
                // columns.
                plane[i] = uint8_t(value >> 8);
            }
        }
        written.channels.push_back(plane);
    }
    const std::string path = folder.file(std::string(c.name) + ".psd");
    ASSERT_TRUE(PsdWriter::writeFile(written, path));
    for (int image : {0, 1}) {
        const std::string raw = folder.file("pixels.rgb");
        // -endian MSB fixes the byte order of 16-bit output, which the comparison below relies on
        // when it joins the two bytes. Both passes reuse the same raw file.
        ASSERT_EQ(run(std::string(kConvert) + " '" + path + "[" + std::to_string(image) + "]' -depth " +
                      std::to_string(c.depth) + " -endian MSB rgb:'" + raw + "'"),
                  0)
            << image;
        const Bytes pixels = readAll(raw);
        const size_t bytesPerSample = c.depth / 8;
        ASSERT_EQ(pixels.size(), size_t(width) * height * 3 * bytesPerSample) << image;
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            for (size_t channel = 0; channel < 3; ++channel) {
                // Byte offset in interleaved output: pixel 2, channel 1 at 16 bits is (2 * 3 + 1)
                // * 2 = 14.
                const size_t at = (i * 3 + channel) * bytesPerSample;
                uint32_t expected = written.channels[channel][i];
                uint32_t seen = pixels[at];
                if (bytesPerSample == 2) {
                    uint16_t v = 0;
                    std::memcpy(&v, &written.channels[channel][i * 2], 2);
                    expected = v;
                    seen = (uint32_t(pixels[at]) << 8) | pixels[at + 1];
                }
                ASSERT_EQ(seen, expected) << "image " << image << " pixel " << i << " channel " << channel;
            }
        }
    }
}

// The large sizes are chosen to pass 4194304 bytes per plane: 1601 * 1400 * 2 = 4482800 and 2900 *
// 1500 = 4350000. Smaller replacements would no longer split a plane into several pieces.
INSTANTIATE_TEST_SUITE_P(Table, PsdImageMagickLayers,
                         ::testing::Values(MagickLayerCase{"eightBit", 8, 1}, MagickLayerCase{"sixteenBit", 16, 1},
                                           MagickLayerCase{"eightBitZipComposite", 8, 3},
                                           MagickLayerCase{"sixteenBitZipComposite", 16, 3},
                                           // Planes of more than one 4 MiB deflate piece.
                                           MagickLayerCase{"sixteenBitLarge", 16, 1, 1601, 1400},
                                           MagickLayerCase{"sixteenBitZipCompositeLarge", 16, 3, 1601, 1400},
                                           MagickLayerCase{"eightBitLarge", 8, 1, 2900, 1500}),
                         [](const ::testing::TestParamInfo<MagickLayerCase>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits or underscores; the same name also becomes the file name in
                             // the test.
                             return std::string(info.param.name);
                         });
}  // namespace
