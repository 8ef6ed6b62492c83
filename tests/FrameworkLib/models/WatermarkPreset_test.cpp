/*
 * Exercises the watermark preset and its manager through their public interface. The first tests
 * feed JSON text into a preset and check which values are kept, replaced by a default or resolved
 * against the image folder, then which setter calls raise signals. The manager tests run on real
 * files in a temporary home, where a scripted prompter gives the answers a user would give.
 * Removal of deleted images is delayed, so those tests run the event loop for a while before
 * looking at the disk again.
 */
#include "SharedSettings.h"
#include "WatermarkImagePrompter.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Wraps the text of a JSON array in the object that readData takes. Text that does not parse gives
// an empty object, so a typo in a test shows up as a preset without items.
QJsonObject itemsData(const char *items)
{
    return QJsonDocument::fromJson(QByteArray("{\"WatermarkItems\": ") + items + "}").object();
}

// Reads a single item through a whole preset. A wrong count is reported with the item's text but
// does not stop the test: value(0) then returns a default item instead of reading past the end.
WatermarkItemSettings readOne(const char *item, const QString &folder = "/images")
{
    WatermarkPreset preset(folder);
    preset.readData(itemsData((QByteArray("[") + item + "]").constData()));
    EXPECT_EQ(preset.items().size(), 1) << item;
    return preset.items().value(0);
}

TEST(WatermarkPreset, ReadsValuesInRange)
{
    // A type outside the known ones falls back to text, and an empty text is replaced by the
    // default text.
    EXPECT_EQ(readOne(R"({"type": 5})").type, WatermarkText);
    EXPECT_EQ(readOne(R"({"type": 0, "text": ""})").text, WatermarkPreset::defaultText());
    // Out-of-range numbers are replaced by the field's default, not clamped to the nearest limit:
    // a size of 101 becomes 10, not 100. The limits themselves are valid, as size 100 and offset
    // 100 show.
    const struct
    {
        const char *item;
        // A pointer to member lets one loop check different int fields of the item.
        int WatermarkItemSettings::*field;
        // Anchors are reduced to an accepted combination of bits: 6 is 4 + 2 and keeps 2, 40 is 32
        // + 8 and keeps 8, 289 is 256 + 32 + 1 and keeps 33, while 0 gives the default 33.
        int expected;
    } cases[] = {
        {R"({"size": 0})", &WatermarkItemSettings::size, 10},
        {R"({"size": 101})", &WatermarkItemSettings::size, 10},
        {R"({"size": 100})", &WatermarkItemSettings::size, 100},
        {R"({"opacity": -1})", &WatermarkItemSettings::opacity, 100},
        {R"({"shadowOpacity": 101})", &WatermarkItemSettings::shadowOpacity, 80},
        {R"({})", &WatermarkItemSettings::shadowBlur, 25},
        {R"({"shadowOffsetX": -101})", &WatermarkItemSettings::shadowOffsetX, 3},
        {R"({"anchorOffsetY": 100})", &WatermarkItemSettings::offsetY, 100},
        {R"({"anchor": 0})", &WatermarkItemSettings::anchor, 33},
        {R"({"anchor": 6})", &WatermarkItemSettings::anchor, 2},
        {R"({"anchor": 40})", &WatermarkItemSettings::anchor, 8},
        {R"({"anchor": 1})", &WatermarkItemSettings::anchor, 1},
        {R"({"anchor": 289})", &WatermarkItemSettings::anchor, 33},
        {R"({"type": 2, "metadataType": 18})", &WatermarkItemSettings::metadataType, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readOne(c.item).*c.field, c.expected) << c.item;
    // A full turn is still in range and is kept as 360. Anything above is not wrapped round, so
    // 360.5 gives 0 and not 0.5.
    EXPECT_EQ(readOne(R"({"angle": 360})").angle, 360.0f);
    EXPECT_EQ(readOne(R"({"angle": 360.5})").angle, 0.0f);

    // Array entries that are not objects are skipped, so the number and the string leave one item
    // of three.
    WatermarkPreset preset("/images");
    preset.readData(itemsData(R"([3, "text", {"type": 1}])"));
    EXPECT_EQ(preset.items().size(), 1);
    WatermarkPreset none("/images");
    none.readData(QJsonObject());
    EXPECT_TRUE(none.items().isEmpty());
}

TEST(WatermarkPreset, MetadataFormatsFontsAndImages)
{
    // The fallback for a date format depends on the metadata type: type 8 gets yyyy/MM/dd here,
    // type 0 gets yyyyMMdd below.
    EXPECT_EQ(readOne(R"({"type": 2, "metadataType": 8, "dateTimeFormat": "nonsense"})").dateTimeFormat, "yyyy/MM/dd");
    const WatermarkItemSettings custom
        = readOne(R"({"type": 2, "metadataType": 8, "dateTimeFormat": "%CUSTOM%", "customDateTimeFormat": "yy"})");
    EXPECT_EQ(custom.customDateTimeFormat, "yy");
    EXPECT_EQ(readOne(R"({"type": 2, "metadataType": 0, "dateTimeFormat": "HH"})").dateTimeFormat, "yyyyMMdd");
    // Holds as long as no installed font family has this name.
    EXPECT_EQ(readOne(R"({"type": 0, "font": "No Such Family 123"})").textStyle.font, WatermarkPreset::defaultFontFamily());
    // A stored path never leaves the image folder.
    EXPECT_EQ(readOne(R"({"type": 1, "fileName": "../../etc/logo.png"})").image, "/images/logo.png");

    // An image follows the folder of the preset that reads it, not the one it was written under:
    // logo.png moves from /first to /second. Changing the folder of a live preset rebases its
    // items in the same way.
    WatermarkPreset preset("/first");
    preset.readData(itemsData(R"([{"type": 1, "fileName": "logo.png"}])"));
    QJsonObject data;
    preset.writeData(data);
    WatermarkPreset moved("/second");
    moved.readData(data);
    EXPECT_EQ(moved.items().at(0).image, "/second/logo.png");
    EXPECT_EQ(moved.imageFileName(0), "logo.png");
    preset.setImageFolder("/third");
    EXPECT_EQ(preset.items().at(0).image, "/third/logo.png");
    // A lower bound, so that adding formats does not break the test.
    EXPECT_GE(WatermarkPreset::dateTimeFormats().size(), 16);
}

TEST(WatermarkPreset, SlotsSignalRealChanges)
{
    WatermarkPreset preset("/images");
    QSignalSpy changed(&preset, &Preset::dataChanged);
    QSignalSpy sizes(&preset, &WatermarkPreset::sizeChanged);
    preset.prependWatermarkItem();
    const WatermarkItemSettings &item = preset.items().at(0);
    EXPECT_EQ(item.size, 10);
    EXPECT_EQ(item.anchor, 33);
    // New items start with a shadow offset of 2, whereas reading an out-of-range one gives 3.
    EXPECT_EQ(item.shadowOffsetX, 2);
    EXPECT_EQ(item.shadowOpacity, 80);
    EXPECT_EQ(item.shadowBlur, 25);
    // The size is 10 already, so setting it again raises no signal.
    preset.setSize(0, 10);
    EXPECT_EQ(sizes.count(), 0);
    preset.setSize(0, 20);
    EXPECT_EQ(sizes.count(), 1);
    // There is only item 0, so index 5 is ignored. The two changes counted next are the prepended
    // item and the size of 20.
    preset.setSize(5, 30);
    EXPECT_EQ(changed.count(), 2);

    // Bold has to survive changes of type: it shows in the metadata style after the first switch
    // and in the text style after a detour through an image.
    preset.setBold(0, true);
    preset.setType(0, WatermarkMetadata);
    EXPECT_TRUE(preset.items().at(0).metadataStyle.bold);
    preset.setType(0, WatermarkImage);
    preset.setType(0, WatermarkText);
    EXPECT_TRUE(preset.items().at(0).textStyle.bold);

    QSignalSpy images(&preset, &WatermarkPreset::imageChanged);
    // The item has no image yet, so clearing it is no change. Setting logo.png and clearing it
    // again are the two that count.
    preset.setImage(0, QString());
    EXPECT_EQ(images.count(), 0);
    preset.setImage(0, "logo.png");
    EXPECT_EQ(preset.items().at(0).image, "/images/logo.png");
    preset.setImage(0, QString());
    EXPECT_EQ(images.count(), 2);
    // The second argument of the second emission, which carries the new image.
    EXPECT_EQ(images.at(1).at(1).toString(), QString());

    preset.prependWatermarkItem();
    preset.prependWatermarkItem();
    QSignalSpy removed(&preset, &WatermarkPreset::watermarkItemRemoved);
    QSignalSpy added(&preset, &WatermarkPreset::watermarkItemAdded);
    const int before = changed.count();
    // Three items are replaced by two. Rows are removed from the last to the first, 2 down to 0,
    // so each index is still valid for a listener that removes its own row, and dataChanged comes
    // once for the whole exchange.
    preset.setItems({WatermarkItemSettings(), WatermarkItemSettings()});
    EXPECT_EQ(removed.count(), 3);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(removed.at(2).at(0).toInt(), 0);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(changed.count(), before + 1);
}

// Answers the manager's questions from fields that a test sets beforehand, and counts warnings and
// overwrite questions. Unless told otherwise it refuses to overwrite and agrees to delete.
class ScriptedImagePrompter : public WatermarkImagePrompter
{
public:
    QString chosen;
    QString newName;
    bool overwrite = false;
    bool confirmDelete = true;
    int warnings = 0;
    int overwriteQuestions = 0;

    QString chooseImage(const QString &, const QString &) override { return chosen; }
    void warnUnsupported() override { ++warnings; }
    bool confirmOverwrite() override
    {
        ++overwriteQuestions;
        return overwrite;
    }
    QString askNewName(const QString &) override { return newName; }
    bool confirmDeletion(const QString &) override { return confirmDelete; }
};

// Gives each test its own home, image folder and loaded manager.
class WatermarkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // valid home.
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
        images = home.path() + "/WatermarkPreset";
        manager = std::make_unique<WatermarkPresetManager>();
        manager->updateImageFolder(images);
        manager->setPrompter(&prompter);
        // Well below the 80 ms that the tests wait for a removal to happen.
        manager->setDeletionDelay(20);
        manager->load(false, home.path(), QString());
    }
    // Writes a small PNG outside the image folder, so an import has to bring it in. The colour
    // gives two pictures of the same name different contents.
    QString picture(const QString &name, const QColor &color = Qt::red)
    {
        const QString path = home.path() + "/in/" + name;
        QDir().mkpath(home.path() + "/in");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Keeps the event loop turning for the given time. A plain sleep would not do, since timers
    // and queued calls of this thread are delivered only while events are processed.
    static void waitFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the prompter it
    // points to and the home with its files still exist.
    TemporaryHome home;
    QString images;
    ScriptedImagePrompter prompter;
    std::unique_ptr<WatermarkPresetManager> manager;
};

TEST_F(WatermarkManagerTest, ImportsCheckedImagesAndAsksBeforeOverwriting)
{
    // Loading does not create the image folder; the first import does.
    EXPECT_FALSE(QFileInfo::exists(images));
    prompter.chosen = picture("logo.png");
    EXPECT_EQ(manager->importImage(), "logo.png");
    EXPECT_TRUE(QFile::exists(images + "/logo.png"));
    // The same name again: the prompter is asked once, refuses, and the import returns an empty
    // name.
    EXPECT_EQ(manager->importImage(), QString());
    EXPECT_EQ(prompter.overwriteQuestions, 1);

    // Named like a PNG but holding plain text, so the import has to judge the content and not the
    // suffix.
    QFile text(home.path() + "/in/notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    prompter.chosen = text.fileName();
    EXPECT_EQ(manager->importImage(), QString());
    EXPECT_EQ(prompter.warnings, 1);

    // A file that is no image may lie in the folder, but it is not listed.
    QFile notes(images + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    prompter.chosen = picture("A.png");
    manager->importImage();
    prompter.chosen = picture("b.png");
    manager->importImage();
    // Sorted by name, not by time of import: logo.png came first and is listed last.
    EXPECT_EQ(manager->imageFileNames(), (QStringList{"A.png", "b.png", "logo.png"}));
}

TEST_F(WatermarkManagerTest, DeletingAndRenamingRemoveFilesLater)
{
    prompter.chosen = picture("logo.png");
    ASSERT_EQ(manager->importImage(), "logo.png");
    auto *preset = static_cast<WatermarkPreset *>(manager->createPreset(true));
    preset->prependWatermarkItem();
    preset->setType(0, WatermarkImage);
    preset->setImage(0, "logo.png");
    // Deleting takes effect in two steps: the image leaves the presets and the list at once, while
    // its file stays on disk until the delay has passed.
    ASSERT_TRUE(manager->deleteImage("logo.png"));
    EXPECT_TRUE(preset->items().at(0).image.isEmpty());
    EXPECT_TRUE(manager->imageFileNames().isEmpty());
    EXPECT_TRUE(QFile::exists(images + "/logo.png"));
    // A new file of that name arriving before the removal is kept.
    prompter.overwrite = true;
    prompter.chosen = picture("logo.png", Qt::blue);
    EXPECT_EQ(manager->importImage(), "logo.png");
    // Outlasts the delay of the deletion above, so a removal still pending for logo.png would have
    // taken the new file by now.
    waitFor(80);
    EXPECT_TRUE(QFile::exists(images + "/logo.png"));

    prompter.newName = "mark.png";
    // The new name is usable straight away, and the old file is removed later just as after a
    // deletion.
    EXPECT_EQ(manager->renameImage("logo.png"), "mark.png");
    EXPECT_EQ(manager->imageFileNames(), QStringList{"mark.png"});
    EXPECT_TRUE(QFile::exists(images + "/logo.png"));
    waitFor(80);
    EXPECT_FALSE(QFile::exists(images + "/logo.png"));
    prompter.newName = "mark.png";
    // Renaming an image to its own name is refused. Handled as a normal rename, it would later
    // remove the only file.
    EXPECT_EQ(manager->renameImage("mark.png"), QString());
    EXPECT_TRUE(QFile::exists(images + "/mark.png"));

    // A delay far longer than the test, so only the manager's destruction can explain the missing
    // file below.
    manager->setDeletionDelay(100000);
    ASSERT_TRUE(manager->deleteImage("mark.png"));
    manager.reset(); // pending files go with the manager
    EXPECT_FALSE(QFile::exists(images + "/mark.png"));
}

TEST_F(WatermarkManagerTest, PresetsExchangeItemsWithTheEditedPreset)
{
    WatermarkPreset edited(images);
    edited.prependWatermarkItem();
    edited.prependWatermarkItem();
    // No edited preset is set yet, so there are no items to store and no preset appears.
    manager->saveNew("WatermarkPreset", "Two items", "", "");
    EXPECT_TRUE(manager->presets().isEmpty());
    manager->setEditedPreset(&edited);
    QSignalSpy saved(manager.get(), &PresetManager::saved);
    // A request with another identifier is ignored. Only the next call counts as saved.
    manager->saveNew("OtherPreset", "No", "", "");
    manager->saveNew("WatermarkPreset", "Two items", "", "");
    ASSERT_EQ(manager->presets().size(), 1);
    EXPECT_EQ(saved.count(), 1);
    auto *stored = static_cast<WatermarkPreset *>(manager->presets().first());
    EXPECT_EQ(stored->items().size(), 2);
    EXPECT_EQ(manager->selectedPreset(), stored);

    edited.removeWatermarkItem(0);
    // Writes the edited items over the selected preset, which is the one just saved: two items
    // become one.
    manager->saveExistingAction()->trigger();
    EXPECT_EQ(stored->items().size(), 1);
    manager->setEditedPreset(nullptr);
    stored->action()->trigger();
    EXPECT_EQ(edited.items().size(), 1);
}

TEST_F(WatermarkManagerTest, MigrationCopiesTheImagesPresetsName)
{
    const QString older = home.path() + "/older";
    {
        // The inner scope matters: the settings are written out when this object is destroyed,
        // before a manager looks for the older user folder.
        QSettings settings(SharedSettings::organizationNameForVersion(6), "lumivanex6");
        settings.setValue(QLatin1String(SettingsKey::UserFolder), older);
    }
    const QString oldFolder = older + "/Lumivane Software/Lumivane X6";
    QDir().mkpath(oldFolder + "/WatermarkPreset");
    QFile::copy(picture("old.png"), oldFolder + "/WatermarkPreset/old.png");
    QFile store(oldFolder + "/WatermarkPreset.presets");
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    // The first item's image exists in the older folder, the second's does not. The missing one
    // must not keep the preset from being migrated.
    store.write(R"({"identifier": "WatermarkPreset", "presets": [{"name": "Old",
        "_data": {"WatermarkItems": [{"type": 1, "fileName": "old.png"}, {"type": 1, "fileName": "gone.png"}]}}]})");
    store.close();
    const QString user = home.path() + "/user";
    QDir().mkpath(user);
    // The fixture's manager was loaded in SetUp, before the older data existed, so a new one has
    // to do the migration.
    WatermarkPresetManager fresh;
    fresh.updateImageFolder(user + "/WatermarkPreset");
    fresh.load(false, user, QString());
    ASSERT_EQ(fresh.presets().size(), 1);
    EXPECT_TRUE(QFile::exists(user + "/WatermarkPreset/old.png"));
    QSettings(SharedSettings::organizationNameForVersion(6), "lumivanex6").remove(SettingsKey::UserFolder);
}

} // namespace
