/*
 * Checks that a raster put through MediaCompressor comes back in the same shape, and how exact its
 * samples are. The helpers build a smooth or random raster, the compressor turns it into a byte
 * form, and the decoded raster is compared with the input by error bound or by memory. Integer
 * rasters are held to a bound, while float ones and very wide ones must match bit for bit. Further
 * tests feed in refused or damaged forms, go through the disk, and share compressors between
 * threads.
 */
#include "CompressedRasterForm.h"
#include "MediaCompressor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

// Smooth content with some texture, as photographs have: JPEG's error on it
// is what the cache sees in use. Samples run over 0..maxValue.
BFImageBufferPtr makeRaster(const PixelOrganization& org, IntRect area, int bytesPerSample, int maxValue)
{
    // The sample formula stays within 0.05 to 0.95 (0.5 plus or minus 0.3 and 0.15), so no sample
    // sits at either end of the scale: with maxValue 255 the bytes run from 13 to 242. The 4-byte
    // branch ignores maxValue and stretches to about -0.12 to 1.42, so float rasters carry values
    // below 0 and above 1.
    auto image = std::make_shared<BFImageBuffer>(org, area, bytesPerSample);
    image->maxValue = maxValue;
    const int total = org.totalChannels;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
            for (int c = 0; c < total; ++c) {
                // Adding c to the phase gives each channel its own pattern, so swapped channels
                // would show up as error. The pattern counts from the raster's own corner, while
                // the writes below add area.left and area.top because TypedSample takes absolute
                // coordinates.
                double v = 0.5 + 0.3 * std::sin(x * 0.02 + c) * std::cos(y * 0.03) + 0.15 * std::sin((x + y) * 0.11);
                v = std::clamp(v, 0.0, 1.0);
                if (bytesPerSample == 1)
                    *TypedSample<uint8_t>(*image, image->area.left + x, image->area.top + y, c) = uint8_t(std::lround(v * maxValue));
                else if (bytesPerSample == 2)
                    *TypedSample<uint16_t>(*image, image->area.left + x, image->area.top + y, c) = uint16_t(std::lround(v * maxValue));
                else
                    *TypedSample<float>(*image, image->area.left + x, image->area.top + y, c) = float(v * 1.7 - 0.2);
            }
    return image;
}

// Fills every channel with noise from a fixed seed, so each run sees the same samples. Set
// maxValue first, since it is the upper limit here: 65535 gives random() % 65536, the full 16-bit
// range. Anything other than 1 byte per sample is written as uint16_t, so float rasters must not
// be passed.
void fillRandom(BFImageBuffer& image, unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.organization.totalChannels; ++c) {
                if (image.bytesPerSample == 1)
                    *TypedSample<uint8_t>(image, x, y, c) = uint8_t(random() % (image.maxValue + 1));
                else
                    *TypedSample<uint16_t>(image, x, y, c) = uint16_t(random() % (image.maxValue + 1));
            }
}

// Widens each sample type to double, which holds all three exactly, so the comparison adds no
// rounding of its own when reading.
double sampleAt(const BFImageBuffer& image, int x, int y, int c)
{
    switch (image.bytesPerSample) {
    case 1: return *TypedSample<uint8_t>(image, x, y, c);
    case 2: return *TypedSample<uint16_t>(image, x, y, c);
    default: return *TypedSample<float>(image, x, y, c);
    }
}

// Both values are fractions of full scale, not sample steps, which lets one limit serve 8-bit and
// 16-bit rasters alike. They stay 0 if no channel of the requested kind exists.
struct Difference
{
    double mean = 0;
    double max = 0;
};

// Errors of one channel kind (alpha or colour), relative to the maximum value.
Difference differenceOf(const BFImageBuffer& a, const BFImageBuffer& b, bool alpha)
{
    Difference d;
    int64_t n = 0;
    // With no alpha the index is -1, which matches no channel, so every channel then counts as
    // colour and a request for alpha visits nothing.
    const int alphaIndex = a.organization.hasAlpha ? a.organization.AlphaIndex() : -1;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c) {
                if ((c == alphaIndex) != alpha)
                    continue;
                double e = std::abs(sampleAt(a, x, y, c) - sampleAt(b, x, y, c)) / a.maxValue;
                d.mean += e;
                d.max = std::max(d.max, e);
                ++n;
            }
    // The guard keeps the mean at 0 instead of dividing by zero when nothing was compared, so
    // callers must check hasAlpha before they read meaning into a zero alpha error.
    if (n)
        d.mean /= double(n);
    return d;
}

// Compares everything except the samples and the ICC profile. EXPECT rather than ASSERT lets one
// run list every field that differs. Callers must have checked that the decoded pointer is set
// before they dereference it for this call.
void expectSameShape(const BFImageBuffer& in, const BFImageBuffer& out)
{
    EXPECT_EQ(out.area, in.area);
    EXPECT_EQ(out.bytesPerSample, in.bytesPerSample);
    EXPECT_EQ(out.maxValue, in.maxValue);
    EXPECT_EQ(out.rowStride, in.rowStride);
    EXPECT_EQ(out.organization.colorModel, in.organization.colorModel);
    EXPECT_EQ(out.organization.colorChannels, in.organization.colorChannels);
    EXPECT_EQ(out.organization.hasAlpha, in.organization.hasAlpha);
    EXPECT_EQ(out.organization.totalChannels, in.organization.totalChannels);
    EXPECT_EQ(out.organization.colorSpace, in.organization.colorSpace);
    EXPECT_EQ(out.organization.auxData, in.organization.auxData);
    EXPECT_EQ(out.organization.label, in.organization.label);
}

// Bundles the constructor and SetColorSpace so that a case table can build an organization inside
// its initializer.
PixelOrganization organization(ColorModel model, int colorChannels, bool alpha, int colorSpace)
{
    PixelOrganization org(model, colorChannels, alpha);
    org.SetColorSpace(colorSpace);
    return org;
}

// The stated error of the lossy form on photographic content: mean below
// 0.5 % and worst sample below 4 % of the full scale for colour; alpha within
// one 8-bit step.
struct LossyCase
{
    // Goes into SCOPED_TRACE, so a failure inside the loop tells which row of the table it belongs
    // to.
    const char* name;
    PixelOrganization org;
    IntRect area;
    int bytesPerSample;
    // The divisor for all errors of the case, so it has to fit the sample type; the 4-byte case
    // uses 1.
    int maxValue;
};

TEST(MediaCompressorTest, LossyRoundTripKeepsShapeWithinStatedError)
{
    // The rows vary one risk at a time: full scales of 32768 and 65535, an area that does not
    // start at 0, 0, sizes that are not multiples of 8, one to four channels, and alpha beside
    // colour.
    const LossyCase cases[] = {
        {"rgb8", organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 512, 512), 1, 255},
        {"rgb16 max 32768", organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 512, 512), 2, 32768},
        {"rgb16 max 65535 camera", organization(ColorModelRGB, 3, false, 1006), IntRect(0, 0, 300, 200), 2, 65535},
        {"offset area", organization(ColorModelRGB, 3, false, 1000), IntRect(1140, 776, 2362, 1726), 2, 32768},
        {"gray8", organization(ColorModelGray, 1, false, 9999), IntRect(0, 0, 333, 257), 1, 255},
        {"rgba8", organization(ColorModelRGB, 3, true, 1000), IntRect(0, 0, 300, 300), 1, 255},
        {"rgba16", organization(ColorModelRGB, 3, true, 1000), IntRect(0, 0, 300, 300), 2, 32768},
        {"cmyk16", organization(ColorModelCMYK, 4, false, 9999), IntRect(0, 0, 100, 600), 2, 32768},
    };
    for (const LossyCase& c : cases) {
        SCOPED_TRACE(c.name);
        BFImageBufferPtr in = makeRaster(c.org, c.area, c.bytesPerSample, c.maxValue);
        // A new compressor for each row, so a form left over from the row before cannot stand in
        // for a failed one.
        MediaCompressor compressor;
        ASSERT_TRUE(compressor.compress(in));
        BFImageBufferPtr out = compressor.decompress();
        ASSERT_TRUE(out);
        expectSameShape(*in, *out);
        // Alpha is measured apart from colour because its limit is much tighter; mixed together, a
        // bad alpha could hide within the 4 % colour allowance.
        Difference colour = differenceOf(*in, *out, false);
        EXPECT_LT(colour.mean, 0.005);
        EXPECT_LT(colour.max, 0.04);
        if (c.org.hasAlpha) {
            // One step of an 8-bit alpha is exactly 1/255, so the tiny addition keeps
            // floating-point rounding from failing the limit case. At maxValue 32768 the same
            // limit allows 128 levels, as 32768 / 255 is about 128.5.
            EXPECT_LE(differenceOf(*in, *out, true).max, 1.0 / 255 + 1e-9);
        }
        // Widened before multiplying so that the product cannot overflow an int. For the first row
        // it is 512 * 512 * 3 = 786432 bytes, so the form must stay below 196608.
        const uint64_t raw = uint64_t(c.area.Area()) * uint64_t(c.org.totalChannels) * uint64_t(c.bytesPerSample);
        EXPECT_LT(compressor.compressedSize(), raw / 4);
    }
}

// The cache's budget counts a form at its size: the memory the form keeps
// must be no more, or a full budget holds more than it says.
TEST(MediaCompressorTest, AStoredFormKeepsNoMoreMemoryThanItCounts)
{
    const LossyCase cases[] = {
        {"rgb8 lossy", organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 1024, 683), 1, 255},
        {"rgb16 lossy", organization(ColorModelRGB, 3, false, 1006), IntRect(0, 0, 900, 600), 2, 65535},
        {"float lossless", organization(ColorModelRGB, 3, true, 1006), IntRect(0, 0, 600, 400), 4, 1},
    };
    for (const LossyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MediaCompressor compressor;
        ASSERT_TRUE(compressor.compress(makeRaster(c.org, c.area, c.bytesPerSample, c.maxValue)));
        // Copies of a QByteArray share one block, so the capacity seen here can speak for the
        // memory behind the form. Keeping the copy const avoids a detach, which would allocate a
        // new block and measure that instead.
        const QByteArray form = compressor.compressedData();
        ASSERT_EQ(uint64_t(form.size()), compressor.compressedSize());
        // A page of slack at most: what the allocator rounds a block up to.
        EXPECT_LE(form.capacity(), form.size() + 4096);
    }
}

TEST(MediaCompressorTest, RandomValuesComeBackInShapeAndDecompressDeterministically)
{
    // Noise is the worst content for a lossy coder, so no error limit is checked here, just the
    // shape and that decoding repeats itself.
    for (int maxValue : {32768, 65535}) {
        auto in = std::make_shared<BFImageBuffer>(organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 512, 512), 2);
        in->maxValue = maxValue;
        // Must follow the maxValue assignment, which sets the range of the noise. Using maxValue
        // as the seed also gives the two rounds different content.
        fillRandom(*in, unsigned(maxValue));
        MediaCompressor compressor;
        ASSERT_TRUE(compressor.compress(in));
        BFImageBufferPtr first = compressor.decompress();
        BFImageBufferPtr second = compressor.decompress();
        ASSERT_TRUE(first && second);
        expectSameShape(*in, *first);
        // Compares the two decoded rasters with each other, not with the input, which a lossy form
        // need not match.
        EXPECT_EQ(0, std::memcmp(first->data, second->data, size_t(first->rowStride) * 512));
    }
}

TEST(MediaCompressorTest, FloatRastersAreExact)
{
    // Four channels, so index 3 below is the alpha sample. The area starts at -3, 5, which also
    // takes a negative coordinate through the round trip.
    BFImageBufferPtr in = makeRaster(organization(ColorModelRGB, 3, true, 1006), IntRect(-3, 5, 517, 300), 4, 1);
    // Values the float path must keep bit for bit.
    *TypedSample<float>(*in, -3, 5, 0) = std::numeric_limits<float>::quiet_NaN();
    *TypedSample<float>(*in, -2, 5, 1) = -0.0f;
    *TypedSample<float>(*in, -1, 5, 2) = std::numeric_limits<float>::infinity();
    *TypedSample<float>(*in, 0, 5, 3) = 1e-40f;
    in->organization.auxData.clear();
    MediaCompressor compressor;
    ASSERT_TRUE(compressor.compress(in));
    BFImageBufferPtr out = compressor.decompress();
    ASSERT_TRUE(out);
    expectSameShape(*in, *out);
    // Bytes are compared because == would mislead: NaN is unequal to itself, and -0.0f equals
    // 0.0f. Going row by row over Width() pixels of four floats leaves any padding at the end of a
    // row out of it.
    for (int y = in->area.top; y < in->area.bottom; ++y)
        ASSERT_EQ(0, std::memcmp(TypedSample<float>(*in, in->area.left, y, 0), TypedSample<float>(*out, out->area.left, y, 0),
                                 size_t(in->Width()) * 4 * sizeof(float)))
            << "row " << y;
}

TEST(MediaCompressorTest, RastersWiderThanJpegAllowsGoLossless)
{
    auto in = std::make_shared<BFImageBuffer>(organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 65501, 3), 2);
    in->maxValue = 32768;
    // Noise makes the exact comparison below meaningful: a lossy path would not reproduce it, so
    // equal rows show that the lossless one was taken. Each row is 65501 pixels of 3 channels at 2
    // bytes, hence 65501 * 6.
    fillRandom(*in, 7);
    MediaCompressor compressor;
    ASSERT_TRUE(compressor.compress(in));
    BFImageBufferPtr out = compressor.decompress();
    ASSERT_TRUE(out);
    for (int y = 0; y < 3; ++y)
        ASSERT_EQ(0, std::memcmp(TypedSample<uint16_t>(*in, 0, y, 0), TypedSample<uint16_t>(*out, 0, y, 0), 65501 * 6));
}

TEST(MediaCompressorTest, ColourDataAndEmbeddedProfileSurvive)
{
    PixelOrganization org = organization(ColorModelRGB, 3, false, 1006);
    // The version is big-endian: 0x27 * 256 + 0x11 = 39 * 256 + 17 = 10001.
    std::vector<char> state = {0, 0, 0x27, 0x11, 1, 2, 3};  // version 10001, then data
    org.auxData.assign(state.begin(), state.end());
    org.label = "Camera Standard";
    BFImageBufferPtr camera = makeRaster(org, IntRect(0, 0, 64, 64), 2, 65535);
    MediaCompressor compressor;
    ASSERT_TRUE(compressor.compress(camera));
    BFImageBufferPtr out = compressor.decompress();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.auxData, camera->organization.auxData);
    EXPECT_EQ(out->organization.label, "Camera Standard");

    PixelOrganization embedded(ColorModelRGB, 3, false);
    embedded.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(300, 7));
    BFImageBufferPtr icc = makeRaster(embedded, IntRect(0, 0, 32, 32), 1, 255);
    // The same compressor is used again, so the second raster's form must replace the camera one
    // completely.
    ASSERT_TRUE(compressor.compress(icc));
    out = compressor.decompress();
    ASSERT_TRUE(out && out->organization.iccProfile);
    EXPECT_EQ(out->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    // Compares the profiles' contents; comparing the shared pointers would just compare addresses.
    EXPECT_EQ(*out->organization.iccProfile, *embedded.iccProfile);
}

TEST(MediaCompressorTest, UnsupportedColourDataVersionIsRefused)
{
    PixelOrganization org = organization(ColorModelRGB, 3, false, 1006);
    std::vector<char> state = {0, 0, 0x27, 0x12, 1};  // version 10002
    org.auxData.assign(state.begin(), state.end());
    MediaCompressor compressor;
    // Compressing succeeds although the version, one above the accepted 10001, cannot be decoded:
    // the refusal comes when the form is read, and isValid() is false from then on.
    ASSERT_TRUE(compressor.compress(makeRaster(org, IntRect(0, 0, 16, 16), 2, 65535)));
    EXPECT_FALSE(compressor.decompress());
    EXPECT_FALSE(compressor.isValid());
    bool unsupported = false;
    // Decoding the same bytes directly also yields the reason, so a caller can tell an unsupported
    // version from a plain failure.
    EXPECT_FALSE(CompressedRasterForm::decode(compressor.compressedData(), nullptr, &unsupported));
    EXPECT_TRUE(unsupported);
}

TEST(MediaCompressorTest, NothingToCompressOrDecompress)
{
    MediaCompressor compressor;
    EXPECT_FALSE(compressor.decompress());
    EXPECT_EQ(compressor.compressedSize(), 0u);
    QTemporaryDir dir;
    // A compressor without a form must fail before it creates anything, or an empty file would be
    // left under the cache's name.
    EXPECT_FALSE(compressor.writeToDisk(dir.filePath("never.dng")).Succeeded());
    EXPECT_FALSE(QFile::exists(dir.filePath("never.dng")));
    EXPECT_FALSE(compressor.compress(nullptr));
    // A raster that exists but has no pixels is refused just as a null one is. It is copied into a
    // shared pointer because that is what compress() takes.
    BFImageBuffer empty(PixelOrganization(), IntRect(0, 0, 0, 0), 1);
    EXPECT_FALSE(compressor.compress(std::make_shared<BFImageBuffer>(empty)));
    EXPECT_FALSE(compressor.isValid());
}

TEST(MediaCompressorTest, DamagedFormsAreRefused)
{
    MediaCompressor source;
    ASSERT_TRUE(source.compress(makeRaster(organization(ColorModelRGB, 3, true, 1000), IntRect(0, 0, 100, 600), 2, 32768)));
    const QByteArray good = source.compressedData();
    // Proves that the undamaged form decodes, so each refusal below is due to the change made to
    // it.
    ASSERT_TRUE(CompressedRasterForm::decode(good));

    // Writing through operator[] detaches the copy from the shared data, so good stays intact for
    // the entries that follow.
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray flipped = good;
    // XOR with 0x10 turns over exactly one bit whatever the byte holds, so this entry always
    // differs from the original, and its length stays right.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    // All the original bytes are still there in front, so just the extra length can give this one
    // away.
    QByteArray padded = good + QByteArray(16, '\0');
    // The last entry passes its length, 16, because it contains a NUL: taken as a C string it
    // would end after three characters.
    const struct
    {
        const char* name;
        QByteArray form;
    } damaged[] = {
        {"truncated", good.left(good.size() - 100)},
        {"header only", good.left(20)},
        {"wrong magic", wrongMagic},
        {"one bit changed", flipped},
        {"wrong size", padded},
        {"not a form", QByteArray("II*\0 a TIFF, say", 16)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        MediaCompressor compressor;
        // Any bytes are accepted here; the damage is found by decompress(), after which the
        // compressor no longer counts as valid.
        compressor.setCompressedData(d.form);
        EXPECT_FALSE(compressor.decompress());
        EXPECT_FALSE(compressor.isValid());
    }
}

TEST(MediaCompressorTest, DiskFormIsTheFormByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("{00000000-0000-0000-0000-000000000001} Preview.dng");
    MediaCompressor compressor;
    BFImageBufferPtr in = makeRaster(organization(ColorModelRGB, 3, false, 1000), IntRect(0, 0, 2048, 2048), 2, 32768);
    ASSERT_TRUE(compressor.compress(in));
    ASSERT_TRUE(compressor.writeToDisk(path).Succeeded());

    // A second compressor, so its bytes can have come from nowhere but the file.
    MediaCompressor reread;
    ASSERT_TRUE(reread.readFromDisk(path).Succeeded());
    EXPECT_EQ(reread.compressedData(), compressor.compressedData());
    BFImageBufferPtr out = reread.decompress();
    ASSERT_TRUE(out);
    expectSameShape(*in, *out);

    // A failed read must also drop the form held before. Otherwise the compressor would go on to
    // deliver the earlier image as if it belonged to the missing file.
    EXPECT_FALSE(reread.readFromDisk(dir.filePath("missing.dng")).Succeeded());
    EXPECT_EQ(reread.compressedSize(), 0u);
    EXPECT_FALSE(reread.decompress());
}

// A new form replaces the file whole; neither a write nor a failed one
// leaves a temporary file behind in the cache's folder.
TEST(MediaCompressorTest, RewritingReplacesTheFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("{00000000-0000-0000-0000-000000000002} Thumb.dng");
    MediaCompressor first;
    // Writing does not check the bytes, so plain filler will do. The first content is much longer
    // than the second: overwriting in place without truncating would leave 4993 of the 5000 bytes
    // behind the 7 new ones.
    first.setCompressedData(QByteArray(5000, 'a'));
    ASSERT_TRUE(first.writeToDisk(path).Succeeded());
    MediaCompressor second;
    second.setCompressedData(QByteArray("shorter"));
    ASSERT_TRUE(second.writeToDisk(path).Succeeded());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("shorter"));
    // QDir::Hidden is needed to see temporary files whose names start with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});

    // The parent folder does not exist, and the write must fail without creating it; the listing
    // below includes folders for that reason.
    EXPECT_FALSE(second.writeToDisk(dir.filePath("no such folder/a.dng")).Succeeded());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(path).fileName()});
}

TEST(MediaCompressorTest, ParallelCompressAndDecompressOnSharedCompressors)
{
    PixelOrganization org = organization(ColorModelRGB, 3, false, 1006);
    std::vector<BFImageBufferPtr> rasters;
    std::vector<std::unique_ptr<MediaCompressor>> compressors;
    for (int i = 0; i < 4; ++i) {
        // Widths 200 to 203 make each area unique. Compressor k is always given raster k, so
        // whatever order the threads run in, a decoded raster must have that one area.
        rasters.push_back(makeRaster(org, IntRect(0, 0, 200 + i, 150), 2, 65535));
        compressors.push_back(std::make_unique<MediaCompressor>());
        // Filled before the threads start, so a decompress() that comes first still finds a form.
        ASSERT_TRUE(compressors.back()->compress(rasters.back()));
    }
    // The threads count failures here instead of asserting, and the single check happens on the
    // main thread after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own generator, as std::mt19937 must not be shared without a
            // lock. The seed fixes each thread's choices from run to run, though not how the
            // threads interleave.
            std::mt19937 random{unsigned(t)};
            for (int i = 0; i < 25; ++i) {
                size_t k = random() % compressors.size();
                if (random() % 2) {
                    if (!compressors[k]->compress(rasters[k]))
                        ++failures;
                } else {
                    BFImageBufferPtr out = compressors[k]->decompress();
                    if (!out || out->area != rasters[k]->area)
                        ++failures;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
