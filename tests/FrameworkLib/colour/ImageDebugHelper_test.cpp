// Size presets, raw dumps and sample-size conversion of the debug helper.
#include "ImageDebugHelper.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// One colour channel gives the grey model and other counts give RGB, so the two-channel buffers
// below count as RGB. Alpha comes on top of the colour count: 3 with alpha makes four samples a
// pixel.
BFImageBufferPtr buffer(IntRect const& area, int colour, bool alpha, int bytes)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(colour == 1 ? ColorModelGray : ColorModelRGB, colour, alpha),
                                           area, bytes);
}

// A file that cannot be opened reads as an empty array, so a dump that was not written shows up as
// a failed size or byte comparison.
QByteArray contents(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ImageDebugHelper, SizePresets)
{
    ImageDebugHelper h;
    EXPECT_EQ(h.sizePreset, 5);
    EXPECT_EQ(h.width, 5000);
    EXPECT_EQ(h.height, 3000);
    EXPECT_EQ(h.channelCount, 3);
    // Setting the preset alone leaves width and height as they were; applySizePreset() copies the
    // sizes over.
    h.sizePreset = 0;
    h.applySizePreset();
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 32);
    h.sizePreset = 9;
    h.applySizePreset();
    EXPECT_EQ(h.width, 8688);
    // Preset 11 brings no size of its own: the width stays at the 8688 that preset 9 set.
    h.sizePreset = 11;
    h.applySizePreset();
    EXPECT_EQ(h.width, 8688);
    // Preset 10 is the custom size. The width of 10 asked for comes back as 32, while the height
    // of 100 is kept.
    h.setCustomSize(10, 100);
    h.applySizePreset();
    EXPECT_EQ(h.sizePreset, 10);
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 100);
}

TEST(ImageDebugHelper, RawDumps)
{
    QTemporaryDir dir;
    // The base carries neither size nor extension; writeRaw appends both, as in "_640x480x3.raw".
    QByteArray const base = (dir.path() + "/maxes").toLocal8Bit();
    ImageDebugHelper h;

    auto rgb16 = buffer(IntRect(0, 0, 640, 480), 3, false, 2);
    // With all other samples zero, the first one, 300 = 0x012C, must come out low byte first:
    // 0x2C, then 0x01. The file holds 640 * 480 * 3 samples of 2 bytes, 1843200 in all.
    std::memset(rgb16->data, 0, rgb16->bufferSize);
    *TypedSample<uint16_t>(*rgb16, 0, 0, 0) = 300;
    ASSERT_TRUE(h.writeRaw(base.constData(), *rgb16, -1, true));
    QByteArray const big = contents(dir.path() + "/maxes_640x480x3.raw");
    EXPECT_EQ(big.size(), 1843200);
    EXPECT_EQ(uint8_t(big[0]), 0x2C);
    EXPECT_EQ(uint8_t(big[1]), 0x01);
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.height, 480);

    // A 2 x 1 view at (5, 7) of a wider two-channel buffer.
    auto wide = buffer(IntRect(0, 0, 20, 10), 2, false, 1);
    std::memset(wide->data, 99, wide->bufferSize);
    // The rectangle's right and bottom are exclusive, and samples are addressed in the wide
    // buffer's coordinates. The 99s around the view would appear in the dump if its rows were read
    // from the wrong place.
    BFImageBuffer const view(*wide, IntRect(5, 7, 7, 8));
    uint8_t const samples[] = {10, 20, 30, 40};
    std::memcpy(TypedSample<uint8_t>(view, 5, 7, 0), samples, 4);
    ASSERT_TRUE(h.writeRaw(base.constData(), view, -1, true));
    // The pixels are (10, 20) and (30, 40). With true as the last argument the channels follow one
    // another, 10 30 20 40; with false the pixels stay whole, 10 20 30 40. A single channel gives
    // 20 40, and its name drops the channel count.
    EXPECT_EQ(contents(dir.path() + "/maxes_2x1x2.raw"), QByteArray("\x0a\x1e\x14\x28", 4));
    ASSERT_TRUE(h.writeRaw(base.constData(), view, -1, false));
    EXPECT_EQ(contents(dir.path() + "/maxes_2x1x2.raw"), QByteArray("\x0a\x14\x1e\x28", 4));
    ASSERT_TRUE(h.writeRaw(base.constData(), view, 1, false));
    EXPECT_EQ(contents(dir.path() + "/maxes_2x1.raw"), QByteArray("\x14\x28", 2));

    // A channel past the last: no file, but the size is recorded.
    auto rgba = buffer(IntRect(0, 0, 3, 2), 3, true, 4);
    // Index 3 would be the alpha sample, but only the three colour channels can be picked.
    EXPECT_FALSE(h.writeRaw((dir.path() + "/alpha").toLocal8Bit().constData(), *rgba, 3, true));
    EXPECT_FALSE(QFile::exists(dir.path() + "/alpha_3x2.raw"));
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.channelCount, 3);
    ASSERT_TRUE(h.writeRaw((dir.path() + "/alpha").toLocal8Bit().constData(), *rgba, -1, true));
    // Alpha is left out of a dump of all channels too: 6 pixels * 3 channels * 4 bytes is 72
    // bytes.
    EXPECT_EQ(QFile(dir.path() + "/alpha_3x2x3.raw").size(), 3 * 2 * 3 * 4);

    char name[64];
    std::strcpy(name, "unchanged");
    EXPECT_TRUE(h.rawFileName("x/y", *rgba, 0, name, sizeof name));
    EXPECT_STREQ(name, "x/y_3x2.raw");
    std::strcpy(name, "unchanged");
    // "x/y_3x2x3.raw" needs 13 characters and a terminator, so 11 bytes are too few; the name
    // already in the buffer must survive the failure.
    EXPECT_FALSE(h.rawFileName("x/y", *rgba, -1, name, 11));
    EXPECT_STREQ(name, "unchanged");
    std::string const longName(3000, 'a');
    EXPECT_FALSE(h.writeRaw(longName.c_str(), *rgba, -1, true));
    EXPECT_FALSE(h.writeRaw((dir.path() + "/none/x").toLocal8Bit().constData(), *rgba, -1, true));
}

// T has to match the buffer's bytes per sample, since the address is only reinterpreted as T.
template <typename T>
void setSample(BFImageBuffer& b, int x, T v)
{
    *TypedSample<T>(b, x, 0, 0) = v;
}

template <typename T>
T sample(BFImageBufferPtr const& b, int x)
{
    return *TypedSample<T>(*b, x, 0, 0);
}

TEST(ImageDebugHelper, SampleSizeConversion)
{
    ImageDebugHelper h;
    IntRect const row(0, 0, 4, 1);
    auto bytes = buffer(row, 1, false, 1);
    uint8_t const b8[] = {1, 2, 128, 255};
    for (int x = 0; x < 4; ++x)
        setSample(*bytes, x, b8[x]);
    // An empty area asks for the whole source, and a maximum of 0 for the default of the target
    // size: 32768 for two bytes, 1 for floats. Results are cut, not rounded: 1 * 32768 / 255 is
    // 128.5 and gives 128.
    auto to16 = h.convertImage(*bytes, 2, IntRect(), 0.0f);
    EXPECT_EQ(to16->maxValue, 32768);
    uint16_t const e16[] = {128, 257, 16448, 32768};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(sample<uint16_t>(to16, x), e16[x]) << x;
    auto toFloat = h.convertImage(*bytes, 4, IntRect(), 0.0f);
    EXPECT_EQ(toFloat->maxValue, 1);
    EXPECT_EQ(sample<float>(toFloat, 3), 1.0f);
    EXPECT_EQ(sample<float>(toFloat, 0), 1.0f * (1.0f / 255.0f));

    auto shorts = buffer(row, 1, false, 2);
    uint16_t const s16[] = {128, 129, 32768, 65535};
    for (int x = 0; x < 4; ++x)
        setSample(*shorts, x, s16[x]);
    // 128 * 255 / 32768 is 0.996 and falls to 0, while 129 gives 1.004 and so 1. 65535 lies past
    // the 16-bit maximum of 32768 and stops at 255.
    auto to8 = h.convertImage(*shorts, 1, IntRect(), 0.0f);
    uint8_t const e8[] = {0, 1, 255, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(sample<uint8_t>(to8, x), e8[x]) << x;
    auto shortsToFloat = h.convertImage(*shorts, 4, IntRect(), 0.0f);
    EXPECT_EQ(sample<float>(shortsToFloat, 3), 1.0f);

    auto floats = buffer(IntRect(0, 0, 5, 1), 1, false, 4);
    float const f[] = {0.5f, 1.0f, 1.7f, -0.3f, std::numeric_limits<float>::quiet_NaN()};
    for (int x = 0; x < 5; ++x)
        setSample(*floats, x, f[x]);
    // 0.5 * 255 = 127.5 is cut to 127; values above 1 stop at the maximum, and negative ones and
    // NaN end at 0.
    auto floatTo8 = h.convertImage(*floats, 1, IntRect(), 0.0f);
    uint8_t const ef[] = {127, 255, 255, 0, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(sample<uint8_t>(floatTo8, x), ef[x]) << x;
    // 1.7 stops at the default maximum of 32768, although the sample type could hold more.
    auto floatTo16 = h.convertImage(*floats, 2, IntRect(), 0.0f);
    EXPECT_EQ(sample<uint16_t>(floatTo16, 0), 16384);
    EXPECT_EQ(sample<uint16_t>(floatTo16, 2), 32768);
    auto hundred = h.convertImage(*floats, 1, IntRect(), 100.0f);
    EXPECT_EQ(hundred->maxValue, 100);
    EXPECT_EQ(sample<uint8_t>(hundred, 0), 50);

    // Same size: copied bits whatever the maximum.
    auto same = h.convertImage(*bytes, 1, IntRect(), 100.0f);
    EXPECT_EQ(same->maxValue, 100);
    EXPECT_EQ(sample<uint8_t>(same, 3), 255);

    // Areas: outside the source gives the whole source; an empty one stays empty.
    EXPECT_EQ(h.convertImage(*bytes, 2, IntRect(0, 0, 9, 9), 0.0f)->area, row);
    EXPECT_EQ(h.convertImage(*bytes, 2, IntRect(1, 0, 3, 1), 0.0f)->area, IntRect(1, 0, 3, 1));

    auto rgba = buffer(IntRect(0, 0, 1, 1), 3, true, 1);
    uint8_t* p = TypedSample<uint8_t>(*rgba, 0, 0, 0);
    p[0] = 0;
    p[1] = 51;
    p[2] = 102;
    p[3] = 255;
    auto rgbaFloat = h.convertImage(*rgba, 4, IntRect(), 0.0f);
    EXPECT_TRUE(rgbaFloat->organization.hasAlpha);
    EXPECT_EQ(TypedSample<float>(*rgbaFloat, 0, 0, 0)[3], 1.0f);
}

}  // namespace
