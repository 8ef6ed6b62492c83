#include <gtest/gtest.h>

#include <QtEndian>

#include <climits>

#include "BottomUpBlocks.h"
#include "FlattenedSettings.h"
#include "FourCharCode.h"
#include "ImageRecord.h"

using namespace amplon;

namespace {

QByteArray Entry(int key, int type, QByteArray const& payload, int size = INT_MIN)
{
    char header[9];
    qToLittleEndian<int32_t>(key, header);
    qToLittleEndian<int32_t>(size == INT_MIN ? payload.size() : size, header + 4);
    header[8] = char(type);
    return QByteArray(header, 9) + payload;
}

} // namespace

// 1200 x 700 in 500-pixel blocks: the bottom 500 rows first, then the top
// 200, each row left to right and cut at the edges.
TEST(BottomUpBlocks, RowsFromTheBottomEdgeUp)
{
    std::vector<IntRect> const blocks = BottomUpBlocks::Of(IntRect(0, 0, 1200, 700), 500);
    std::vector<IntRect> const expected{{0, 200, 500, 700}, {500, 200, 1000, 700}, {1000, 200, 1200, 700},
                                        {0, 0, 500, 200},   {500, 0, 1000, 200},   {1000, 0, 1200, 200}};
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(BottomUpBlocks::Of(IntRect(10, 10, 20, 20), 500), std::vector<IntRect>{IntRect(10, 10, 20, 20)});
    EXPECT_TRUE(BottomUpBlocks::Of(IntRect(0, 0, 0, 5), 500).empty());
}

// Text (with its zero counted), double, int32 and bool (4 bytes) travel; an
// entry of an unknown type is skipped whole; a size that is negative, runs
// past the end or does not fit its type refuses everything.
TEST(FlattenedSettings, RoundTripSkipsAndRefusals)
{
    FilterParameters const map{{FourCharCode("SEna"), QStringLiteral("Hafen")},
                           {FourCharCode("SSrw"), 2400.5},
                           {FourCharCode("Ssgr"), -3},
                           {FourCharCode("NLnl"), true}};
    QByteArray const bytes = FlattenedSettings::Write(map);
    // 4 headers of 9 bytes; "Hafen" + 0, 8, 4, 4 bytes of payload.
    EXPECT_EQ(bytes.size(), 4 * 9 + 6 + 8 + 4 + 4);
    FilterParameters back;
    QString why;
    ASSERT_TRUE(FlattenedSettings::Read(bytes, back, why));
    EXPECT_EQ(back, map);

    FilterParameters skipped;
    ASSERT_TRUE(FlattenedSettings::Read(Entry(1, 7, "xyz") + Entry(2, 0, QByteArray("ab\0", 3)), skipped, why));
    EXPECT_EQ(skipped, (FilterParameters{{2, QStringLiteral("ab")}}));

    for (QByteArray const& bad : {Entry(1, 0, "abc", -5), Entry(1, 0, "abc", 1000), Entry(1, 2, "abc"),
                                  Entry(1, 1, "abcd"), QByteArray("\1\0\0\0\4", 5)})
    {
        FilterParameters untouched{{9, 1}};
        EXPECT_FALSE(FlattenedSettings::Read(bad, untouched, why));
        EXPECT_EQ(untouched, (FilterParameters{{9, 1}}));
    }
}

// A name that fills its field without a terminator is read within it.
TEST(ImageRecord, NameIsReadWithinItsFieldAndLayoutsAreChecked)
{
    plugin::OneImage m;
    m.bytesPerChannel = 2;
    for (size_t i = 0; i < sizeof m.documentName; i += 2)
        qToLittleEndian<uint16_t>(u'a', m.documentName + i);
    m.layerArea = m.documentArea = m.selectionBounds = WireRect::fromLTRB(0, 0, 1200, 700);
    ImageRecord r;
    QString why;
    ASSERT_TRUE(ImageRecord::FromMessage(m, r, why)) << why.toStdString();
    EXPECT_EQ(r.name, QString(256, 'a'));
    EXPECT_EQ(r.layerArea, IntRect(0, 0, 1200, 700));
    plugin::OneImage bad = m;
    bad.bytesPerChannel = 4;
    EXPECT_FALSE(ImageRecord::FromMessage(bad, r, why));
    bad = m;
    bad.layerArea = WireRect::fromLTRB(0, 0, 100000, 100000);
    EXPECT_FALSE(ImageRecord::FromMessage(bad, r, why));
    bad = m;
    bad.layerArea = WireRect::fromLTRB(5, 0, 2, 10);
    EXPECT_FALSE(ImageRecord::FromMessage(bad, r, why));
    bad = m;
    bad.channels = 1;
    EXPECT_FALSE(ImageRecord::FromMessage(bad, r, why));
}

// A host's image is RGB of 3 colours, CMYK of 4 or grey of 1, with or
// without alpha; its description is what the preview and the renders read.
TEST(ImageRecord, RgbCmykAndGreyImagesAreTakenWithTheirModel)
{
    struct Case
    {
        int model, channels;
        bool taken;
    } const cases[] = {{0, 3, true}, {2, 4, true}, {4, 1, true}, {2, 3, false}, {4, 3, false}, {3, 3, false}, {0, 4, false}};
    for (Case const& c : cases)
        for (bool alpha : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "model " << c.model << ", " << c.channels << " channels, alpha " << alpha);
            plugin::OneImage m;
            m.colorModel = uint8_t(c.model);
            m.channels = uint8_t(c.channels);
            m.alpha = alpha ? 1 : 0;
            m.layerArea = m.documentArea = m.selectionBounds = WireRect::fromLTRB(0, 0, 40, 30);
            ImageRecord r;
            QString why;
            ASSERT_EQ(ImageRecord::FromMessage(m, r, why), c.taken) << why.toStdString();
            if (!c.taken)
                continue;
            PixelOrganization const o = r.Organization();
            EXPECT_EQ(int(o.colorModel), c.model);
            EXPECT_EQ(o.colorChannels, c.channels);
            EXPECT_EQ(o.hasAlpha, alpha);
            EXPECT_EQ(o.totalChannels, c.channels + (alpha ? 1 : 0));
        }
}
