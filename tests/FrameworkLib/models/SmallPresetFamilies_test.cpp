// The small families: brush, colour constraint, colour edit, defringe
// colour, aspect ratio, range and the debug preset.
#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "BrushPreset.h"
#include "BrushPresetManager.h"
#include "ColorConstraintPreset.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEditPreset.h"
#include "DefringeColorPreset.h"
#include "PresetTest.h"
#include "RangePreset.h"
#include "SharedSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

#include "TemporaryHome.h"

namespace {

// Input that does not parse becomes an empty object, which the presets below read as "nothing
// given".
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(BrushPreset, ReadsValuesInRangeAndDefaultsTheRest)
{
    // A value out of range or of the wrong type falls back to the default and is not clamped:
    // width 150 reads as 15, not 100, and flow 101 as 10. Both ends of a range are accepted.
    // Feather must be a whole number, so 2.5 gives 100.
    const struct
    {
        const char *data;
        double width;
        int feather;
        int flow;
        bool erase;
    } cases[] = {
        {"{}", 15, 100, 10, false},
        {R"({"width": 150})", 15, 100, 10, false},
        {R"({"width": 100})", 100, 100, 10, false},
        {R"({"width": 0})", 0, 100, 10, false},
        {R"({"feather": 250})", 15, 100, 10, false},
        {R"({"feather": -5})", 15, 100, 10, false},
        {R"({"feather": 0})", 15, 0, 10, false},
        {R"({"feather": 2.5})", 15, 100, 10, false},
        {R"({"flow": 101})", 15, 100, 10, false},
        {R"({"flow": -1})", 15, 100, 10, false},
        {R"({"flow": 100})", 15, 100, 100, false},
        {R"({"erase": "true"})", 15, 100, 10, false},
        {R"({"erase": true, "width": 7.5, "feather": 3, "flow": 4})", 7.5, 3, 4, true},
    };
    for (const auto &c : cases) {
        BrushPreset brush;
        // Values that differ from the defaults, so a row without width or flow proves that reading
        // resets them and does not merely leave them alone.
        brush.setWidth(50);
        brush.setFlow(50);
        brush.readData(json(c.data));
        EXPECT_EQ(brush.width(), c.width) << c.data;
        EXPECT_EQ(brush.feather(), c.feather) << c.data;
        EXPECT_EQ(brush.flow(), c.flow) << c.data;
        EXPECT_EQ(brush.erase(), c.erase) << c.data;
    }
}

TEST(BrushPreset, JsonTextRoundTrips)
{
    BrushPreset brush;
    // The text is compact with its members in alphabetical order, which makes it fit for comparing
    // two brushes as strings.
    EXPECT_EQ(brush.toJsonText(), R"({"erase":false,"feather":100,"flow":10,"width":15})");
    brush.setWidth(33.5);
    brush.setFeather(20);
    brush.setFlow(70);
    brush.setErase(true);
    BrushPreset copy;
    copy.fromJsonText(brush.toJsonText());
    EXPECT_EQ(copy.toJsonText(), brush.toJsonText());
    // Unreadable text resets the brush to its defaults; the values copied a moment ago are not
    // kept.
    copy.fromJsonText("not json");
    EXPECT_EQ(copy.toJsonText(), BrushPreset().toJsonText());
    BrushPreset other;
    QSignalSpy changed(&other, &Preset::dataChanged);
    other.copySettingsFrom(brush);
    EXPECT_EQ(other.width(), 33.5);
    EXPECT_TRUE(other.erase());
    // Copying settings changes the values without emitting dataChanged, so a caller that needs the
    // change noticed has to see to it.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(BrushPresetManager().storeFileName(), "BrushPreset.presets");
}

TEST(ColorConstraintPreset, CurvesNeedAllFourNumbers)
{
    ColorConstraintPreset preset;
    const float twoPi = float(2 * M_PI);
    // A curve is taken whole or not at all. Hue lacks "max" and sat has a text for "min", so both
    // return to their defaults, and the good numbers beside the bad one are ignored. Lum has all
    // four numbers and is read.
    preset.readData(json(R"({"hue": {"min": 1, "low": 2, "high": 3},
                             "sat": {"min": "0", "low": 0, "high": 0.5, "max": 0.6},
                             "lum": {"min": 0.1, "low": 0.2, "high": 0.3, "max": 0.4}})"));
    const LCHpod &c = preset.constraint();
    EXPECT_EQ(c.hue.min(), 0.0f);
    EXPECT_EQ(c.hue.high(), twoPi);
    EXPECT_EQ(c.hue.max(), twoPi);
    // The default saturation reaches past 0 on the low side, so code that handles these points
    // cannot assume they start at zero.
    EXPECT_EQ(c.sat.min(), -0.07f);
    EXPECT_EQ(c.sat.max(), 0.77f);
    EXPECT_EQ(c.lum.low(), 0.2f);
    EXPECT_EQ(c.lum.max(), 0.4f);

    // Names hue alone, so lum goes back to its default instead of keeping 0.1 to 0.4 from the
    // first read.
    preset.readData(json(R"({"hue": {"min": 1.5, "low": 1.8, "high": 2.4, "max": 2.7}})"));
    QJsonObject written;
    preset.writeData(written);
    ColorConstraintPreset copy;
    copy.readData(written);
    EXPECT_EQ(copy.constraint(), preset.constraint());
    // The points are floats: 1.8f widened to double is not exactly 1.8, hence the tolerance.
    EXPECT_NEAR(written.value("hue").toObject().value("low").toDouble(), 1.8, 1e-6);
    // For the same reason the expected value is the float -0.1f widened; the double -0.1 would not
    // compare equal.
    EXPECT_EQ(written.value("lum").toObject().value("min").toDouble(), double(-0.1f));
}

// A saved hue range through 0 (the reds) reads back as it was written.
TEST(ColorConstraintPreset, AHueRangeThroughZeroReadsBackWrapped)
{
    // The first row crosses the end of the circle, 2 pi or about 6.283: it climbs from 5.9 to 6.1
    // and goes on at 0.2 and 0.4. Its points must not be sorted or clamped into rising order. The
    // second row is an ordinary rising range for comparison.
    const struct {
        float min, low, high, max;
    } rows[] = {{5.9f, 6.1f, 0.2f, 0.4f}, {1.5f, 1.8f, 2.4f, 2.7f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.min);
        ColorConstraintPreset preset;
        preset.readData(json(QStringLiteral(R"({"hue": {"min": %1, "low": %2, "high": %3, "max": %4}})")
                                 .arg(row.min).arg(row.low).arg(row.high).arg(row.max)
                                 .toUtf8()
                                 .constData()));
        const LCHpod& c = preset.constraint();
        // The numbers pass through decimal text and float storage, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(c.hue.min(), row.min, 1e-5);
        EXPECT_NEAR(c.hue.low(), row.low, 1e-5);
        EXPECT_NEAR(c.hue.high(), row.high, 1e-5);
        EXPECT_NEAR(c.hue.max(), row.max, 1e-5);
        QJsonObject written;
        preset.writeData(written);
        ColorConstraintPreset copy;
        copy.readData(written);
        EXPECT_EQ(copy.constraint(), preset.constraint());
    }
}

TEST(ColorConstraintPreset, SettingAnEqualConstraintSavesNothing)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    ColorConstraintPresetManager manager;
    manager.load(true, QString(), QString());
    // With no user or factory folder to read, the list holds just the built-in "Defaults".
    ASSERT_EQ(manager.presets().size(), 1);
    EXPECT_EQ(manager.defaultPreset()->presetName(), "Defaults");
    // The cast is unchecked and relies on this manager creating presets of its own type.
    auto *preset = static_cast<ColorConstraintPreset *>(manager.createPreset(true));
    QSignalSpy changed(preset, &Preset::dataChanged);
    // A new preset already holds a default constraint, so setting an equal one must not count as a
    // change.
    preset->setConstraint(LCHpod());
    EXPECT_EQ(changed.count(), 0);
    LCHpod greens;
    greens.hue.setPoints(1.5f, 1.8f, 2.4f, 2.7f);
    preset->setConstraint(greens);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(preset->constraint().hue.low(), 1.8f);
}

TEST(DefringeColorPreset, NormalisesAndKeepsOtherMembers)
{
    DefringeColorPreset preset;
    EXPECT_EQ(preset.hueRange(), 10);
    // Numbers out of range are clamped here, unlike in the brush: 400 becomes 360. A text in place
    // of a number gives the default, so "5" reads as 0.
    preset.readData(json(R"({"hue": 400, "hueShift": "5"})"));
    EXPECT_EQ(preset.hue(), 360);
    EXPECT_EQ(preset.hueShift(), 0);
    EXPECT_EQ(preset.hueRange(), 10);
    // The clamping works at both ends: -5 becomes 0, and 70 becomes the largest hue range, 60.
    preset.readData(json(R"({"hue": -5, "hueRange": 70, "note": "kept"})"));
    EXPECT_EQ(preset.hue(), 0);
    EXPECT_EQ(preset.hueRange(), 60);
    QJsonObject written;
    preset.writeData(written);
    // A member the preset does not know survives reading and writing, so data it cannot interpret
    // is not lost on saving.
    EXPECT_EQ(written.value("note").toString(), "kept");

    QSignalSpy changed(&preset, &Preset::dataChanged);
    // Three of the four calls below signal. Going from 0 to 360 does, 360.5 leaves the hue at 360
    // silently, and both calls with -30 count.
    preset.setHue(360);
    preset.setHue(360.5);
    preset.setHueShift(-30);
    preset.setHueShift(-30); // the same value still asks for a write
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(preset.hue(), 360);
}

TEST(ColorEditPreset, EmptyDataKeepsTheDefaultEdit)
{
    ColorEditPreset preset;
    preset.readData(QJsonObject());
    EXPECT_EQ(preset.colorEdit(), ColorEdit());
    ColorEdit edit;
    edit.compositingMode = 1;
    edit.to.hue.setPoints(1, 1.2f, 1.4f, 1.6f);
    QSignalSpy changed(&preset, &Preset::dataChanged);
    preset.setColorEdit(edit);
    preset.setColorEdit(edit);
    // The second call passes an equal edit and is silent, in contrast to the hue shift of the
    // defringe preset.
    EXPECT_EQ(changed.count(), 1);
    QJsonObject written;
    preset.writeData(written);
    ColorEditPreset copy;
    copy.readData(written);
    EXPECT_EQ(copy.colorEdit(), edit);
}

TEST(RangePreset, PointsAreNumbersAndOtherMembersStay)
{
    RangePreset preset;
    // The indexes follow the points from the outside in and out again: 0 is featherFrom, 1 from, 2
    // to and 3 featherTo. "from" is a text and "featherTo" is absent, so both read as 0.
    preset.readData(json(R"({"featherFrom": 0.1, "from": "0.2", "to": 0.5, "extra": [1]})"));
    EXPECT_EQ(preset.value(0), 0.1);
    EXPECT_EQ(preset.value(1), 0);
    EXPECT_EQ(preset.value(2), 0.5);
    EXPECT_EQ(preset.value(3), 0);
    QSignalSpy changed(&preset, &Preset::dataChanged);
    preset.setValue(3, 0.9);
    // setValue() does not emit dataChanged, although the new value is written out below.
    EXPECT_EQ(changed.count(), 0);
    QJsonObject written;
    preset.writeData(written);
    EXPECT_EQ(written.value("featherTo").toDouble(), 0.9);
    EXPECT_EQ(written.value("extra").toArray().size(), 1);
}

TEST(AspectRatioPreset, ReadsWholeSides)
{
    AspectRatioPreset preset;
    preset.readData(json(R"({"aspectRatio": {"width": 16, "height": 9}})"));
    EXPECT_EQ(preset.aspectRatio(), QSize(16, 9));
    // A fraction is cut, not rounded, so 4.9 gives 4. A missing side reads as -1 on its own and
    // leaves the other side valid.
    preset.readData(json(R"({"aspectRatio": {"width": 4.9}})"));
    EXPECT_EQ(preset.aspectRatio(), QSize(4, -1));
    // The width of 4 from the previous read is cleared as well.
    preset.readData(QJsonObject());
    EXPECT_EQ(preset.aspectRatio(), QSize(-1, -1));
}

// Gives each test a temporary home. The member is constructed before SetUp() runs, so the settings
// path is refreshed with that home in place.
class AspectRatioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
    }
    // Creates the preset through the manager, so that it is in the manager's list before its ratio
    // is set.
    AspectRatioPreset *add(AspectRatioPresetManager &manager, const QSize &ratio)
    {
        auto *preset = static_cast<AspectRatioPreset *>(manager.createPreset(true));
        preset->setAspectRatio(ratio);
        return preset;
    }
    TemporaryHome home;
};

TEST_F(AspectRatioTest, DefaultRatioFollowsTheSelectionRule)
{
    AspectRatioPresetManager manager;
    // Before anything is loaded there is no preset to offer, so callers have to expect null.
    EXPECT_EQ(manager.defaultAspectRatioPreset(), nullptr);
    manager.load(false, home.path(), QString());
    add(manager, QSize(-1, -1));
    AspectRatioPreset *second = add(manager, QSize(3, 2));
    AspectRatioPreset *third = add(manager, QSize(-1, 5));
    // No default has been named yet, and the answer is the third preset, not the complete 3 by 2
    // ratio.
    EXPECT_EQ(manager.defaultAspectRatioPreset(), third);
    manager.setDefaultAspectRatio(second->uuid());
    EXPECT_EQ(manager.defaultAspectRatioPreset(), second);
    EXPECT_TRUE(manager.serialize().contains(second->uuid().toString().toUtf8()));
    second->setFactory(true);
    // A hidden preset does not serve as the default, so the answer returns to the third although
    // the second is still the one named.
    manager.setPresetHidden(second, true);
    EXPECT_EQ(manager.defaultAspectRatioPreset(), third);
    manager.setDefaultAspectRatio(third->uuid());
    // Naming the third preset, whose ratio is -1 by 5, leaves a null id; it neither stores the new
    // id nor keeps the second's. A null id is then left out of the stored text.
    EXPECT_TRUE(manager.defaultAspectRatio().isNull());
    EXPECT_FALSE(manager.serialize().contains("defaultAspectRatio"));
}

TEST_F(AspectRatioTest, TheUserStoreKeepsTheFactoryDefaultUnlessItHasOne)
{
    const QUuid factoryDefault = QUuid::createUuid();
    // A factory store that carries a default id but no presets, so the id is the one thing that
    // can come from it.
    const QByteArray factory = QJsonDocument(QJsonObject{{"identifier", "AspectRatioPreset"},
                                                         {"defaultAspectRatio", factoryDefault.toString()}})
                                   .toJson();
    AspectRatioPresetManager manager;
    // The user store comes first and the factory store second. This user store lacks the member,
    // so the factory id applies.
    manager.deserialize(R"({"identifier": "AspectRatioPreset", "presets": []})", factory);
    EXPECT_EQ(manager.defaultAspectRatio(), factoryDefault);
    AspectRatioPresetManager other;
    // Here the member is present but unreadable. That still counts as the user's own entry, so the
    // result is a null id and the factory default is not used.
    other.deserialize(R"({"identifier": "AspectRatioPreset", "defaultAspectRatio": "not a uuid"})", factory);
    EXPECT_TRUE(other.defaultAspectRatio().isNull());
}

TEST(PresetTest, ReadsOnlyPresentMembers)
{
    PresetTest preset;
    preset.readData(json(R"({"someInt": 4})"));
    EXPECT_FALSE(preset.someBool());
    EXPECT_EQ(preset.someInt(), 4);
    QSignalSpy changed(&preset, &Preset::dataChanged);
    // The value read above is 4 already, so the single signal comes from setSomeBool().
    preset.setSomeInt(4);
    preset.setSomeBool(true);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
