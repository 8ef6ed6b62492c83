/*
 * Pins down the byte layout and numbering of the records exchanged with the peer, and the helpers
 * that put text into them and take it out. Sizes, offsets and selectors are compared with literal
 * numbers, so a change to a record shows up here even if both ends of this code still agree. The
 * last tests cover how the peer's results and progress are turned into the host's values.
 */
#include "MessageText.h"
#include "PluginHostRules.h"
#include "PluginMessages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{

struct LayoutCase
{
    const char* name;
    std::size_t size;
    std::size_t expected;
};

// The compile-time checks live beside the records; this table keeps the
// lengths the peer relies on visible in a test report too.
TEST(PluginMessagesTest, RecordLengths)
{
    const LayoutCase cases[] = {
        {"msgPing", sizeof(msgPing), 4},
        {"msgPingResponse", sizeof(msgPingResponse), 4},
        {"msgSendEnvironment", sizeof(msgSendEnvironment), 36},
        {"msgSendOneImage", sizeof(msgSendOneImage), 608},
        {"msgOnOK", sizeof(msgOnOK), 4},
        {"msgSetParameters", sizeof(msgSetParameters), 36},
        {"msgSetParametersResponse", sizeof(msgSetParametersResponse), 8},
        {"msgGetParameters", sizeof(msgGetParameters), 36},
        {"msgGetParametersSizeResponse", sizeof(msgGetParametersSizeResponse), 8},
        {"msgReadScaledInputPixels", sizeof(msgReadScaledInputPixels), 76},
        {"msgReadScaledInputPixelsResponse", sizeof(msgReadScaledInputPixelsResponse), 8},
        {"msgReadScaledMaskPixels", sizeof(msgReadScaledMaskPixels), 76},
        {"msgReadScaledMaskPixelsResponse", sizeof(msgReadScaledMaskPixelsResponse), 12},
        {"msgWriteOutputPixels", sizeof(msgWriteOutputPixels), 76},
        {"msgWriteOutputPixelsResponse", sizeof(msgWriteOutputPixelsResponse), 8},
        {"msgApplyingInNewLayer", sizeof(msgApplyingInNewLayer), 8},
        {"msgFinishedRenderingImage", sizeof(msgFinishedRenderingImage), 12},
        {"msgDetaching", sizeof(msgDetaching), 8},
        {"msgGetNewLayerParametersResponse", sizeof(msgGetNewLayerParametersResponse), 204},
        {"msgPickColor", sizeof(msgPickColor), 20},
        {"msgConvertColor", sizeof(msgConvertColor), 24},
        {"msgProgressAndAbort", sizeof(msgProgressAndAbort), 16},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.size, c.expected) << c.name;
        // A record travels as one queue message, and the queue refuses a message longer than its
        // slot.
        EXPECT_LE(c.size, MessageSlotSize) << c.name;
    }
}

TEST(PluginMessagesTest, RecordsStartWithTheirSelector)
{
    msgSendOneImage image;
    msgWriteOutputPixels write;
    msgGetNewLayerParametersResponse layer;
    EXPECT_EQ(asMessageBase(image)->enSelector, 3);
    EXPECT_EQ(asMessageBase(write)->enSelector, 20);
    EXPECT_EQ(asMessageBase(layer)->enSelector, 29);
    EXPECT_EQ(asMessageBase(msgQuit{})->enSelector, 25);
    // An answer's selector is usually its request's plus one; the colour requests, tested further
    // down, are exceptions.
    EXPECT_EQ(msgGetParametersResponse::Selector, msgGetParameters::Selector + 1);
    EXPECT_EQ(msgReadScaledMaskPixelsResponse::Selector, msgReadScaledMaskPixels::Selector + 1);
}

TEST(PluginMessagesTest, WireRectangleIsLeftRightTopBottom)
{
    msgReadScaledInputPixels request;
    request.tile = WireRect::fromLTRB(10, 20, 110, 220);
    int32_t onWire[4];
    // The offset of 4 skips the selector. fromLTRB takes left, top, right, bottom, but the wire
    // keeps the two horizontal edges together: 10, 20, 110, 220 is stored as 10, 110, 20, 220.
    std::memcpy(onWire, reinterpret_cast<const unsigned char*>(&request) + 4, sizeof(onWire));
    EXPECT_EQ(onWire[0], 10);
    EXPECT_EQ(onWire[1], 110);
    EXPECT_EQ(onWire[2], 20);
    EXPECT_EQ(onWire[3], 220);
    EXPECT_EQ(request.tile.width(), 100);
    EXPECT_EQ(request.tile.height(), 200);
}

TEST(PluginMessagesTest, HostileRectangleExtentsDoNotOverflow)
{
    const WireRect r = WireRect::fromLTRB(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // The width is 4294967295, which fits no int32_t, so the subtraction has to be done in 64
    // bits.
    EXPECT_EQ(r.width(), int64_t(INT32_MAX) - INT32_MIN);
    // A right edge left of the left edge counts as empty, not just a width of zero.
    EXPECT_TRUE(WireRect::fromLTRB(5, 5, 4, 9).isEmpty());
}

TEST(PluginMessagesTest, ProfileNameSitsAtByte575)
{
    msgSendOneImage image;
    ASSERT_TRUE(MessageText::writeName(image.profileBufferName, "1234567"));
    // Read by byte position, as the peer finds the field. Byte 607 is the last of the 608 and has
    // to be zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&image);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 575)), "1234567");
    EXPECT_EQ(bytes[607], 0);
}

TEST(PluginMessagesTest, ReceivedRecordIsCopiedOutOfTheSlot)
{
    // Aligned because the raw bytes are read through a msgBase pointer below.
    alignas(8) unsigned char slot[MessageSlotSize] = {};
    msgFinishedRenderingImage sent;
    sent.imageId = 7;
    sent.result = -128;
    std::memcpy(slot, &sent, sizeof(sent));
    const auto got = messageAs<msgFinishedRenderingImage>(reinterpret_cast<const msgBase*>(slot));
    EXPECT_EQ(got.enSelector, 24);
    EXPECT_EQ(got.imageId, 7);
    EXPECT_EQ(got.result, -128);
}

TEST(PluginMessagesTest, OlderNumbering)
{
    // Pairs of current and older number, -1 where the older numbering has none. Number 4 has no
    // older counterpart, so 5 becomes 4 and 31 becomes 30; 32 and 33 have none either, so from 34
    // on the shift is three and 36 becomes 33.
    const int32_t cases[][2] = {{0, 0},  {3, 3},  {4, -1},  {5, 4},   {21, 20}, {22, 21}, {23, 22}, {31, 30},
                                {32, -1}, {33, -1}, {34, 31}, {36, 33}, {37, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(olderSelectorNumber(c[0]), c[1]) << "selector " << c[0];
}

// What a peer answers a request it does not serve: by the table, requests
// their answer (the colour requests their own selector), one-way messages
// and answers nothing, numbers past the table their selector + 1.
TEST(PluginMessagesTest, AnswersOfUnservedRequests)
{
    // 37 lies past the table and gets 38, but INT32_MAX gets -1 because adding one would overflow.
    const int32_t main[][2] = {{0, 1},   {1, -1},  {2, -1},  {5, -1},  {10, 11}, {14, 15},
                               {16, 17}, {18, 19}, {20, -1}, {24, -1}, {28, 29}, {30, 30},
                               {31, 31}, {32, 33}, {34, 35}, {36, -1}, {37, 38}, {-1, -1}, {INT32_MAX, -1}};
    for (const auto& c : main)
        EXPECT_EQ(answerSelectorOf(c[0]), c[1]) << "selector " << c[0];
    // The enlargement pair's: 15 reads input, 30 converts a colour, 31
    // corrects the display, 33 is progress.
    const int32_t older[][2] = {{0, 1},   {4, -1},  {9, 10},  {15, 16}, {17, 18}, {19, -1},
                                {30, 30}, {31, 32}, {32, -1}, {33, -1}, {34, 35}, {-3, -1}, {INT32_MAX, -1}};
    for (const auto& c : older)
        EXPECT_EQ(olderAnswerSelectorOf(c[0]), c[1]) << "older selector " << c[0];
}

TEST(MessageTextTest, NamesAreBoundedBothWays)
{
    // Seven characters and the terminator fill the field. A text that is too long is not cut: the
    // write fails and leaves the field empty.
    char field[8];
    EXPECT_TRUE(MessageText::writeName(field, "OutData"));
    EXPECT_EQ(MessageText::readName(field), "OutData");
    EXPECT_FALSE(MessageText::writeName(field, "OutData1")) << "no room for the terminator";
    EXPECT_EQ(MessageText::readName(field), "");

    // A peer that leaves out the terminator gets the field's bytes, no more.
    std::memset(field, 'x', sizeof(field));
    EXPECT_EQ(MessageText::readName(field), std::string(8, 'x'));
}

TEST(MessageTextTest, Utf16TextsAreBounded)
{
    msgSendOneImage image;
    const std::u16string name = u"B\u00e4ume \u6771";
    ASSERT_TRUE(MessageText::writeUtf16(image.documentName, sizeof(image.documentName), name));
    EXPECT_EQ(MessageText::readUtf16(image.documentName, sizeof(image.documentName)), name);

    // The field is 512 bytes, or 256 units; a text of 256 leaves no room for the terminator, so
    // 255 is the longest that fits.
    EXPECT_FALSE(MessageText::writeUtf16(image.documentName, sizeof(image.documentName), std::u16string(256, u'a')));
    EXPECT_TRUE(MessageText::readUtf16(image.documentName, sizeof(image.documentName)).empty());

    // Without a terminator the read has to stop at the end of the field, after 256 units.
    std::memset(image.documentName, 'a', sizeof(image.documentName));
    EXPECT_EQ(MessageText::readUtf16(image.documentName, sizeof(image.documentName)).size(), 256u);

    msgGetNewLayerParametersResponse layer;
    EXPECT_TRUE(MessageText::writeUtf16(layer.displayText, sizeof(layer.displayText), std::u16string(64, u'z')));
    EXPECT_EQ(MessageText::readUtf16(layer.displayText, sizeof(layer.displayText)).size(), 64u);
}

TEST(PluginHostRulesTest, FinishedRenderingResults)
{
    // Results without a rule of their own, such as 7 and -2, become -1, while -12100 and -128 are
    // mapped to -108 and 1.
    const int32_t cases[][2] = {{0, 0}, {1, 1}, {-1, -1}, {-108, -108}, {-12100, -108}, {-128, 1}, {7, -1}, {-2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(PluginHostRules::hostResultForFinishedRendering(c[0]), c[1]) << "result " << c[0];
}

TEST(PluginHostRulesTest, ProgressInTheHostRange)
{
    // The host counts to 10000. Half of the way from 0.2 to 0.6 is 0.4, hence 4000; with a total
    // of 0 the start of the range is returned.
    EXPECT_EQ(PluginHostRules::hostProgress(500, 1000, 0.2, 0.6), 4000);
    EXPECT_EQ(PluginHostRules::hostProgress(0, 1000, 0.2, 0.6), 2000);
    EXPECT_EQ(PluginHostRules::hostProgress(1000, 1000, 0.0, 1.0), 10000);
    EXPECT_EQ(PluginHostRules::hostProgress(5000, 1000, 0.0, 1.0), 10000) << "clamped to the range";
    EXPECT_EQ(PluginHostRules::hostProgress(500, 0, 0.3, 0.6), 3000) << "no division by zero";
}

TEST(PluginHostRulesTest, ProgressIsTruncatedNotRounded)
{
    struct Case
    {
        int32_t progress, total;
        double start, end;
        int32_t shown;
    };
    // Truncation happens once, on the finished sum. In the last row 0.00015 + 0.99985 * 2/3 gives
    // 6667.17, shown as 6667; cutting the two parts separately would give 1 + 6665 = 6666.
    const Case cases[] = {
        {500, 1000, 0.0, 1.0, 5000},
        {500, 1000, 0.5, 1.0, 7500},
        {2, 3, 0.0, 1.0, 6666},
        {1, 3, 0.5, 1.0, 6666},
        {2, 3, 0.00015, 1.0, 6667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginHostRules::hostProgress(c.progress, c.total, c.start, c.end), c.shown)
            << c.progress << "/" << c.total << " in " << c.start << ".." << c.end;
}

} // namespace
