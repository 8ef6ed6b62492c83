// Masks and spot-heal lists before their own types are installed: they travel
// in their portable forms and still round-trip and reach the render hash.
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"

#include <QJsonArray>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {
const int BRst = fourCharCode("BRst");
const int SptF = fourCharCode("SptF");

// The codecs and the parameter registry are shared by the whole test program, so the fixture puts
// back what it takes out.
class PortableValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the setters below replace the installed codecs.
        m_strokes = *MediaParamsServices::strokeListCodec();
        m_spots = *MediaParamsServices::spotFixListCodec();
        MediaParamsServices::setStrokeListCodec({});
        MediaParamsServices::setSpotFixListCodec({});
        // The registered types of BRst and SptF depend on the installed codecs, so the table is
        // registered again after they are emptied.
        registerEditParameters();
    }
    void TearDown() override
    {
        MediaParamsServices::setStrokeListCodec(m_strokes);
        MediaParamsServices::setSpotFixListCodec(m_spots);
        // Without this second registration, later tests would still see the text and list types.
        registerEditParameters();
    }

private:
    MediaParamsServices::ValueCodec m_strokes;
    MediaParamsServices::ValueCodec m_spots;
};

TEST_F(PortableValues, RegisteredAsTextAndList)
{
    EXPECT_EQ(ParameterRegistry::instance().parameterAttribute(BRst), int(QMetaType::QString));
    EXPECT_EQ(ParameterRegistry::instance().parameterAttribute(SptF), int(QMetaType::QVariantList));
}

// The mask sits in the appended layer and the spot list in the global values, so both places go
// through the text.
TEST_F(PortableValues, RoundTripAndHash)
{
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(BRst, QStringLiteral("[[1,0,0]]"));
    edit.setValue(SptF, QVariantList{QVariantMap{{QStringLiteral("x"), 0.5}}});
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromXmlString(edit.toXmlString(false, QString(), false), read,
                                           MediaParams::JsonText));
    EXPECT_EQ(read, edit);
    EXPECT_EQ(read.renderHash(), edit.renderHash());

    // Each copy changes a single value, so a differing hash can only come from that value.
    MediaParams moved = edit;
    moved.setValue(SptF, QVariantList{QVariantMap{{QStringLiteral("x"), 0.75}}});
    EXPECT_NE(moved.renderHash(), edit.renderHash());
    MediaParams brushed = edit;
    brushed.setValue(BRst, QStringLiteral("[[2,0,0]]"));
    EXPECT_NE(brushed.renderHash(), edit.renderHash());
}
} // namespace
