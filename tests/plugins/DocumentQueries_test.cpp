// What the host's filter record says about the document: channel counts by
// kind and by image mode, transparency, filter cases, depth and the areas
// of a floating selection.

#include "DocumentQueries.h"

#include <gtest/gtest.h>

using namespace hostplugin;

namespace {

// A record of this interface with its counts by kind (all 0 unless set).
LvFilterRecord fullRecord()
{
    LvFilterRecord r{};
    r.abiVersion = LV_HOST_ABI_VERSION;
    r.recordSize = sizeof r;
    r.depth = 8;
    return r;
}

} // namespace

TEST(DocumentQueries, PlanesCountedByKindGiveTheChannelCounts)
{
    struct Case
    {
        const char* what;
        int32_t mode, planes;
        int in[5];  // layer, transparency, masks, inverted masks, outside any layer
        int out[5];
        int inputs, outputs, inputsWithMask, outputsWithMask, colours, coloursWithMask;
        bool inOpacity, hasOpacity;
    };
    const Case cases[] = {
        // The RGB layer with transparency of the record's own example.
        {"RGB layer with transparency", 3, 4, {3, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, 4, 4, 4, 4, 3, 3, true, true},
        {"output without the transparency", 3, 4, {3, 1, 0, 0, 0}, {3, 0, 0, 0, 0}, 4, 3, 4, 3, 3, 3, true, false},
        {"layer mask and inverted mask", 3, 4, {3, 1, 1, 1, 0}, {3, 1, 1, 0, 0}, 4, 4, 6, 5, 3, 5, true, true},
        {"flat CMYK image", 4, 4, {0, 0, 0, 0, 4}, {0, 0, 0, 0, 4}, 4, 4, 4, 4, 4, 4, false, false},
        // No counts at all: planes says, the colour channels are the mode's.
        {"CMYK without counts", 4, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 4, 4, 4, 4, 4, 4, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LvFilterRecord r = fullRecord();
        r.imageMode = c.mode;
        r.planes = c.planes;
        r.inLayerPlanes = c.in[0];
        r.inTransparencyMask = c.in[1];
        r.inLayerMasks = c.in[2];
        r.inInvertedLayerMasks = c.in[3];
        r.inNonLayerPlanes = c.in[4];
        r.outLayerPlanes = c.out[0];
        r.outTransparencyMask = c.out[1];
        r.outLayerMasks = c.out[2];
        r.outInvertedLayerMasks = c.out[3];
        r.outNonLayerPlanes = c.out[4];
        EXPECT_EQ(DocumentQueries::inputChannels(&r), c.inputs);
        EXPECT_EQ(DocumentQueries::outputChannels(&r), c.outputs);
        EXPECT_EQ(DocumentQueries::inputChannelsWithLayerMask(&r), c.inputsWithMask);
        EXPECT_EQ(DocumentQueries::outputChannelsWithLayerMask(&r), c.outputsWithMask);
        EXPECT_EQ(DocumentQueries::colorChannels(&r), c.colours);
        EXPECT_EQ(DocumentQueries::colorChannelsWithLayerMask(&r), c.coloursWithMask);
        EXPECT_EQ(DocumentQueries::inOpacity(&r), c.inOpacity);
        EXPECT_EQ(DocumentQueries::inAlpha(&r), c.inOpacity);
        EXPECT_EQ(DocumentQueries::hasOpacity(&r), c.hasOpacity);
        EXPECT_EQ(DocumentQueries::outAlpha(&r), c.hasOpacity);
        EXPECT_EQ(DocumentQueries::hasLayerMask(&r), c.in[2] == 1 || c.in[3] == 1);
    }
}

// Without counts the image mode says how many colour channels there are:
// grey and duotone have one at every depth, CMYK four, multichannel its
// planes, every other mode three.
TEST(DocumentQueries, TheImageModeGuessesTheColourChannels)
{
    const std::pair<int32_t, int> cases[] = {
        {1, 1}, {8, 1}, {10, 1}, {15, 1}, {17, 1}, {4, 4}, {13, 4}, {7, 5}, {14, 5},
        {3, 3}, {9, 3}, {11, 3}, {12, 3}, {16, 3}, {2, 3}, {0, 3}, {99, 3},
    };
    for (const auto& [mode, colours] : cases)
    {
        LvFilterRecord r = fullRecord();
        r.imageMode = mode;
        r.planes = 5;
        EXPECT_EQ(DocumentQueries::colorChannelsGuess(&r), colours) << mode;
        EXPECT_EQ(DocumentQueries::colorChannels(&r), colours) << mode;
    }
}

// A record of no planes at all has a transparency plane when it has one
// plane more than its mode's colour channels; an older record without
// counts has its own flag.
TEST(DocumentQueries, TransparencyWithoutCountsComesFromTheRecordsFlagOrTheMode)
{
    LvFilterRecord r = fullRecord();
    r.imageMode = 3;
    r.planes = 4;
    r.hasTransparency = 1;
    EXPECT_TRUE(DocumentQueries::inAlpha(&r));
    EXPECT_TRUE(DocumentQueries::outAlpha(&r));
    r.outPlanes = 3;
    EXPECT_FALSE(DocumentQueries::outAlpha(&r));
    EXPECT_EQ(DocumentQueries::outputChannels(&r), 3);

    LvFilterRecord none = fullRecord();
    none.imageMode = 3;
    EXPECT_FALSE(DocumentQueries::inAlpha(&none));
    EXPECT_FALSE(DocumentQueries::inOpacity(&none));

    LvFilterRecord older = fullRecord();
    older.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
    older.planes = 2;
    older.imageMode = 1;
    older.hasTransparency = 1;
    EXPECT_EQ(DocumentQueries::inputChannels(&older), 2);
    EXPECT_TRUE(DocumentQueries::inOpacity(&older));
    EXPECT_EQ(DocumentQueries::colorChannels(&older), 1);
}

TEST(DocumentQueries, TheFilterCaseSaysWhatTheFilterChanges)
{
    struct Case
    {
        int32_t filterCase, haveMask;
        bool entire, backgroundNoSelection, background, selection, layerWithoutSelection;
    };
    const Case cases[] = {
        {1, 0, true, true, true, false, false},    {2, 1, false, false, true, true, false},
        {2, 0, true, false, true, true, false},    {3, 0, false, false, false, false, false},
        {4, 0, true, false, false, false, true},   {5, 0, true, false, false, true, false},
        {5, 1, false, false, false, true, false},  {6, 1, true, false, false, false, true},
        {7, 1, false, false, false, true, false},  {7, 0, true, false, false, true, false},
        {0, 0, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << c.filterCase << ", mask " << c.haveMask);
        LvFilterRecord r = fullRecord();
        r.filterCase = c.filterCase;
        r.haveMask = c.haveMask;
        EXPECT_EQ(DocumentQueries::filteringEntireImage(&r), c.entire);
        EXPECT_EQ(DocumentQueries::backgroundNoSelection(&r), c.backgroundNoSelection);
        EXPECT_EQ(DocumentQueries::backgroundLayer(&r), c.background);
        EXPECT_EQ(DocumentQueries::selectionExists(&r), c.selection);
        EXPECT_EQ(DocumentQueries::layerWithoutSelection(&r), c.layerWithoutSelection);
    }
}

TEST(DocumentQueries, DepthColourSpaceChannelsAndTheHostsThread)
{
    const std::pair<int32_t, int> spaces[] = {{4, 1}, {2, 4}, {0, 3}, {3, 3}, {500, 3}, {666, 3}};
    for (const auto& [model, channels] : spaces)
        EXPECT_EQ(DocumentQueries::colorSpaceChannels(model), channels) << model;
    const std::pair<int32_t, int> depths[] = {{0, 8}, {8, 8}, {16, 16}, {32, 32}};
    for (const auto& [depth, bits] : depths)
    {
        LvFilterRecord r = fullRecord();
        r.depth = depth;
        EXPECT_EQ(DocumentQueries::bitsPerChannel(&r), bits) << depth;
        EXPECT_EQ(DocumentQueries::bytesPerChannel(&r), bits / 8) << depth;
    }
    EXPECT_FALSE(DocumentQueries::isLayerMask());
    EXPECT_EQ(DocumentQueries::hostWindowId(), 0);
    EXPECT_TRUE(DocumentQueries::currentThreadIsMainThread());
}

// A floating selection is placed at its coordinates with the image's size;
// its whole size is the image's. Otherwise the filter rectangle and the
// image size. Both widths, as the record has them in force.
TEST(DocumentQueries, AFloatingSelectionsAreaIsPlacedAtItsCoordinates)
{
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "32 bits" : "16 bits");
        LvFilterRecord r = fullRecord();
        r.bigDocument = r.using32BitCoordinates = wide ? 1 : 0;
        r.filterRect = LvRect32{1, 2, 3, 4};
        r.filterRect16 = LvRect16{1, 2, 3, 4};
        r.imageSize = LvPoint32{20, 10};
        r.imageSize16 = LvPoint16{20, 10};
        r.wholeSize = LvPoint32{50, 40};
        r.wholeSize16 = LvPoint16{50, 40};
        r.floatCoord = LvPoint32{7, 9};
        r.floatCoord16 = LvPoint16{7, 9};
        WireRect f = DocumentQueries::actualFilterRect(&r);
        EXPECT_EQ((std::vector<int32_t>{f.left, f.top, f.right, f.bottom}), (std::vector<int32_t>{1, 2, 3, 4}));
        WireRect s = DocumentQueries::actualImageSize(&r);
        EXPECT_EQ((std::vector<int32_t>{s.left, s.top, s.right, s.bottom}), (std::vector<int32_t>{0, 0, 20, 10}));

        r.isFloating = 1;
        r.filterCase = lvCaseFloatingSelection;
        f = DocumentQueries::actualFilterRect(&r);
        EXPECT_EQ((std::vector<int32_t>{f.left, f.top, f.right, f.bottom}), (std::vector<int32_t>{7, 9, 27, 19}));
        s = DocumentQueries::actualImageSize(&r);
        EXPECT_EQ((std::vector<int32_t>{s.left, s.top, s.right, s.bottom}), (std::vector<int32_t>{0, 0, 50, 40}));
        EXPECT_FALSE(DocumentQueries::filteringEntireImage(&r));
    }
}
