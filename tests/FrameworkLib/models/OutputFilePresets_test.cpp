// File-type and image-sizing presets and their editor-driven managers.
#include "FileTypePreset.h"
#include "FileTypePresetManager.h"
#include "ImageSizingPreset.h"
#include "ImageSizingPresetManager.h"
#include "PresetValuesEditor.h"
#include "SharedSettings.h"

#include <QAction>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Text that does not parse gives an empty object, so a slip in a literal below would be read as a
// preset with no keys and show up as defaults, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(FileTypePreset, DefaultsAndRanges)
{
    FileTypePreset preset;
    // An empty object leaves out every key, so what is written back is the full set of defaults,
    // each under the key it is stored by.
    preset.readData(QJsonObject());
    QJsonObject written;
    preset.writeData(written);
    EXPECT_EQ(written, json(R"({"fileType": 4, "tiffCompression": "ZIP", "tiffBytesPerChannel": 2,
        "jpegCompressionLevel": 80, "colorspace": 1000, "sharpenAmount": 0, "sharpenRadius": 1.75,
        "resolution": 300, "resolutionUnit": 0})"));
    // Each case holds one key and the getter it affects, as a member pointer called through
    // (read.*c.getter)(). Two ways of handling a bad value show here. Numbers with a range go to
    // the nearer end: a level of 150 becomes 100, 0 bytes per channel becomes 1 and 8 becomes 2.
    // Codes and the resolution go back to the default: file type 5 becomes 4 and resolution 0
    // becomes 300.
    const struct
    {
        const char *data;
        int (FileTypePreset::*getter)() const;
        int expected;
    } cases[] = {
        {R"({"fileType": 5})", &FileTypePreset::fileType, 4},
        {R"({"fileType": 9})", &FileTypePreset::fileType, 9},
        {R"({"colorspace": 1001})", &FileTypePreset::colorspace, 1000},
        {R"({"colorspace": 9999})", &FileTypePreset::colorspace, 9999},
        {R"({"sharpenAmount": -1})", &FileTypePreset::sharpenAmount, 0},
        {R"({"jpegCompressionLevel": 150})", &FileTypePreset::jpegCompressionLevel, 100},
        {R"({"tiffBytesPerChannel": 0})", &FileTypePreset::tiffBytesPerChannel, 1},
        {R"({"tiffBytesPerChannel": 8})", &FileTypePreset::tiffBytesPerChannel, 2},
        {R"({"resolution": 0})", &FileTypePreset::resolution, 300},
    };
    for (const auto &c : cases) {
        // A new preset for each case keeps a value read by one case from passing as the result of
        // the next.
        FileTypePreset read;
        read.readData(json(c.data));
        EXPECT_EQ((read.*c.getter)(), c.expected) << c.data;
    }
    // The radius is held between 0.5 and 30: 0.1 is raised and 45 is lowered. A compression name
    // in lower case comes out as the upper-case "ZIP".
    FileTypePreset radius;
    radius.readData(json(R"({"sharpenRadius": 0.1, "tiffCompression": "zip"})"));
    EXPECT_EQ(radius.sharpenRadius(), 0.5f);
    EXPECT_EQ(radius.tiffCompression(), "ZIP");
    radius.readData(json(R"({"sharpenRadius": 45})"));
    EXPECT_EQ(radius.sharpenRadius(), 30.0f);
    // The spy starts after the reads, so it counts setter calls alone. The level is already the
    // default 80, so setting 80 is silent and only 500 signals. The setter keeps 500 as given: the
    // limit of 100 is applied when data is read, not here.
    QSignalSpy changed(&radius, &Preset::dataChanged);
    radius.setJpegCompressionLevel(80);
    radius.setJpegCompressionLevel(500);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(radius.jpegCompressionLevel(), 500);
}

TEST(ImageSizingPreset, LinkedSizesAndRanges)
{
    ImageSizingPreset preset;
    // Without the link the stored linked sizes are ignored and both become -1, even though 800 and
    // 600 are valid.
    preset.readData(json(R"({"linked": false, "linkedWidth": 800, "linkedHeight": 600})"));
    EXPECT_EQ(preset.linkedWidth(), -1);
    EXPECT_EQ(preset.linkedHeight(), -1);
    // The same preset is read again, so the -1 values must be replaced. Each size is checked
    // alone: a width of 0 becomes 640 while the height of 600 stays.
    preset.readData(json(R"({"linked": true, "linkedWidth": 0, "linkedHeight": 600})"));
    EXPECT_EQ(preset.linkedWidth(), 640);
    EXPECT_EQ(preset.linkedHeight(), 600);
    // Values outside their range go back to the default, not to the nearest bound: a percentage of
    // 0 gives 100 and a width of 0 gives 640.
    const struct
    {
        const char *data;
        int (ImageSizingPreset::*getter)() const;
        int expected;
    } cases[] = {
        {R"({"resizeType": 7})", &ImageSizingPreset::resizeType, 0},
        {R"({"resizeType": -2})", &ImageSizingPreset::resizeType, 0},
        {R"({"sizeUnit": 3})", &ImageSizingPreset::sizeUnit, 0},
        {R"({"percentage": 0})", &ImageSizingPreset::percentage, 100},
        {R"({"percentage": 101})", &ImageSizingPreset::percentage, 100},
        {R"({"resolutionUnit": 2})", &ImageSizingPreset::resolutionUnit, 0},
        {R"({"width": 0})", &ImageSizingPreset::width, 640},
    };
    for (const auto &c : cases) {
        ImageSizingPreset read;
        read.readData(json(c.data));
        EXPECT_EQ((read.*c.getter)(), c.expected) << c.data;
    }
    // The smallest size accepted is 0.001 and the bound is inclusive. Half of that falls back to
    // 1.0.
    ImageSizingPreset megapixels;
    megapixels.readData(json(R"({"megapixels": 0.0005})"));
    EXPECT_EQ(megapixels.megapixels(), 1.0);
    megapixels.readData(json(R"({"megapixels": 0.001})"));
    EXPECT_EQ(megapixels.megapixels(), 0.001);
}

// Stands in for the settings panel. Loading only notes which preset was shown, without owning it,
// and saving writes jpegLevel into a file-type preset; for another kind the cast gives null and
// nothing is written.
class RecordingEditor : public PresetValuesEditor
{
public:
    int jpegLevel = 55;
    QList<Preset *> shown;
    void loadFromPreset(Preset *preset) override { shown.append(preset); }
    void saveToPreset(Preset *preset) override
    {
        if (auto *fileType = qobject_cast<FileTypePreset *>(preset))
            fileType->setJpegCompressionLevel(jpegLevel);
    }
};

TEST(FileTypePresetManager, TheEditorDrivesSavingAndApplying)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    FileTypePresetManager manager;
    manager.load(true, home.path(), QString());
    // With no editor there are no values to take, so saveNew adds nothing and the list keeps the
    // one preset it had after loading.
    manager.saveNew("FileTypePreset", "No editor", "", "");
    EXPECT_EQ(manager.presets().size(), 1);
    RecordingEditor editor;
    manager.setFileTypeWidget(&editor);
    // An editor is set now, but the type name is not this manager's, so the call is still ignored.
    manager.saveNew("ImageSizingPreset", "Wrong family", "", "");
    EXPECT_EQ(manager.presets().size(), 1);
    QSignalSpy saved(&manager, &PresetManager::saved);
    // Saving takes 55 from the editor, appends the preset at position 1, emits saved once and
    // shows the new preset in the editor once.
    manager.saveNew("FileTypePreset", "Web", "", "");
    ASSERT_EQ(manager.presets().size(), 2);
    EXPECT_EQ(saved.count(), 1);
    auto *web = qobject_cast<FileTypePreset *>(manager.presets().at(1));
    EXPECT_EQ(web->jpegCompressionLevel(), 55);
    EXPECT_EQ(editor.shown, QList<Preset *>{web});
    // The new preset has become the current one, so the save action writes the editor's 70 into it
    // without being told which preset to use.
    editor.jpegLevel = 70;
    manager.saveExistingAction()->trigger();
    EXPECT_EQ(web->jpegCompressionLevel(), 70);
    // Once the editor is detached, applying the default preset shows it nowhere, so the count
    // stays at the one from saveNew.
    manager.setFileTypeWidget(nullptr);
    manager.defaultPreset()->action()->trigger();
    EXPECT_EQ(editor.shown.size(), 1);

    ImageSizingPresetManager sizing;
    sizing.load(true, QString(), QString());
    auto *defaults = qobject_cast<ImageSizingPreset *>(sizing.defaultPreset());
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->matchOrientation());
    EXPECT_EQ(defaults->width(), 640);
}

} // namespace
