/*
 * Checks the setting information of an edit: a plain name, category and description next to maps
 * of the same texts by language. setSettingInfo writes them, clearSettingInfo takes the name back
 * out, settingInfo reads them for a given filter, and localiseSettingInfo fills the plain values
 * from the maps. The language comes from the shared AppEnvironment, so a test that changes it must
 * restore it.
 */
#include "AppEnvironment.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {
const int SEna = fourCharCode("SEna");
const int SEca = fourCharCode("SEca");
const int SEde = fourCharCode("SEde");
const int SEls = fourCharCode("SEls");
const int SEld = fourCharCode("SEld");

// The description emptydesc is stored in SEde as it stands but gets no en-us entry in SEld.
TEST(MediaParamsSettingInfo, SetWritesEnglishEntriesOfEveryLayer)
{
    MediaParams edit;
    edit.appendLayer();
    edit.setSettingInfo(QStringLiteral("Warm"), QStringLiteral("Film"), QStringLiteral("emptydesc"));
    for (int layer = 0; layer < 2; ++layer) {
        EXPECT_EQ(edit.value(SEna, layer), QVariant(QStringLiteral("Warm")));
        EXPECT_EQ(edit.value(SEls, layer).toMap().value(QStringLiteral("en-us")), QVariant(QStringLiteral("Warm")));
        EXPECT_EQ(edit.value(SEde, layer), QVariant(QStringLiteral("emptydesc")));
        EXPECT_FALSE(edit.value(SEld, layer).toMap().contains(QStringLiteral("en-us")));
    }
}

// Clearing takes the name out of SEna and SEls but leaves the description in SEde. The layer's own
// name Mine gives way to the automatic one, Layer 1 for index 0.
TEST(MediaParamsSettingInfo, ClearGivesBackTheAutomaticName)
{
    MediaParams edit;
    edit.setSettingInfo(QStringLiteral("Warm"), QStringLiteral("Film"), QStringLiteral("D"));
    edit.setValue(fourCharCode("pLNa"), QStringLiteral("Mine"));
    edit.clearSettingInfo(0);
    EXPECT_FALSE(edit.layer(0).values.contains(SEna));
    EXPECT_FALSE(edit.layer(0).values.contains(SEls));
    EXPECT_TRUE(edit.layer(0).values.contains(SEde));
    EXPECT_EQ(edit.layer(0).name, QStringLiteral("Layer 1"));
    EXPECT_TRUE(edit.layer(0).autoName);
}

TEST(MediaParamsSettingInfo, InfoOfThisProductAndFilterOnly)
{
    MediaParams edit;
    edit.setSettingInfo(QStringLiteral("Warm"), QStringLiteral("Film"), QStringLiteral("D"));
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromXmlString(edit.toXmlString(false, QStringLiteral("Lumivane"), false), read,
                                           MediaParams::JsonText));
    QString name, category, description;
    EXPECT_TRUE(read.settingInfo(QString(), name, category, description));
    EXPECT_EQ(name, QStringLiteral("Warm"));
    EXPECT_EQ(description, QStringLiteral("D"));
    EXPECT_TRUE(read.settingInfo(QStringLiteral("Lumivane"), name, category, description));
    EXPECT_FALSE(read.settingInfo(QStringLiteral("Other"), name, category, description));
    // name still held Warm from the calls before, so a refused call must empty its outputs.
    EXPECT_TRUE(name.isEmpty());
}

// The language maps stand in baseLayer here, and their texts win over the plain New Preset and
// Custom. de-de is the sole language, so it is used whatever the program's language is.
TEST(MediaParamsSettingInfo, OldFilesKeepTheSettingInTheBaseLayer)
{
    const QByteArray text
        = "[{\"header\":{\"bfxml_version\":\"20210901\",\"set\":\"Lumivane X7\"}},"
          "{\"baseLayer\":{\"SEna\":\"New Preset\",\"SEca\":\"Custom\",\"SEls\":{\"de-de\":\"Warm\"},"
          "\"SElc\":{\"de-de\":\"Film\"},\"SEld\":{\"de-de\":\"D\"}}},{\"layer0\":[[],{}]}]";
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromBytes(text, read, MediaParams::JsonText, false));
    EXPECT_EQ(read.value(SEna), QVariant(QStringLiteral("Warm")));
    EXPECT_EQ(read.value(SEca), QVariant(QStringLiteral("Film")));
}

TEST(MediaParamsSettingInfo, LanguageThatSortsFirstWhenNeitherProgramNorEnglish)
{
    MediaParams edit;
    edit.setValue(SEls, QVariantMap{{QStringLiteral("ja-jp"), QStringLiteral("J")}, {QStringLiteral("de-de"), QStringLiteral("D")}});
    // The outcome is kept in a variable so that the locale is restored before anything is checked.
    const QString locale = AppEnvironment::instance().localeName();
    // The maps have neither French nor English, so the first key in sort order is taken: de-de
    // comes before ja-jp.
    AppEnvironment::instance().setLocaleName(QStringLiteral("fr_FR"));
    const bool localised = edit.localiseSettingInfo(false);
    AppEnvironment::instance().setLocaleName(locale);
    EXPECT_TRUE(localised);
    EXPECT_EQ(edit.value(SEna), QVariant(QStringLiteral("D")));
}

// The layer's own name wins over the setting name Warm, even with SEmo set.
TEST(MediaParamsSettingInfo, UserNamedLayerShowsItsOwnName)
{
    MediaParams edit;
    edit.setValue(SEna, QStringLiteral("Warm"));
    edit.setValue(fourCharCode("SEmo"), true);
    edit.setValue(fourCharCode("pLNa"), QStringLiteral("Mine"));
    EXPECT_EQ(edit.layer(0).displayName(), QStringLiteral("Mine"));
    edit.setValue(fourCharCode("PRbr"), QStringLiteral("Custom brush"));
    EXPECT_TRUE(edit.layer(0).isModified());
}

} // namespace
