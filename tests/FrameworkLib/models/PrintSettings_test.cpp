/*
 * Checks how print settings are read from and written to JSON, how a preset passes on their
 * changes, and how the preset manager works with functions supplied by a dialog. Most checks load
 * a small JSON text into a PrintSettings and compare what it writes back. Ranges are enforced on
 * loading and not in the setters, so the two ways in are tested apart.
 */
#include "PrintPreset.h"
#include "PrintPresetManager.h"
#include "PrintSettings.h"
#include "SharedSettings.h"

#include <QAction>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Text that does not parse gives an empty object without an error, so a typing mistake in a
// literal would look like settings with no members.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Starts from an empty object, so its size counts exactly the members that toJson writes.
QJsonObject stored(const PrintSettings &settings)
{
    QJsonObject object;
    settings.toJson(object);
    return object;
}

// All 24 members are written even when they hold defaults, so a stored preset is complete in
// itself. The null uuid is written out as text too.
TEST(PrintSettings, NewSettingsHoldTheDefaults)
{
    const QJsonObject object = stored(PrintSettings());
    EXPECT_EQ(object.size(), 24);
    EXPECT_EQ(object.value("pageSize").toObject(), json(R"({"pageSizeId": 2})"));
    EXPECT_EQ(object.value("watermarkPreset").toString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(object.value("unit").toInt(), 2);
    EXPECT_EQ(object.value("paperSource").toInt(), -1);
    EXPECT_TRUE(object.value("matchOrientation").toBool());
    EXPECT_EQ(object.value("sharpeningMediaType").toInt(), 2);
    EXPECT_EQ(object.value("sharpeningRadius").toDouble(), 1.75);
}

TEST(PrintSettings, LoadingDropsInvalidMembers)
{
    // Members are judged one by one: rows 12 falls back to 1 while columns 3 beside it is kept.
    // Sharpening radius and media type depend on each other: with type 1 a radius of 0.5 or 30
    // passes, but 0.49 or 30.01 resets the pair to type 2 and radius 1.75.
    const struct
    {
        const char *input;
        const char *key;
        double expected;
    } cases[] = {
        {R"({"rows": 12, "columns": 3})", "rows", 1},
        {R"({"rows": 12, "columns": 3})", "columns", 3},
        {R"({"rows": 10})", "rows", 10},
        {R"({"rows": 0})", "rows", 1},
        {R"({"sharpeningAmount": 0})", "sharpeningAmount", 1},
        {R"({"sharpeningRadius": 0.5, "sharpeningMediaType": 1})", "sharpeningRadius", 0.5},
        {R"({"sharpeningRadius": 30, "sharpeningMediaType": 1})", "sharpeningMediaType", 1},
        {R"({"sharpeningRadius": 0.49, "sharpeningMediaType": 1})", "sharpeningMediaType", 2},
        {R"({"sharpeningRadius": 30.01, "sharpeningMediaType": 1})", "sharpeningRadius", 1.75},
        {R"({"sharpeningMediaType": 0})", "sharpeningMediaType", 2},
        {R"({"sharpeningMediaType": 0})", "sharpeningRadius", 1.75},
        {R"({"sharpeningMediaType": 3, "sharpeningRadius": 4})", "sharpeningRadius", 4},
        {R"({"marginLeft": -0.01})", "marginLeft", 0},
        {R"({"marginLeft": "1"})", "marginLeft", 0},
        {R"({"fillAdjust": 2})", "fillAdjust", 0},
        {R"({"fillAdjust": 0.7})", "fillAdjust", 0.7},
        {R"({"dpi": -300})", "dpi", 0},
        {R"({"dpi": 300})", "dpi", 300},
    };
    // New settings for each case, so a dropped member shows its default and not a value left by
    // the case before.
    for (const auto &c : cases) {
        PrintSettings settings;
        settings.fromJson(json(c.input));
        const QJsonObject object = stored(settings);
        EXPECT_EQ(object.size(), 24) << c.input;
        EXPECT_EQ(object.value(c.key).toDouble(), c.expected) << c.input << " " << c.key;
    }
    PrintSettings settings;
    settings.fromJson(json(R"({"extra": 1})"));
    EXPECT_FALSE(stored(settings).contains("extra"));
}

// A custom size is stored with width, height and unit, a standard one by its id alone. A page size
// without an id reads as Letter and replaces the custom size loaded before it.
TEST(PrintSettings, PageSizes)
{
    PrintSettings settings;
    settings.fromJson(json(R"({"pageSize": {"pageSizeId": 30, "width": 77, "height": 123, "unit": 0}})"));
    EXPECT_EQ(settings.pageSize().definitionSize(), QSizeF(77, 123));
    EXPECT_EQ(settings.pageSize().definitionUnits(), QPageSize::Millimeter);
    EXPECT_EQ(stored(settings).value("pageSize").toObject(),
              json(R"({"pageSizeId": 30, "width": 77, "height": 123, "unit": 0})"));
    settings.fromJson(json(R"({"pageSize": {"width": 77}})"));
    EXPECT_EQ(settings.pageSize().id(), QPageSize::Letter);
    // A custom size that cannot be printed reads as the default paper.
    settings.fromJson(json(R"({"pageSize": {"pageSizeId": 30, "width": -5, "height": 0, "unit": 99}})"));
    EXPECT_EQ(settings.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(stored(settings).value("pageSize").toObject(), json(R"({"pageSizeId": 2})"));
    settings.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_EQ(stored(settings).value("pageSize").toObject(), json(R"({"pageSizeId": 0})"));
}

// Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13. Rounding comes before
// the comparison, so 1.004 turns into the 1.0 already held and sends no signal.
TEST(PrintSettings, LengthsRoundToTwoDecimals)
{
    PrintSettings settings;
    QSignalSpy changed(&settings, &PrintSettings::dataChanged);
    settings.setMarginTop(0.125);
    EXPECT_EQ(settings.marginTop(), 0.13);
    settings.setMarginTop(-0.125);
    EXPECT_EQ(settings.marginTop(), -0.13);
    settings.setMarginLeft(1.0);
    const int before = changed.count();
    settings.setMarginLeft(1.004);
    EXPECT_EQ(changed.count(), before);
    settings.setRows(40); // setters do not check ranges
    EXPECT_EQ(settings.rows(), 40);
}

// Assigning settings equal to the present ones still signals once. settings() gives access to the
// preset's own object, so setDpi on it reaches the preset's dataChanged and brings the count to 2.
TEST(PrintSettings, AssignmentAlwaysSignalsAndPresetsFollow)
{
    PrintPreset preset;
    QSignalSpy changed(&preset, &Preset::dataChanged);
    preset.setSettings(PrintSettings());
    EXPECT_EQ(changed.count(), 1);
    preset.settings().setDpi(300);
    EXPECT_EQ(changed.count(), 2);
    PrintPreset copy;
    copy.readData(json(R"({"dpi": 300})"));
    EXPECT_TRUE(copy.settings() == preset.settings());
    QJsonObject data;
    copy.writeData(data);
    EXPECT_EQ(data.size(), 24);
}

// Without handlers saveNew adds nothing, and a request for another family is ignored. Otherwise
// the first function fills the new preset, which is then selected, and the second is called once
// to apply it.
TEST(PrintPresetManager, RequestsNeedTheDialogsFunctions)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    PrintPresetManager manager;
    manager.load(true, QString(), QString());
    manager.saveNew("PrintPreset", "Without dialog", "", "");
    EXPECT_EQ(manager.presets().size(), 1);
    int applied = 0;
    manager.setHandlers([](PrintPreset &preset) { preset.settings().setRows(3); },
                        [&applied](const PrintPreset &) { ++applied; });
    // Handlers already in place are not replaced: the preset saved below gets 3 rows, not 9. A
    // later owner has to wait for clearHandlers.
    manager.setHandlers([](PrintPreset &preset) { preset.settings().setRows(9); }, [](const PrintPreset &) {});
    manager.saveNew("BrushPreset", "Other family", "", "");
    EXPECT_EQ(manager.presets().size(), 1);
    manager.saveNew("PrintPreset", "Contact sheet", "Sheets", "");
    ASSERT_EQ(manager.presets().size(), 2);
    auto *preset = qobject_cast<PrintPreset *>(manager.presets().at(1));
    EXPECT_EQ(preset->settings().rows(), 3);
    EXPECT_EQ(manager.selectedPreset(), preset);
    EXPECT_EQ(applied, 1);
    // Once cleared, choosing a preset no longer calls the apply function, so applied stays at 1.
    // That function holds a reference to the local counter, which is destroyed before the manager.
    manager.clearHandlers();
    manager.defaultPreset()->action()->trigger();
    EXPECT_EQ(applied, 1);
}

} // namespace
