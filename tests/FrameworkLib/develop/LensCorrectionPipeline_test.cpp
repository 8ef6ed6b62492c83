/*
 * Pins how undecided lens correction modes are filled in, when a set of modes calls for
 * correction, and what the pipeline hands back for an image. The mode tests push small tables of
 * values through the helpers and compare the resulting integers. The pipeline test builds a 16-bit
 * image, runs it through the pipeline and compares the result, sample by sample, with one
 * LensfunCorrector pass that gets the same lens numbers and edit.
 */
#include "LensCorrectionPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "LensCorrection.h"
#include "LensfunCorrector.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

namespace {

TEST(LensCorrectionModes, AutoBecomesProfileForRawAndOffOtherwise)
{
    struct Case
    {
        int fileType;
        QVariant in[3];
        int out[3];
    };
    // A mode of 0 is undecided and gets replaced, while other numbers stay: {3, 0, 1} becomes {3,
    // 1, 1}. File type 3 turns 0 into 2, types 1, 2 and 7 turn it into 1 in the first two places,
    // and type 1 gives 2 in the third. Text that is no number is treated like 0.
    const Case cases[] = {
        {1, {0, 0, 0}, {1, 1, 2}},
        {3, {0, 0, 0}, {2, 2, 2}},
        {7, {3, 0, 1}, {3, 1, 1}},
        {2, {QStringLiteral("x"), 3, 3}, {1, 3, 3}},
        {3, {1, 3, 1}, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        // The defaults are written back into the arguments, so each case works on copies.
        QVariant d = c.in[0], v = c.in[1], a = c.in[2];
        applyLensCorrectionDefaults(c.fileType, d, v, a);
        EXPECT_EQ(d.toInt(), c.out[0]) << c.fileType;
        EXPECT_EQ(v.toInt(), c.out[1]) << c.fileType;
        EXPECT_EQ(a.toInt(), c.out[2]) << c.fileType;
    }
    MediaParams params;
    ResolveLensCorrectionModes(QStringLiteral("/photos/a.NEF"), params);
    EXPECT_EQ(params.value(fourCharCode("LCep")).toInt(), 1);
    EXPECT_EQ(params.value(fourCharCode("LCec")).toInt(), 2);
}

TEST(LensCorrectionModes, NeedsCorrectionWhenEnabledAndNotAllOff)
{
    registerEditParameters();
    const auto params = [](QVariant enabled, int d, int v, int c) {
        MediaParams p;
        // An invalid QVariant leaves the key out altogether, which is a different input from
        // storing false.
        if (enabled.isValid())
            p.setValue(fourCharCode("LCel"), enabled);
        p.setValue(fourCharCode("LCep"), d);
        p.setValue(fourCharCode("LCev"), v);
        p.setValue(fourCharCode("LCec"), c);
        return p;
    };
    EXPECT_FALSE(NeedsLensCorrection(params(false, 1, 1, 1)));
    EXPECT_FALSE(NeedsLensCorrection(params(true, 2, 2, 2)));
    EXPECT_TRUE(NeedsLensCorrection(params(true, 2, 2, 3)));
    EXPECT_TRUE(NeedsLensCorrection(params(true, 0, 2, 2)));
    // With LCel absent the correction counts as enabled, and a single mode other than 2 is then
    // enough.
    EXPECT_TRUE(NeedsLensCorrection(params(QVariant(), 2, 1, 2)));
}

TEST(RunLensCorrectionPipeline, CorrectsTheWholeImageInTilesOrHandsTheSourceBack)
{
    const IntRect area(0, 0, 120, 80);
    auto source = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    source->maxValue = 65535;
    // The largest sample is 119 * 300 + 79 * 7 + 2 = 36255, so the ramp never wraps at 16 bits.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*source, x, y, c) = uint16_t(x * 300 + y * 7 + c);
    MediaParams edit;
    edit.setValue(fourCharCode("LCep"), 3);
    edit.setValue(fourCharCode("LMdb"), 60);
    ActiveItemRenderCacheInterface cache;
    // Comparing shared pointers compares addresses, so this demands the very same buffer and not
    // an equal copy.
    EXPECT_EQ(RunLensCorrectionPipeline(source, area, edit, 4, nullptr, cache, nullptr), source);

    auto correction = std::make_shared<LensCorrection>(1.0, 35.0f, 8.0f, 3.0f);
    const BFImageBufferPtr out = RunLensCorrectionPipeline(source, area, edit, 4, correction, cache, nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, area);
    EXPECT_EQ(out->maxValue, 65535);
    // Four tiles give what one corrector pass over the whole image gives.
    LensfunCorrector whole;
    whole.InitWithoutProfile(1.0, 35, 8, 3);
    whole.SetUp(edit, area);
    BFImageBuffer expected(source->organization, area, 2);
    expected.maxValue = 65535;
    whole.Apply(*source, expected);
    // Equality alone would also hold if both paths merely copied the source, so at least one
    // sample has to differ from it.
    bool changed = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*TypedSample<uint16_t>(*out, x, y, c), *TypedSample<uint16_t>(expected, x, y, c));
                changed = changed || *TypedSample<uint16_t>(*out, x, y, c) != *TypedSample<uint16_t>(*source, x, y, c);
            }
    EXPECT_TRUE(changed);
}

} // namespace
