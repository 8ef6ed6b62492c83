/*
 * Checks how colour models map to the host's colour spaces, and which image colour requests are
 * accepted before their pixels are touched. A fake host stands behind the tests: one callback
 * refuses each conversion and counts the call, the other draws a pixel from its first sample, so
 * corrected bytes can be foretold by hand. Requests begin valid and are spoiled case by case; an
 * empty answer from a check means acceptance. The call counter is shared by the whole file and has
 * to be zeroed before a test counts with it.
 */
#include "ColourServices.h"
#include "ImageColourRequest.h"
#include "MessageText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using hostplugin::ColourServices;
using hostplugin::ImageColourRequest;
using hostplugin::msgConvertByteImageColorSpace;
using hostplugin::OlderColorCorrect;

namespace {

int g_hostCalls = 0;

// Converts nothing, counting its calls.
int16_t refusingServices(void*, LvColorServicesInfo*)
{
    ++g_hostCalls;
    return -1;
}

// The display draws every pixel as its first sample in R, G and B.
int16_t firstSampleDisplay(void*, const LvPixelMap* map, uint8_t* bitmap, int32_t rowBytes)
{
    // The size is the difference of the bounds, so an area that starts elsewhere than at zero is
    // still drawn from the bitmap's first byte.
    for (int32_t y = 0; y < map->bounds.bottom - map->bounds.top; ++y)
        for (int32_t x = 0; x < map->bounds.right - map->bounds.left; ++x)
        {
            const uint8_t v = static_cast<const uint8_t*>(map->baseAddr)[y * map->rowBytes + x * map->colBytes];
            uint8_t* b = bitmap + y * rowBytes + 4 * x;
            // A drawn pixel takes four bytes, a leading 255 and then R, G and B: the samples 11,
            // 0, 0, 0 become 255, 11, 11, 11.
            b[0] = 255;
            b[1] = b[2] = b[3] = v;
        }
    return 0;
}

LvFilterRecord colourRecord()
{
    LvFilterRecord record{};
    record.abiVersion = LV_HOST_ABI_VERSION;
    record.recordSize = sizeof record;
    // Rectangles at 32 bits, as the plug-in switches them on.
    record.bigDocument = record.using32BitCoordinates = 1;
    record.colorServices = refusingServices;
    record.displayPixels = firstSampleDisplay;
    record.hostVersion = 12;
    return record;
}

// The valid request that the refusal cases spoil. Its rows are exact, 3 pixels x (3 colours + 1
// alpha) = 12 bytes, so a rowBytes of 11 is already too short.
msgConvertByteImageColorSpace rgbToGrey()
{
    msgConvertByteImageColorSpace r;
    r.rect = WireRect::fromLTRB(0, 0, 3, 2);
    r.rowBytes = 12;
    r.sourceModel = 0;
    r.sourceChannels = 3;
    r.sourceAlpha = 1;
    r.targetModel = 4;
    r.targetChannels = 1;
    MessageText::writeName(r.bufferName, "Conv1");
    return r;
}

} // namespace

TEST(ColourServices, ColourModelsAndHostSpacesMapByTheirTables)
{
    // Duotone and grey are the host's grey, anything unknown RGB; a host
    // space past grey is no colour model (666).
    const std::pair<int32_t, int32_t> toSpace[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {500, 4}, {1000, 0}, {-1, 0}};
    for (const auto& [model, space] : toSpace)
        EXPECT_EQ(ColourServices::servicesSpaceOf(model), space) << model;
    // Not a full inverse of the table above: model 500 goes to space 4, but space 4 comes back as
    // model 4.
    const std::pair<int32_t, int32_t> toModel[] = {{0, 0}, {3, 3}, {4, 4}, {5, 666}, {6, 666}, {-1, 666}};
    for (const auto& [space, model] : toModel)
        EXPECT_EQ(ColourServices::colourModelOf(space), model) << space;
}

TEST(ColourServices, AHostThatConvertsNothingLeavesTheOwnFormulasAndAnEqualPairNeedsNoCall)
{
    LvFilterRecord record = colourRecord();
    // Another host procedure than any earlier test's: probed afresh.
    record.host = &record;
    const ColourServices services(&record);
    // Zeroed after the constructor, so the nine calls counted below belong to the first convert,
    // which does the probing.
    g_hostCalls = 0;
    // -7 marks the components a conversion has to leave alone; grey fills the first one only.
    int16_t out[4] = {-7, -7, -7, -7};
    const int16_t rgb[4] = {10, 20, 30, 0};
    ASSERT_TRUE(services.convert(lvSpaceRGB, rgb, lvSpaceGray, out));
    // (10 + 20 + 30 + 1) / 3 = 20; the other components as they were.
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{20, -7, -7, -7}));
    EXPECT_EQ(g_hostCalls, 9) << "the probe's nine pairs, then no call for a pair it refused";
    // Equal spaces copy all four components, so the -7 marks from before are gone.
    EXPECT_TRUE(services.convert(lvSpaceLab, rgb, lvSpaceLab, out));
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{10, 20, 30, 0}));
    // Lab to RGB has no formula: the colour goes back as it came.
    const int16_t lab[4] = {50, 1, 2, 3};
    // The false result still comes with a written output: a caller finds the unconverted Lab
    // values in it, not its earlier contents.
    EXPECT_FALSE(services.convert(lvSpaceLab, lab, lvSpaceRGB, out));
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{50, 1, 2, 3}));
    EXPECT_EQ(g_hostCalls, 9);
}

TEST(ImageColourRequest, RequestsThatDoNotFitTheirPictureOrBufferAreRefused)
{
    // Three by two RGB pixels with alpha need rows of 12 and 24 bytes; grey
    // rows of 4 bytes (3 padded) need 8.
    struct Case
    {
        const char* what;
        void (*spoil)(msgConvertByteImageColorSpace&);
        int64_t bufferSize;
    };
    const Case cases[] = {
        {"fits", [](msgConvertByteImageColorSpace&) {}, 24},
        {"a path for a name", [](msgConvertByteImageColorSpace& r) { MessageText::writeName(r.bufferName, "../x"); }, 24},
        {"inverted", [](msgConvertByteImageColorSpace& r) { r.rect.right = -1; }, 24},
        // Rows of four-byte colours past a 32-bit length, whatever the buffer.
        {"too wide",
         [](msgConvertByteImageColorSpace& r) {
             // The source is made to fit, one grey row at a stride of INT32_MAX in a buffer of
             // 2**40 bytes, which leaves the width itself to be refused: INT32_MAX x 4 is about
             // 8.6 billion bytes.
             r.rect = WireRect::fromLTRB(0, 0, INT32_MAX, 1);
             r.sourceModel = 4, r.sourceChannels = 1, r.sourceAlpha = 0, r.rowBytes = INT32_MAX;
         },
         int64_t(1) << 40},
        {"16-bit", [](msgConvertByteImageColorSpace& r) { r.bytesPerChannel = 2; }, 24},
        {"Lab", [](msgConvertByteImageColorSpace& r) { r.sourceModel = 3; }, 24},
        {"grey with three channels", [](msgConvertByteImageColorSpace& r) { r.targetChannels = 3; }, 24},
        {"short rows", [](msgConvertByteImageColorSpace& r) { r.rowBytes = 11; }, 24},
        {"past the buffer", [](msgConvertByteImageColorSpace&) {}, 23},
        // CMYK results need rows of 12 bytes: 24 for two.
        {"a larger result", [](msgConvertByteImageColorSpace& r) { r.targetModel = 2, r.targetChannels = 4; }, 24},
        {"a result past the buffer",
         [](msgConvertByteImageColorSpace& r) {
             // The grey source takes only 2 rows x 3 = 6 of the 23 bytes, so it is the CMYK
             // result, 2 x 12 = 24, that does not fit.
             r.sourceModel = 4, r.sourceChannels = 1, r.sourceAlpha = 0, r.rowBytes = 3;
             r.targetModel = 2, r.targetChannels = 4;
         },
         23},
    };
    for (const Case& c : cases)
    {
        msgConvertByteImageColorSpace r = rgbToGrey();
        c.spoil(r);
        // The expected outcome hangs on the text in what: renaming one of these two cases turns
        // its expectation round.
        const bool fits = std::string(c.what) == "fits" || std::string(c.what) == "a larger result";
        EXPECT_EQ(ImageColourRequest::checkConversion(r, c.bufferSize).empty(), fits) << c.what;
    }

    OlderColorCorrect correct;
    correct.rect = WireRect::fromLTRB(0, 0, 2, 1);
    correct.rowBytes = 8;
    correct.totalChannels = 4;
    correct.colourChannels = 3;
    correct.alpha = 1;
    MessageText::writeName(correct.sourceName, "Src1");
    MessageText::writeName(correct.resultName, "Dst1");
    EXPECT_TRUE(ImageColourRequest::checkCorrection(correct, 8, 8).empty());
    EXPECT_FALSE(ImageColourRequest::checkCorrection(correct, 8, 7).empty()) << "the result's two pixels need 8 bytes";
    // Each variant starts from a copy of the accepted request, which itself stays unchanged.
    OlderColorCorrect stride = correct;
    stride.totalChannels = 5;
    EXPECT_FALSE(ImageColourRequest::checkCorrection(stride, 8, 8).empty()) << "channels that do not add up";
    OlderColorCorrect grey = correct;
    // Two grey pixels fit their row of 2 bytes, but written back in place as R, G and B they need
    // 6. There is no separate result buffer, hence the size of -1.
    grey.colourChannels = 1, grey.alpha = 0, grey.totalChannels = 1, grey.rowBytes = 2, grey.inPlace = 1;
    EXPECT_FALSE(ImageColourRequest::checkCorrection(grey, 8, -1).empty())
        << "in place needs room for R, G and B in each row";
}

TEST(ImageColourRequest, AnInPlaceCorrectionWritesPackedRgbRowsAtTheRequestsStride)
{
    LvFilterRecord record = colourRecord();
    const ColourServices services(&record);
    OlderColorCorrect r;
    r.rect = WireRect::fromLTRB(0, 0, 2, 2);
    r.rowBytes = 10;
    r.totalChannels = 4;
    r.colourChannels = 3;
    r.alpha = 1;
    r.inPlace = 1;
    MessageText::writeName(r.sourceName, "Src1");
    // Each row is two pixels of four bytes and two padding bytes of 99, which makes the stride of
    // 10.
    std::vector<uint8_t> source = {11, 0, 0, 0, 22, 0, 0, 0, 99, 99, 33, 0, 0, 0, 44, 0, 0, 0, 99, 99};
    ASSERT_TRUE(ImageColourRequest::checkCorrection(r, int64_t(source.size()), -1).empty());
    std::vector<uint8_t> bitmap;
    // With inPlace set the result pointer is null and the source is overwritten. The packed pixels
    // are shorter than the ones read, 6 bytes against 8, so the second pixel's last two zeros
    // survive in front of the padding.
    ASSERT_TRUE(ImageColourRequest::correct(services, r, source.data(), nullptr, bitmap));
    // Six bytes R G B R G B per row; the rest of each row as it was.
    EXPECT_EQ(source, (std::vector<uint8_t>{11, 11, 11, 22, 22, 22, 0, 0, 99, 99, 33, 33, 33, 44, 44, 44, 0, 0, 99, 99}));
}
