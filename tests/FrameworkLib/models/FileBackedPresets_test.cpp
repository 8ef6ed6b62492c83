// Camera-profile and LUT presets with their file folders.
#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "DCPResponder.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LUTResponder.h"
#include "SharedSettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Text that does not parse gives an empty object, not an error, so a typo in a test's JSON looks
// like a preset without any values.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or can't be opened reads as empty, so comparing with the expected text
// fails in that case as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the manager fixed values for a new preset and notes which presets come back. The lists
// hold plain pointers and do not own the presets.
class RecordingDcpResponder : public DCPResponder
{
public:
    QString currentDcpFilename() override { return "ABC.dcp"; }
    QString currentCameraModel() override { return "X-T5"; }
    void onPresetSaved(DCPPreset *preset) override { saved.append(preset); }
    void applyDcpPreset(DCPPreset *preset) override { applied.append(preset); }
    QList<DCPPreset *> saved, applied;
};

class ScriptedLutResponder : public LUTResponder
{
public:
    // A value that LUTPreset does not accept, so the saving test can see what happens to it.
    int colorSpace = 5000;
    QString currentLutFilename() override { return "L.cube"; }
    int currentColorSpace() override { return colorSpace; }
    int currentInterpolationMethod() override { return 0; }
    int currentDimensions() override { return 3; }
    int currentSize() override { return 33; }
    void onPresetSaved(LUTPreset *preset) override { saved.append(preset); }
    void applyLutPreset(LUTPreset *) override {}
    QList<LUTPreset *> saved;
};

class FileBackedPresetsTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. The settings path is updated once
    // home exists and before a test makes its manager.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
        user = home.path() + "/user";
        factory = home.path() + "/factory";
        QDir().mkpath(user);
        QDir().mkpath(factory);
    }
    TemporaryHome home;
    QString user;
    QString factory;
};

TEST(DCPPreset, ReadingStartsEmptyAndKeepsPlainFileNames)
{
    DCPPreset preset;
    preset.setCameraModel("Old");
    // The JSON has no camera model, so "Old" must be cleared rather than carried over from before
    // the read.
    preset.readData(json(R"({"filename": "A.dcp"})"));
    EXPECT_EQ(preset.filename(), "A.dcp");
    EXPECT_EQ(preset.cameraModel(), QString());
    // A name with folders in it is dropped as a whole: neither "outside.dcp" nor the earlier
    // "A.dcp" remains.
    preset.readData(json(R"({"filename": "../../outside.dcp"})"));
    EXPECT_EQ(preset.filename(), QString());
}

TEST_F(FileBackedPresetsTest, DcpFoldersSavingAndApplying)
{
    DCPPresetManager manager;
    RecordingDcpResponder responder;
    // Before load() and without a responder there is nothing to save with, and the call adds no
    // preset.
    manager.saveNew("DCPPreset", "Before", "", "");
    EXPECT_TRUE(manager.presets().isEmpty());
    manager.load(false, user, factory);
    // Loading creates the DCPs folder on the user's side and leaves the factory side as it was.
    EXPECT_TRUE(QFileInfo(user + "/DCPs").isDir());
    EXPECT_FALSE(QFileInfo::exists(factory + "/DCPs"));
    manager.setResponder(&responder);
    manager.saveNew("LUTPreset", "Wrong family", "", "");
    EXPECT_TRUE(manager.presets().isEmpty());
    QSignalSpy saved(&manager, &PresetManager::saved);
    manager.saveNew("DCPPreset", "Fuji", "Profiles", "from the camera");
    ASSERT_EQ(responder.saved.size(), 1);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(responder.saved.first()->filename(), "ABC.dcp");
    EXPECT_EQ(responder.saved.first()->cameraModel(), "X-T5");
    // The preset's own action leads back through the manager to the responder's applyDcpPreset.
    responder.saved.first()->action()->trigger();
    ASSERT_EQ(responder.applied.size(), 1);

    // These files are written after load(), so finding them shows that the lookup goes to the disk
    // when asked and not to a list made while loading.
    writeFile(factory + "/DCPs/Both.dcp", "f");
    writeFile(user + "/DCPs/Both.dcp", "u");
    writeFile(user + "/DCPs/User.dcp", "u");
    writeFile(home.path() + "/secret.dcp", "s");
    EXPECT_TRUE(manager.dcpFileExists("Both.dcp"));
    EXPECT_TRUE(manager.dcpFileExists("User.dcp"));
    EXPECT_FALSE(manager.dcpFileExists("None.dcp"));
    // Seen from user/DCPs this path leads to the secret.dcp written above, which exists. The
    // answer is false because of the name, not because the file is absent.
    EXPECT_FALSE(manager.dcpFileExists("../../secret.dcp"));
}

TEST_F(FileBackedPresetsTest, MigrationKeepsTheUsersFilesAsBackups)
{
    const QString older = home.path() + "/older";
    {
        // The older version's settings tell the migration where that version kept its user folder.
        // The block ends before load(), and the destructor writes the value out by then.
        QSettings settings(SharedSettings::organizationNameForVersion(6), "lumivanex6");
        settings.setValue(QLatin1String(SettingsKey::UserFolder), older);
    }
    const QString oldFolder = older + "/Lumivane Software/Lumivane X6";
    writeFile(oldFolder + "/DCPPreset.presets", R"({"identifier": "DCPPreset", "presets": [{"name": "Old"}]})");
    writeFile(oldFolder + "/DCPs/Same.dcp", "older version");
    writeFile(user + "/DCPs/Same.dcp", "mine");
    // With a backup already in place, the migration has to replace it: "older version" takes the
    // name, "mine" becomes the backup and "stale backup" is gone.
    writeFile(user + "/DCPs/Same.dcp.bak", "stale backup");
    DCPPresetManager manager;
    manager.load(false, user, QString());
    ASSERT_EQ(manager.presets().size(), 1);
    EXPECT_EQ(readFile(user + "/DCPs/Same.dcp"), QByteArray("older version"));
    EXPECT_EQ(readFile(user + "/DCPs/Same.dcp.bak"), QByteArray("mine"));
    // Takes the key out again, so that a later load does not find this folder to migrate from.
    QSettings(SharedSettings::organizationNameForVersion(6), "lumivanex6").remove(SettingsKey::UserFolder);
}

TEST(LUTPreset, AcceptedValuesOnly)
{
    // Each row holds the JSON and the four values expected after reading it. A refused value falls
    // back to its default: 1003 for the color space, 1 for the method, 0 for dimensions and size.
    // Size 65536 is the largest accepted, 65537 and 1 are refused, and 2.5 is refused for not
    // being whole.
    const struct
    {
        const char *data;
        int colorSpace, method, dimensions, size;
    } cases[] = {
        {R"({"colorSpace": 1001})", 1003, 1, 0, 0}, {R"({"interpolationMethod": 2})", 1003, 1, 0, 0},
        {R"({"dimensions": 2})", 1003, 1, 0, 0},     {R"({"size": 1})", 1003, 1, 0, 0},
        {R"({"size": 65537})", 1003, 1, 0, 0},       {R"({"size": 65536})", 1003, 1, 0, 65536},
        {R"({"colorSpace": 1000, "interpolationMethod": 0, "dimensions": 3, "size": 2.5})", 1000, 0, 3, 0},
    };
    for (const auto &c : cases) {
        LUTPreset preset;
        // Set beforehand so that a leftover would show: a size of 17 or the name "old.cube" after
        // reading means the preset was not reset first.
        preset.setSize(17);
        preset.setFilename("old.cube");
        preset.readData(json(c.data));
        EXPECT_EQ(preset.colorSpace(), c.colorSpace) << c.data;
        EXPECT_EQ(preset.interpolationMethod(), c.method) << c.data;
        EXPECT_EQ(preset.dimensions(), c.dimensions) << c.data;
        EXPECT_EQ(preset.size(), c.size) << c.data;
        EXPECT_EQ(preset.filename(), QString()) << c.data;
    }
    LUTPreset preset;
    // The setter refuses the same values as reading does, and a refused value sends no change
    // signal.
    QSignalSpy changed(&preset, &Preset::dataChanged);
    preset.setColorSpace(1001);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FileBackedPresetsTest, LutSavingTakesTheResponderValues)
{
    LUTPresetManager manager;
    manager.load(false, user, factory);
    EXPECT_TRUE(QFileInfo(user + "/LUTs").isDir());
    ScriptedLutResponder responder;
    manager.setResponder(&responder);
    manager.saveNew("LUTPreset", "Film", "", "");
    ASSERT_EQ(responder.saved.size(), 1);
    const LUTPreset *preset = responder.saved.first();
    // The responder offered 5000, which is refused, so the default 1003 stays. The other three
    // values differ from their defaults and so must have come from the responder.
    EXPECT_EQ(preset->colorSpace(), 1003);
    EXPECT_EQ(preset->interpolationMethod(), 0);
    EXPECT_EQ(preset->dimensions(), 3);
    EXPECT_EQ(preset->size(), 33);
    // Found although it lies in the factory folder alone.
    writeFile(factory + "/LUTs/F.cube", "f");
    EXPECT_TRUE(manager.lutFileExists("F.cube"));
    EXPECT_FALSE(manager.lutFileExists("LUTs"));
}

} // namespace
