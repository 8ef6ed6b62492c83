// Importing overlays from the user's own pictures and editing one: what the
// user picks becomes three files per picture in the textures folder, named
// apart, with the blend the picture can take; a picture that fails to be
// written leaves nothing and is named to the user.
#include "EditParameterTable.h"
#include "ExternalTools.h"
#include "FourCharCode.h"
#include "ImportOverlays.h"
#include "SliderControl.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "PicklistWidget.h"
#include "SingleLayer.h"
#include "TextureDef.h"
#include "TextureLibrary.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// Gives each test its own user folder and picture folder, and answers message boxes while
// recording them. GoogleTest builds a new fixture object for every test, so neither files nor
// recorded boxes carry over.
class OverlayImport : public ::testing::Test
{
protected:
    // The overlays start from the kinds' registered texts.
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // The overlays are then written below the temporary folder and not in the real user's.
        // Removing the dialog's stored settings keeps choices made in one test from becoming the
        // defaults of the next.
        QSettings().setValue("User Folder", user.path());
        QSettings().remove("ImportOverlays");
        // The answerer captures this fixture, so it must be replaced before the fixture is
        // destroyed. The one it displaces is kept for that.
        previous = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            // Title and text are joined with a bar, so a test can check the title with
            // startsWith("Title|").
            boxes << box.windowTitle() + "|" + box.text();
            box.button(QMessageBox::Ok)->click();
        });
    }
    void TearDown() override
    {
        LvMessageBox::setAnswerer(previous);
        QSettings().remove("User Folder");
    }
    // Writes a flat 160 x 80 picture and returns its path. With alpha it is partly transparent
    // throughout, at 90 of 255. The format is passed separately, so the name can have any suffix
    // or spelling.
    QString picture(const QString& name, bool alpha, const char* format)
    {
        QImage image(160, 80, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? QColor(200, 40, 40, 90) : QColor(40, 120, 200));
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    // Adds the files and waits until the dialog has finished listing them. It returns void because
    // ASSERT_TRUE needs that, so on a timeout only this helper stops and the test goes on.
    static void load(ImportOverlays& dialog, const QStringList& paths)
    {
        // The spy must exist before addFiles(), which may emit the signal before it returns.
        // Waiting without looking first would then run into the timeout.
        QSignalSpy loaded(&dialog, &ImportOverlays::filesLoaded);
        dialog.addFiles(paths);
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(10000));
        }
    }
    // Plain file names without the folder, sorted so that the result does not depend on the file
    // system.
    static QStringList written(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // Reads the settings file through a new TextureDef, so a test sees what reached the disk and
    // not what the dialog holds in memory. The layer text is stored under the kind's code, and
    // name and category are filled in only if asked for.
    static SingleLayer layerOf(const QString& settingsPath, int kind, QString* name = nullptr,
                               QString* category = nullptr)
    {
        TextureDef overlay(QString(), QString(), settingsPath, QString());
        overlay.loadSettings();
        if (name)
            *name = overlay.name;
        if (category)
            *category = overlay.category;
        SingleLayer layer;
        layer.fromString(overlay.settings.value(kind).toString());
        return layer;
    }

    QTemporaryDir user;
    QTemporaryDir files;
    QStringList boxes;
    // The answerer that was in place before SetUp(), put back in TearDown().
    LvMessageBox::Answerer previous;
};

// These codes choose the kind of overlay a dialog works on, and they are also the keys of the
// layer text in an overlay's settings.
constexpr int kTexture = fourCharCode("TDLy");
constexpr int kBorder = fourCharCode("TBLy");
constexpr int kLight = fourCharCode("TLLy");

// Follows a PNG with opacity and a JPEG without it from the list to the files on disk, to show
// which settings are shared and which each picture decides for itself.
TEST_F(OverlayImport, EachPictureBecomesAnImageAThumbnailAndSettingsUnderItsOwnName)
{
    const QString png = picture("frame.png", true, "PNG");
    const QString jpeg = picture("beach.day.JPEG", false, "JPEG");
    ImportOverlays dialog(kTexture, {"Grunge"}, nullptr);
    dialog.setChoosesFilesOnShow(false);
    QSignalSpy previews(&dialog, &ImportOverlays::texturePreview);
    load(dialog, {png, jpeg});
    // filesLoaded is emitted even when nothing is added, so this load ends as well.
    load(dialog, {png}); // listed already: nothing more
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), "beach.day.JPEG");
    // The proposed name stops at the first dot, so "beach.day.JPEG" gives "beach".
    EXPECT_EQ(table->item(1, 1)->text(), "beach");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(dialog.chosenCategory(), "My Textures");
    EXPECT_FALSE(previews.isEmpty());

    // Opacity for all: the JPEG cannot take it and gets Multiply.
    auto* blend = dialog.findChild<PicklistWidget*>("blendModePicklist");
    blend->setCurrentIndex(blend->findData(0));
    // One listed picture without opacity is enough to bring up the warning; the choice itself
    // stays possible because the PNG can take it.
    EXPECT_FALSE(dialog.findChild<QLabel*>("anyOpacityWarningLabel")->isHidden());
    // The import trims this to "Red Frame". It changes only the overlay's name: the files on disk
    // are still called after the picture, "frame".
    table->item(0, 1)->setText("  Red Frame ");
    dialog.show();
    UiGrab::of(dialog, QStringLiteral("import-overlays"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    // The click only starts the import. The result and the overlays may be read only once
    // isImporting() is false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.importedOverlays().size(), 2);
    EXPECT_EQ(dialog.importedOverlay(), dialog.importedOverlays().first());

    const QStringList names = written(texturesFolder());
    // Two pictures with three files each.
    ASSERT_EQ(names.size(), 6) << names.join(", ").toStdString();
    // Base name, underscore, hex digits, then one of the three endings. The suffix .JPEG has
    // become .jpg.
    const QStringList jpegFiles = names.filter(QRegularExpression("^beach_[0-9a-f]+(\\.jpg|_thumb\\.png|\\.r1o)$"));
    EXPECT_EQ(jpegFiles.size(), 3) << names.join(", ").toStdString();
    const QStringList pngFiles = names.filter(QRegularExpression("^frame_[0-9a-f]+(\\.png|_thumb\\.png|\\.r1o)$"));
    EXPECT_EQ(pngFiles.size(), 3) << names.join(", ").toStdString();

    for (TextureDef* overlay : dialog.importedOverlays()) {
        EXPECT_TRUE(QImage(overlay->imagePath).width() == 160) << overlay->imagePath.toStdString();
        const QImage thumbnail(overlay->thumbnailPath);
        // The longer side is brought to 100, so 160 x 80 is scaled by 0.625 to 100 x 50.
        EXPECT_EQ(thumbnail.size(), QSize(100, 50));
        QString name, category;
        const SingleLayer layer = layerOf(overlay->settingsPath, kTexture, &name, &category);
        EXPECT_EQ(category, "My Textures");
        // The layer refers to its image by file name alone, without a folder.
        EXPECT_EQ(layer.filePath, QFileInfo(overlay->imagePath).fileName());
        const bool isJpeg = overlay->imagePath.endsWith(".jpg");
        EXPECT_EQ(name, isJpeg ? "beach" : "Red Frame");
        // Opacity is 0 and Multiply is 1: the PNG keeps the blend chosen for all, the JPEG falls
        // back.
        EXPECT_EQ(layer.blendMode, isJpeg ? 1 : 0);
        EXPECT_EQ(thumbnail.hasAlphaChannel(), !isJpeg);
    }
}

TEST_F(OverlayImport, UnreadablePicturesAreNamedOnceAndWriteNothing)
{
    const QString good = picture("good.png", false, "PNG");
    const QString later = picture("later.png", false, "PNG");
    QStringList broken;
    // Each QFile closes at the end of its round, so the text is on disk before the dialog tries to
    // read it.
    for (const char* name : {"a.png", "b.jpg", "c.tif"}) {
        QFile file(files.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        broken << file.fileName();
    }
    ImportOverlays dialog(kTexture, {}, nullptr);
    // Good and broken files go in with one call, so the single box has to count the three failures
    // together and the other two must still be listed.
    load(dialog, broken + QStringList{good, later});
    EXPECT_EQ(dialog.fileCount(), 2);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), "Unsupported files|3 files were not added because they are in unsupported formats.");

    // A listed picture that no longer decodes at import: its files are not
    // made, the other's are, and the user hears which one failed.
    QFile spoiled(later);
    // The picture was readable when it was listed and is overwritten only now, so the failure can
    // first show during the import.
    ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoiled.write("gone bad");
    // Closing flushes the text; the import must find it when it opens the file again.
    spoiled.close();
    QTest::mouseClick(dialog.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().startsWith("Import Failed|")) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains("later.png"));
    const QStringList names = written(texturesFolder());
    // The three files of good.png alone. The failed picture leaves no image, thumbnail or settings
    // behind.
    EXPECT_EQ(names.size(), 3) << names.join(", ").toStdString();
    EXPECT_TRUE(names.filter("later").isEmpty());
    // One failure does not keep the dialog open, so an accepted result does not mean that every
    // listed picture was imported.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OverlayImport, PicturesGoneSinceTheyWereListedAreSkippedWithoutAWord)
{
    const QString gone = picture("gone.png", false, "PNG");
    ImportOverlays dialog(kTexture, {}, nullptr);
    load(dialog, {gone});
    // Removed between listing and import. A missing file is passed over silently, while one that
    // no longer decodes is reported.
    ASSERT_TRUE(QFile::remove(gone));
    QTest::mouseClick(dialog.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog is accepted with nothing imported, so callers must check this pointer for null
    // even after an accepted result.
    EXPECT_EQ(dialog.importedOverlay(), nullptr);
    EXPECT_TRUE(written(texturesFolder()).isEmpty());
}

TEST_F(OverlayImport, EachKindStartsFromItsOwnSettings)
{
    ImportOverlays border(kBorder, {}, nullptr);
    EXPECT_TRUE(border.findChild<QWidget*>("alignmentHolder")->isHidden());
    EXPECT_EQ(border.findChild<SliderControl*>("opacitySlider")->currentValue(), 100);
    EXPECT_EQ(border.findChild<PicklistWidget*>("blendModePicklist")->currentData().toInt(), 0);
    EXPECT_TRUE(border.findChild<QCheckBox*>("autoRotateCheckBox")->isChecked());
    // A border's zoom ends at 1.5, so a request for 4.0 is cut down to that.
    border.setZoomValue(4.0);
    EXPECT_DOUBLE_EQ(border.zoomValue(), 1.5);
    EXPECT_EQ(border.chosenCategory(), "My Borders");

    ImportOverlays light(kLight, {}, nullptr);
    EXPECT_EQ(light.findChild<PicklistWidget*>("alignmentPicklist")->currentText(), "Move Freely");
    EXPECT_FALSE(light.findChild<QCheckBox*>("autoRotateCheckBox")->isChecked());
    // For this kind, automatic rotation is not just off at the start; the user cannot turn it on.
    EXPECT_FALSE(light.findChild<QCheckBox*>("autoRotateCheckBox")->isEnabled());
    // 80 % of the slider reaches the pivot, and the zoom control runs from 1 to the kind's maximum.
    auto* zoom = light.findChild<SliderControl*>("zoomSlider");
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->minimum(), 1.0);
    EXPECT_DOUBLE_EQ(zoom->maximum(), 4.0);
    // Takes the slider position 80 % of the way along and turns it back into a value. On a track
    // from 0 to 1000 that would be position 800. It must give 2.5, the middle of 1 to 4, so the
    // lower half of the values gets most of the travel. Positions are rounded to whole numbers,
    // hence the tolerance.
    EXPECT_NEAR(zoom->valueForPosition(zoom->positionForValue(1.0) + qRound((zoom->positionForValue(4.0) - zoom->positionForValue(1.0)) * 0.8)), 2.5, 0.01);
    // The same setter leaves 2.5 alone here, because this kind's range reaches 4.0.
    light.setZoomValue(2.5);
    EXPECT_DOUBLE_EQ(light.zoomValue(), 2.5);

    ImportOverlays texture(kTexture, {}, nullptr);
    EXPECT_EQ(texture.findChild<SliderControl*>("opacitySlider")->currentValue(), 20);
    EXPECT_EQ(texture.findChild<PicklistWidget*>("blendModePicklist")->currentText(), "Screen (Lighter)");
    // Suffixes are put into lower case and brought to one spelling each: TIF becomes tiff, Jpeg
    // becomes jpg.
    EXPECT_EQ(ImportOverlays::extensionFor(QFileInfo("x.TIF")), "tiff");
    EXPECT_EQ(ImportOverlays::extensionFor(QFileInfo("x.Jpeg")), "jpg");
}

// Imports one overlay, then opens it for editing and saves it under a new name and opacity. What
// the dialog doesn't show, here the offset, has to come through the save unchanged.
TEST_F(OverlayImport, EditingRewritesOnlyTheSettingsAndKeepsTheOffset)
{
    ImportOverlays first(kTexture, {}, nullptr);
    load(first, {picture("grain.png", false, "PNG")});
    QTest::mouseClick(first.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isImporting(); }, 10000));
    ASSERT_NE(first.importedOverlay(), nullptr);
    // A separate object with the same three paths, so the edit does not work on the one held by
    // the first dialog.
    TextureDef overlay(first.importedOverlay()->imagePath, first.importedOverlay()->thumbnailPath,
                       first.importedOverlay()->settingsPath, QString());
    overlay.loadSettings();
    overlay.setKey(kTexture);
    SingleLayer stored;
    stored.fromString(overlay.settings.value(kTexture).toString());
    // Set after the import, to a value other than zero, so that losing it in the save would be
    // noticed.
    stored.loadOffsetX = 0.25f;
    overlay.settings.setValue(kTexture, stored.toString());
    // The bytes are taken before the edit, and the file is closed when the lambda returns, so it
    // is not held open while the dialog saves.
    const QByteArray image = [&] {
        QFile file(overlay.imagePath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    ImportOverlays edit(kTexture, {"Grunge"}, &overlay);
    EXPECT_EQ(edit.windowTitle(), "Edit Overlay");
    auto* name = edit.findChild<QLineEdit*>("nameLineEdit");
    EXPECT_EQ(name->text(), "grain");
    name->setText("   ");
    QTest::mouseClick(edit.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    // A name of blanks is refused and the dialog stays open, which is why Save can be clicked
    // again below.
    EXPECT_TRUE(boxes.last().startsWith("Blank Name|"));
    name->setText(" Fine Grain");
    edit.findChild<SliderControl*>("opacitySlider")->setValueQuietly(55);
    QTest::mouseClick(edit.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(edit.result(), QDialog::Accepted);

    QString savedName;
    const SingleLayer saved = layerOf(overlay.settingsPath, kTexture, &savedName);
    EXPECT_EQ(savedName, " Fine Grain") << "Save keeps the name as typed";
    // The slider counts in percent and the layer in fractions, so 55 is stored as 0.55.
    EXPECT_FLOAT_EQ(saved.opacity, 0.55f);
    EXPECT_FLOAT_EQ(saved.loadOffsetX, 0.25f);
    QFile after(overlay.imagePath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared byte for byte: even writing the same picture out again could change the file.
    EXPECT_EQ(after.readAll(), image);
}

TEST_F(OverlayImport, EditingShowsTheOverlayAndPreviewsItWhereItStarts)
{
    ImportOverlays first(kTexture, {}, nullptr);
    load(first, {picture("flat.png", false, "PNG")});
    auto* importBlend = first.findChild<PicklistWidget*>("blendModePicklist");
    // The opacity entry depends on the pictures listed so far. The first picture alone leaves it
    // disabled, and adding one with alpha enables it.
    EXPECT_FALSE(importBlend->isItemEnabled(importBlend->findData(0))) << "no listed picture has opacity";
    load(first, {picture("see-through.png", true, "PNG")});
    EXPECT_TRUE(importBlend->isItemEnabled(importBlend->findData(0)));
    first.findChild<QTableWidget*>("tableWidget")->selectRow(0);
    QTest::mouseClick(first.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isImporting(); }, 10000));
    // The flat picture was listed first, so importedOverlay() returns its overlay and not that of
    // the transparent one.
    ASSERT_NE(first.importedOverlay(), nullptr);

    // The flat picture, moved on an image, its blend set to opacity and its
    // alignment switched off in its file.
    TextureDef overlay(first.importedOverlay()->imagePath, first.importedOverlay()->thumbnailPath,
                       first.importedOverlay()->settingsPath, QString());
    // The key is the kind whose layer text is read and changed below; it matches the kind given to
    // the edit dialog.
    overlay.setKey(kTexture);
    overlay.loadSettings();
    SingleLayer stored;
    stored.fromString(overlay.settings.value(kTexture).toString());
    stored.loadOffsetX = 0.25f;
    stored.blendMode = 0;
    stored.allowMoveFreely = false;
    overlay.settings.setValue(kTexture, stored.toString());

    ImportOverlays edit(kTexture, {"Grunge"}, &overlay);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    auto* thumbnail = edit.findChild<QLabel*>("thumbnailLabel");
    EXPECT_FALSE(thumbnail->pixmap(Qt::ReturnByValue).isNull());
    auto* blend = edit.findChild<PicklistWidget*>("blendModePicklist");
    EXPECT_EQ(blend->currentData().toInt(), 0);
    // The stored blend is still shown as the current entry although the picture has no opacity and
    // the entry itself is disabled. The dialog warns about it and does not quietly change the
    // setting.
    EXPECT_FALSE(blend->isItemEnabled(blend->findData(0)));
    // isVisible() is true only if the parents are visible too, so the dialog had to be shown
    // first.
    EXPECT_TRUE(edit.findChild<QWidget*>("opacityWarningHolder")->isVisible());
    // Follows from allowMoveFreely being false in the stored layer.
    EXPECT_FALSE(edit.findChild<QWidget*>("alignmentHolder")->isVisible());

    // Created after the dialog is shown, so previews sent while it opened are not counted and one
    // click must give exactly one.
    QSignalSpy previews(&edit, &ImportOverlays::texturePreview);
    QTest::mouseClick(edit.findChild<QCheckBox*>("autoRotateCheckBox"), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1);
    SingleLayer shown;
    // The signal's second argument is the layer as text, in the form that fromString() reads.
    shown.fromString(previews.last().at(1).toString());
    EXPECT_FLOAT_EQ(shown.loadOffsetX, 0.0f) << "a preview shows the overlay unmoved";

    // A new category starts empty each time it is chosen.
    auto* categories = edit.findChild<PicklistWidget*>("categoryPicklist");
    auto* typed = edit.findChild<QLineEdit*>("categoryLineEdit");
    // The last entry is the one for a new category, and choosing it shows the line edit.
    categories->editCurrentIndex(categories->count() - 1);
    QTest::keyClicks(typed, "Mine");
    categories->editCurrentIndex(0);
    // Going to an existing category and back must drop "Mine".
    categories->editCurrentIndex(categories->count() - 1);
    EXPECT_TRUE(typed->isVisible());
    EXPECT_TRUE(typed->text().isEmpty());
    UiGrab::of(edit, QStringLiteral("edit-overlay"));
}

TEST_F(OverlayImport, ATiffIsWrittenCompressedAtItsOwnDepth)
{
    // The test needs one tool to make a 16-bit source and another to read the tags of the result,
    // so it is skipped when either is absent.
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "ImageMagick and exiftool are needed";
    const QString source = files.filePath("deep.tif");
    // The source is written without compression, so any compression found in the imported file was
    // added by the import.
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("gradient:red-blue"),
                                    QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-compress"),
                                    QStringLiteral("none"), source}));
    ImportOverlays dialog(kTexture, {}, nullptr);
    load(dialog, {source});
    QTest::mouseClick(dialog.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    ASSERT_NE(dialog.importedOverlay(), nullptr) << dialog.fileCount() << boxes.join(";").toStdString();
    const QString imported = dialog.importedOverlay()->imagePath;
    EXPECT_TRUE(imported.endsWith(".tiff"));
    QByteArray tags;
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("exiftool"),
                                   {QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-Compression"),
                                    QStringLiteral("-BitsPerSample"), imported},
                                   &tags));
    // With -s3 exiftool prints bare values, one to a line in the order asked, and -n keeps them as
    // numbers. The first line is therefore the compression and the second the depth of the three
    // channels.
    EXPECT_EQ(QString::fromUtf8(tags).split('\n', Qt::SkipEmptyParts), (QStringList{"8", "16 16 16"}))
        << "Deflate (ZIP) compression, 16 bits a channel";
}

} // namespace

// The fixture is declared in the unnamed namespace above, but its name can be used anywhere later
// in this source file.
TEST_F(OverlayImport, PicturesWithAwkwardNamesGetOverlaysTheRendersCanFind)
{
    // Each name would break the layer text or be refused by the renders.
    const QStringList names{"Rust: streaks.png", "a*^*b.png", "~home.png"};
    QStringList paths;
    // The source files really carry these names; only the names of the imported copies may differ.
    for (const QString& name : names)
        paths << picture(name, false, "PNG");
    ImportOverlays dialog(kTexture, {"Grunge"}, nullptr);
    dialog.setChoosesFilesOnShow(false);
    load(dialog, paths);
    ASSERT_EQ(dialog.fileCount(), names.size());
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("importButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    ASSERT_EQ(dialog.importedOverlays().size(), names.size());
    for (TextureDef* overlay : dialog.importedOverlays()) {
        const SingleLayer layer = layerOf(overlay->settingsPath, kTexture);
        SCOPED_TRACE(layer.filePath.toStdString());
        // The path has been written into the layer text, saved and parsed again, so a character
        // that breaks that text would show up here.
        EXPECT_TRUE(SingleLayer::isSafeOverlayPath(layer.filePath));
        // The name in the layer and the name on disk must be the same, so any change to an awkward
        // name has to reach both.
        EXPECT_EQ(layer.filePath, QFileInfo(overlay->imagePath).fileName());
        // The two parts are joined directly, which relies on texturesFolder() ending in a
        // separator.
        EXPECT_TRUE(QFileInfo::exists(texturesFolder() + layer.filePath));
    }
}
