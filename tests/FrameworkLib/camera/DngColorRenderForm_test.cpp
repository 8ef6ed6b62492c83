/*
 * Checks the byte form in which a DngColorRender saves its properties and optional dngSdkInfo. One
 * test goes out through serialize and back through deserialize; the others build the bytes with
 * QDataStream to vary the version or value types. Those hand-built forms must keep the order
 * version, property map, two flags.
 */
#include "DngColorRender.h"
#include "DngNegative.h"

#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <vector>

namespace {

// BExp 1.5 is the only property and both flags are false, so a caller can tell a form that was
// read from one that was refused.
std::vector<char> formWithVersion(qint32 version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << version << QMap<QString, QVariant>{{"BExp", 1.5}} << false << false;
    return std::vector<char>(bytes.begin(), bytes.end());
}

} // namespace

TEST(DngColorRenderForm, RoundTripKeepsPropertiesAndDefaults)
{
    DngColorRender state;
    DngNegative negative;
    negative.colorChannels = 3;
    negative.setCameraNeutral({0.5, 1.0, 0.75});
    state.setNegative(negative);
    state.setWhiteXY(0.31, 0.33);
    state.setDoubleValue("BBlk", 0.01);
    state.setDoubleValue("BExp", -0.5);
    state.setIntValue("ISO", 200);
    state.dngSdkInfo = std::make_shared<DNGSDKInfoProxy>();
    state.dngSdkInfo->exposure = 0.25;
    state.dngSdkInfo->shadows = 5.0;

    // Stale bytes show that serialize replaces the content: if it appended, the version would
    // start at index 3.
    std::vector<char> form(3, 'x');
    state.serialize(form);
    ASSERT_GE(form.size(), 4u);
    // Version first, big-endian.
    EXPECT_EQ(uint8_t(form[0]), 0x00);
    // 0x2711 is 10001, the version accepted in the next test.
    EXPECT_EQ(uint8_t(form[2]), 0x27);
    EXPECT_EQ(uint8_t(form[3]), 0x11);
    EXPECT_TRUE(DngColorRender::isSupportedVersion(form));

    DngColorRender back;
    back.deserialize(form);
    EXPECT_EQ(back.properties(), state.properties());
    EXPECT_DOUBLE_EQ(back.doubleValue("BExp"), -0.5);
    EXPECT_EQ(back.intValue("ISO"), 200);
    EXPECT_DOUBLE_EQ(back.whiteXY().x(), 0.31);
    ASSERT_TRUE(back.dngSdkInfo);
    EXPECT_DOUBLE_EQ(back.dngSdkInfo->exposure, 0.25);
    EXPECT_DOUBLE_EQ(back.dngSdkInfo->shadows, 5.0);
}

TEST(DngColorRenderForm, OtherVersionsAndEmptyInputLeaveNoProperties)
{
    struct Case {
        const char* name;
        std::vector<char> form;
        bool supported;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"version 10000", formWithVersion(10000), false},
        {"version 10001", formWithVersion(10001), true},
        {"too short", {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty input counts as supported although it loads nothing.
        EXPECT_EQ(DngColorRender::isSupportedVersion(c.form), c.supported);
        DngColorRender state;
        state.setDoubleValue("BBlk", 1.0);
        auto info = std::make_shared<DNGSDKInfoProxy>();
        state.dngSdkInfo = info;
        state.deserialize(c.form);
        if (c.supported && !c.form.empty()) {
            EXPECT_DOUBLE_EQ(state.doubleValue("BExp"), 1.5);
            EXPECT_FALSE(state.dngSdkInfo);
        } else {
            EXPECT_TRUE(state.isEmpty());
            // The same pointer must remain: refused or empty input clears the properties but keeps
            // the SDK info.
            EXPECT_EQ(state.dngSdkInfo, info);
        }
    }
}

TEST(DngColorRenderForm, ValuesOfOtherTypesAreRefusedUnread)
{
    // The form may come from a cache file: a value of a QtGui type (here a
    // pen, with bytes its loader would take for a width and a colour) must
    // not reach QtGui.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count 2 opens a QMap written by hand, with key and value pairs following.
    out << DngColorRender::kVersion << quint32(2);
    out << QStringLiteral("BExp") << QVariant(1.5);
    // A QVariant is streamed as type id, null flag, then payload.
    out << QStringLiteral("Pen ") << quint32(QMetaType::QPen) << qint8(0) << quint32(0xffffffffu) << double(1e300);
    out << false << false;
    DngColorRender state;
    state.deserialize(std::vector<char>(bytes.begin(), bytes.end()));
    // One refused value drops the whole map, including the valid BExp before it.
    EXPECT_TRUE(state.isEmpty());
}
