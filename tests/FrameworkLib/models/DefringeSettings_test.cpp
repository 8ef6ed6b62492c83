/*
 * Checks how the defringe settings keep their JSON data within fixed ranges and announce changes.
 * Reading and setting treat bad values differently: fromJson() pulls numbers into range and
 * replaces wrong types with defaults, while the setters drop a value outside the range and leave
 * the data as it was. Text that is not a JSON object is refused as a whole. Signals differ too:
 * the global numbers change silently, the two flags announce only real changes, and accepted entry
 * edits announce each time. QSignalSpy counts are running totals within a test, so a step added in
 * the middle shifts the numbers after it.
 */
#include "DefringeSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Text that is not a JSON object gives an empty object, so checks on its keys then fail instead of
// crashing.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
} // namespace

TEST(DefringeSettings, NewObjectHoldsTheDefaults)
{
    DefringeSettings settings;
    const QJsonObject object = parsed(settings.toJson());
    EXPECT_EQ(object.value("enabled"), QJsonValue(false));
    EXPECT_EQ(object.value("temporaryEntry"), QJsonValue(false));
    // This is 0.2 in single precision widened to double. The comparison is exact, so a plain 0.2
    // would not match.
    EXPECT_EQ(object.value("saturation").toDouble(), 0.20000000298023224);
    EXPECT_EQ(object.value("size").toDouble(), 3.0);
    EXPECT_EQ(object.value("radialWeight").toDouble(), 0.0);
    EXPECT_EQ(object.value("sensitivity").toDouble(), 0.20000000298023224);
    EXPECT_EQ(object.value("entries"), QJsonValue(QJsonArray()));
    // Together with the seven checks above this shows that no further key is written by a new
    // object.
    EXPECT_EQ(object.size(), 7);
    EXPECT_EQ(settings.numEntries(), 0);
}

TEST(DefringeSettings, ReadingNormalisesTypesAndRanges)
{
    struct Case
    {
        const char *text;
        double size;
        double saturation;
        int entries;
    };
    // In order: 25 is cut to 10; a text in place of a number gives the default 3; 0 and -1 are
    // raised to 1 and 0; an object in place of the list gives no entries; a list keeps its length
    // even where an element is not an object.
    const QList<Case> cases = {
        {R"({"size": 25})", 10.0, 0.20000000298023224, 0},
        {R"({"size": "big"})", 3.0, 0.20000000298023224, 0},
        {R"({"size": 0, "saturation": -1})", 1.0, 0.0, 0},
        {R"({"entries": {"hue": 5}})", 3.0, 0.20000000298023224, 0},
        {R"({"entries": [7, {}]})", 3.0, 0.20000000298023224, 2},
    };
    for (const Case &c : cases) {
        // A new object for each row, because values missing from the text are expected at their
        // defaults.
        DefringeSettings settings;
        // Repaired values still count as a successful read; false is kept for text that is refused
        // altogether.
        EXPECT_TRUE(settings.fromJson(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(settings.size(), c.size) << c.text;
        EXPECT_EQ(settings.saturation(), c.saturation) << c.text;
        EXPECT_EQ(settings.numEntries(), c.entries) << c.text;
    }
}

TEST(DefringeSettings, RejectedTextLeavesTheSettings)
{
    DefringeSettings settings;
    // Values other than the defaults, so that a reset by the refused reads below would be noticed.
    ASSERT_TRUE(settings.fromJson(R"({"size": 5, "enabled": true})"));
    const QJsonObject before = settings.jsonObject();
    EXPECT_FALSE(settings.fromJson("not json"));
    // Valid JSON, but a list and not an object, so it is refused like broken text.
    EXPECT_FALSE(settings.fromJson("[1, 2]"));
    EXPECT_EQ(settings.jsonObject(), before);
    EXPECT_TRUE(settings.isEnabled());
}

TEST(DefringeSettings, EntriesAreNormalised)
{
    DefringeSettings settings;
    // Traced: hue 400 becomes 360 and -10 becomes 0, shift -45 becomes -30, range 61 becomes 60
    // and a missing range 10. "no" is not a boolean, so the entry keeps the default, active. The
    // bare 5 becomes an entry made of defaults.
    ASSERT_TRUE(settings.fromJson(R"({"entries": [
        {"hue": 400, "hueShift": -45},
        {"hue": -10, "isActive": "no", "isStandard": true, "hueRange": 61},
        5]})"));
    ASSERT_EQ(settings.numEntries(), 3);
    EXPECT_EQ(settings.hue(0), 360.0);
    EXPECT_EQ(settings.hueShift(0), -30.0);
    EXPECT_EQ(settings.hueRange(0), 10.0);
    EXPECT_TRUE(settings.isEntryActive(0));
    EXPECT_FALSE(settings.isStandard(0));
    EXPECT_EQ(settings.hue(1), 0.0);
    EXPECT_EQ(settings.hueRange(1), 60.0);
    EXPECT_TRUE(settings.isEntryActive(1));
    EXPECT_TRUE(settings.isStandard(1));
    EXPECT_EQ(settings.hue(2), 0.0);
    EXPECT_EQ(settings.hueShift(2), 0.0);
    EXPECT_EQ(settings.hueRange(2), 10.0);
    EXPECT_TRUE(settings.isEntryActive(2));
    EXPECT_FALSE(settings.isStandard(2));
}

TEST(DefringeSettings, SettersIgnoreValuesOutsideTheRange)
{
    DefringeSettings settings;
    // Two entries make 0 and 1 the valid indexes; 2, 5 and -1 below are outside. They are added
    // before the spy is attached, as adding an entry sends a signal itself.
    settings.addEntry();
    settings.addEntry();
    QSignalSpy changed(&settings, &DefringeSettings::dataChanged);
    const QJsonObject before = settings.jsonObject();

    settings.setSize(0.5);
    settings.setSaturation(1.5);
    settings.setRadialWeight(-0.1);
    settings.setSensitivity(2.0);
    settings.setHueRange(0, 61);
    settings.setHueShift(0, 31);
    settings.setHue(5, 100);
    settings.setHue(-1, 100);
    settings.setStandard(2, true);
    settings.removeEntry(2);
    // The arguments after the name are the lower bound, the upper bound and the value: 11 exceeds
    // 10 and is dropped.
    settings.setValue("size", 1, 10, 11);
    EXPECT_EQ(settings.jsonObject(), before);
    EXPECT_EQ(changed.count(), 0);

    // The bounds belong to the range, so 10 and 1 are taken, as are 360, -30 and 0 for the entry
    // below.
    settings.setSize(10);
    settings.setRadialWeight(1);
    EXPECT_EQ(settings.size(), 10.0);
    EXPECT_EQ(settings.radialWeight(), 1.0);
    EXPECT_EQ(changed.count(), 0); // the global values are silent

    settings.setHue(1, 360);
    settings.setHueShift(1, -30);
    settings.setHueRange(1, 0);
    EXPECT_EQ(settings.hue(1), 360.0);
    EXPECT_EQ(settings.hueShift(1), -30.0);
    EXPECT_EQ(settings.hueRange(1), 0.0);
    EXPECT_EQ(changed.count(), 3);
}

TEST(DefringeSettings, InvalidIndexesReadAsMissing)
{
    DefringeSettings settings;
    settings.addEntry();
    // The two nearest wrong indexes: one before the first entry and one past the last.
    for (int index : {-1, settings.numEntries()}) {
        EXPECT_EQ(settings.hue(index), -1.0);
        // -1 is also a shift that lies within -30 to 30, so here the value alone does not tell a
        // missing entry from a real one; the index does.
        EXPECT_EQ(settings.hueShift(index), -1.0);
        EXPECT_EQ(settings.hueRange(index), -1.0);
        EXPECT_FALSE(settings.isEntryActive(index));
        EXPECT_FALSE(settings.isStandard(index));
    }
    EXPECT_EQ(settings.value("missing"), 0.0);
    // A key that holds a boolean reads as 0 through the numeric getter, just like a missing key.
    EXPECT_EQ(settings.value("enabled"), 0.0);
}

TEST(DefringeSettings, FlagsSignalOnlyRealChanges)
{
    DefringeSettings settings;
    QSignalSpy changed(&settings, &DefringeSettings::dataChanged);
    settings.setEnabled(false);
    settings.setTemporaryEntry(false);
    EXPECT_EQ(changed.count(), 0);
    settings.setEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings.isEnabled());
    settings.setTemporaryEntry(true);
    EXPECT_EQ(changed.count(), 2);

    settings.addEntry();
    settings.addEntry();
    settings.setEntryActive(0, false);
    settings.setEntryActive(0, false); // entry setters always announce
    // Two signals from the flags, two from adding entries and two from setting the same entry
    // inactive twice make six.
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(settings.numActiveEntries(), 1);
    // Entry 0 is the inactive one, so the number of active entries stays at 1 while the total
    // drops from 2 to 1.
    settings.removeEntry(0);
    EXPECT_EQ(changed.count(), 7);
    EXPECT_EQ(settings.numEntries(), 1);
    EXPECT_EQ(settings.numActiveEntries(), 1);
}

TEST(DefringeSettings, AssignmentCopiesAndAnnounces)
{
    DefringeSettings source;
    source.addEntry();
    source.setEnabled(true);
    DefringeSettings target;
    QSignalSpy changed(&target, &DefringeSettings::dataChanged);
    // Copies the data but leaves the target's connections in place, which is why the spy still
    // hears it. Assigning equal data announces again; assigning an object to itself does not.
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(changed.count(), 1);
    target = source;
    EXPECT_EQ(changed.count(), 2);
    target = target;
    EXPECT_EQ(changed.count(), 2);
    target.setEnabled(false);
    EXPECT_NE(target, source);
}

TEST(DefringeSettings, UnknownKeysSurvive)
{
    DefringeSettings settings;
    ASSERT_TRUE(settings.fromJson(R"({"futureValue": [1, "a"], "entries": [{"tag": 3}]})"));
    const QJsonObject object = parsed(settings.toJson());
    EXPECT_EQ(object.value("futureValue"), QJsonValue(QJsonArray{1, "a"}));
    EXPECT_EQ(object.value("entries").toArray().at(0).toObject().value("tag").toInt(), 3);

    DefringeSettings copy;
    // Takes the parsed object directly, without text. The result must be equal and also write the
    // same text, unknown keys included.
    copy.setJsonObject(object);
    EXPECT_EQ(copy, settings);
    EXPECT_EQ(copy.toJson(), settings.toJson());
}

TEST(DefringeSettings, HueAndColourConvert)
{
    // Pure ProPhoto primaries: red near 0°, green and blue far round the circle.
    const double red = DefringeSettings::colorToHue(QColor(255, 0, 0));
    const double green = DefringeSettings::colorToHue(QColor(0, 255, 0));
    const double blue = DefringeSettings::colorToHue(QColor(0, 0, 255));
    // Hue is a circle, so a red may lie just above 0 or just below 360; a single upper bound would
    // reject the second case.
    EXPECT_TRUE(red < 60.0 || red > 330.0) << red;
    EXPECT_GT(green, 90.0);
    EXPECT_LT(green, 180.0);
    EXPECT_GT(blue, 240.0);
    EXPECT_LT(blue, 330.0);

    for (double degrees : {0.0, 45.0, 130.0, 250.0, 359.0}) {
        const QColor color = DefringeSettings::hueToColor(degrees);
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(color.alpha(), 255);
    }
    // Negative degrees wrap around the circle: -20 + 360 = 340.
    EXPECT_EQ(DefringeSettings::hueToColor(-20.0), DefringeSettings::hueToColor(340.0));
    EXPECT_NE(DefringeSettings::hueToColor(0.0), DefringeSettings::hueToColor(180.0));
}

TEST(DefringeSettings, AHostileListOfColoursIsCutToSixtyFour)
{
    // A sidecar naming 1000 colours would build 1000 rows of widgets.
    QJsonArray entries;
    // The hue repeats the position for the first 360 entries, so hue 63 at index 63 below shows
    // that the first 64 were kept, in order.
    for (int i = 0; i < 1000; ++i)
        entries.append(QJsonObject{ { QStringLiteral("hue"), i % 360 } });
    DefringeSettings settings;
    ASSERT_TRUE(settings.fromJson(QString::fromUtf8(
        QJsonDocument(QJsonObject{ { QStringLiteral("entries"), entries } }).toJson(QJsonDocument::Compact))));
    EXPECT_EQ(settings.numEntries(), DefringeSettings::kMaxEntries);
    EXPECT_EQ(settings.hue(63), 63);
    // At the limit another entry is ignored. After one is removed there are 63, and the next
    // addition is accepted again.
    settings.addEntry();
    EXPECT_EQ(settings.numEntries(), 64);
    settings.removeEntry(0);
    settings.addEntry();
    EXPECT_EQ(settings.numEntries(), 64);
}


