/*
 * Drives the export dialog without an exporter: what it makes of stored values, how its controls
 * change its options, and what it stores on export or cancel. Most tests put values into the
 * settings, open a dialog and compare its options record, its section summaries and the child
 * widgets found by type or object name. The destination is kept as JSON in QSettings, the other
 * options in SharedSettings, both under "SaveDialog", and they must be stored before the dialog is
 * opened. Tests of persistence close one dialog and open a second, so that only the settings can
 * carry a value across.
 */
#include "SaveDialog.h"

#include "CollapsableSection.h"
#include "DestinationSettings.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "SharedSettings.h"
#include "StyleManager.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include "FileTypeWidget.h"
#include "PicklistWidget.h"
#include "MetadataExportWidget.h"

#include <functional>

#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Gives each test empty settings and a warning hook that records text instead of showing it.
// Values stored by one test are removed by the next SetUp, not by TearDown.
class SaveDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings::updateFilePath();
        QSettings().remove("SaveDialog");
        SharedSettings().remove("SaveDialog");
        // Warnings go into a list the tests can compare, as "title: text". The hook is static, so
        // it stays in force for every DestinationSettings until it is replaced.
        DestinationSettings::setWarner([](QWidget*, const QString& title, const QString& text) {
            warnings() << title + ": " + text;
        });
        // The list is static and outlives the fixture object, so the last test's warnings have to
        // be dropped here.
        warnings().clear();
    }
    // Takes the static hook out again so that it does not leak into tests of other fixtures in the
    // same program.
    void TearDown() override { DestinationSettings::setWarner(nullptr); }

    // A function-local static lets the captureless lambda in SetUp and the test bodies reach the
    // same list.
    static QStringList& warnings()
    {
        static QStringList list;
        return list;
    }

    // Adds to what is already stored and removes nothing; callers that loop over cases clear the
    // group first. The settings object is gone on return, before the caller opens a dialog.
    static void store(const QVariantMap& values)
    {
        SharedSettings shared;
        shared.beginGroup("SaveDialog");
        for (auto it = values.begin(); it != values.end(); ++it)
            shared.setValue(it.key(), it.value());
    }

    // One item that exists only as a record: no such file is created. The .CR2 name makes it a raw
    // photograph, although the file type passed is 3.
    static MediaList items()
    {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
        image->setFolder("/photos");
        image->setFileName("IMG_1.CR2");
        return {image};
    }

    // The null arguments include the watermark preset manager, so no preset can be found in these
    // dialogs. The dialog reads its settings while it is constructed, so anything stored later
    // does not reach it.
    static std::unique_ptr<SaveDialog> open()
    {
        return std::make_unique<SaveDialog>(nullptr, items(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

} // namespace

// With both stores empty, every value here is a built-in default.
TEST_F(SaveDialogTest, AFirstOpenShowsTheDefaultOptions)
{
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Export to Folder");
    EXPECT_EQ(dialog->objectName(), "SaveDialog");
    const ImageSaveOptions& o = dialog->saveOptions();
    // File type 4 is TIFF and two bytes per channel are 16 bits, which is what the File Settings
    // summary below spells out.
    EXPECT_EQ(o.fileType, 4);
    EXPECT_EQ(o.bytesPerChannel, 2);
    EXPECT_EQ(o.jpegQuality, 80);
    EXPECT_TRUE(o.noEnlarge);
    EXPECT_EQ(o.naming.numComponents(), 3);
    EXPECT_EQ(dialog->summary("File Settings"), "TIFF / ZIP / Bit Depth: 16 / sRGB");
    EXPECT_EQ(dialog->summary("Metadata"), "Remove location info");
    EXPECT_EQ(dialog->summary("Image Sizing"), "300 ppi");
    // A raw first item is named as the TIFF its export becomes.
    EXPECT_EQ(dialog->summary("File Naming"), "IMG_1-Lumivane.tif");
    auto* exportButton = dialog->findChild<QPushButton*>("exportButton");
    ASSERT_TRUE(exportButton);
    // Being the default button is what lets Return start an export from controls that do not use
    // the key themselves.
    EXPECT_TRUE(exportButton->isDefault());
    UiGrab::of(*dialog, QStringLiteral("save-dialog"));
    QWidget* sections = dialog->findChild<QWidget*>("sections");
    ASSERT_TRUE(sections);
    UiGrab::of(*sections, QStringLiteral("save-dialog-sections"));
}

// Each row stores a few raw values and compares the summaries they lead to. Keys a row leaves out
// take their defaults, which is why "300 ppi" appears in nearly all of them.
TEST_F(SaveDialogTest, StoredOptionsAreReadWithinTheirRanges)
{
    struct Case
    {
        QVariantMap stored;
        QString sizing;
        // Compared only when the row stores a "File Type"; in the other rows the empty string is
        // just a filler.
        QString fileSettings;
    };
    // A percentage is clamped, so 250 becomes 100 and -5 becomes 1, while resize type 9 is ignored
    // and the default box of 640 x 480 stays. In the TIFF row the "ORIGINAL" compression and
    // colour space 9999 add no text, which leaves "TIFF / Bit Depth: 8".
    const Case cases[] = {
        {{{"Enable Resize", true}, {"ResizeType", 1}, {"Resize Width", 2000}}, "Long Edge 2000 @ 300 ppi", ""},
        {{{"Enable Resize", true}, {"ResizeType", 0}, {"ResizeMatchOrientation", false}}, "H 480 W 640 @ 300 ppi", ""},
        {{{"Enable Resize", true}, {"ResizeType", 0}}, "640 x 480 @ 300 ppi", ""},
        {{{"Enable Resize", true}, {"ResizeType", 4}, {"ResizePercentage", 50}}, "50% @ 300 ppi", ""},
        {{{"Enable Resize", true}, {"ResizeType", 4}, {"ResizePercentage", 250}}, "100% @ 300 ppi", ""},
        {{{"Enable Resize", true}, {"ResizeType", 4}, {"ResizePercentage", -5}}, "1% @ 300 ppi", ""},
        // Out of range: the field keeps its value.
        {{{"Enable Resize", true}, {"ResizeType", 9}, {"ResolutionUnit", 2}}, "640 x 480 @ 300 ppi", ""},
        {{{"Resolution", 118}, {"ResolutionUnit", 1}}, "118 ppcm", ""},
        {{{"File Type", 3}, {"JPEG Compression Level", 80}, {"Export ColorSpace", 1000}}, "300 ppi",
         "JPEG / Quality 80 / sRGB"},
        {{{"File Type", 4}, {"TIFF Compression Type", "ORIGINAL"}, {"Export Bytes Per Channel", 1},
          {"Export ColorSpace", 9999}},
         "300 ppi", "TIFF / Bit Depth: 8"},
        {{{"File Type", 0}, {"Export ColorSpace", 9999}}, "300 ppi", ""},
        // Sharpening names its amount and the medium whose radius it uses, or the radius.
        {{{"File Type", 3}, {"JPEG Compression Level", 80}, {"Export ColorSpace", 1000}, {"SharpenAmount", 2},
          {"SharpenRadius", 1.75}},
         "300 ppi", "JPEG / Quality 80 / sRGB / Sharpening: Medium Glossy"},
        {{{"File Type", 3}, {"JPEG Compression Level", 80}, {"Export ColorSpace", 1000}, {"SharpenAmount", 3},
          {"SharpenRadius", 2.0}},
         "300 ppi", "JPEG / Quality 80 / sRGB / Sharpening: High 2.00"},
    };
    for (const Case& c : cases) {
        // store() only adds keys, so without this the previous row's values would leak into the
        // next.
        SharedSettings().remove("SaveDialog");
        store(c.stored);
        auto dialog = open();
        EXPECT_EQ(dialog->summary("Image Sizing"), c.sizing) << c.sizing.toStdString();
        if (c.stored.contains("File Type")) {
            EXPECT_EQ(dialog->summary("File Settings"), c.fileSettings) << c.fileSettings.toStdString();
        }
    }
}

// Shows the order inside an export: the options are stored first, then the destination decides
// whether the dialog is accepted.
TEST_F(SaveDialogTest, ExportStoresTheOptionsAndOnlyAUsableDestinationAccepts)
{
    QTemporaryDir folder;
    // Location 2 is the one that uses destinationPath. The temporary folder exists but its
    // "missing" child is never created, so the first export must be refused.
    QJsonObject destination{{"baseLocation", 2}, {"destinationPath", folder.path() + "/missing"}};
    {
        QSettings settings;
        settings.beginGroup("SaveDialog");
        settings.setValue("DestinationSettings", QJsonDocument(destination).toJson(QJsonDocument::Compact));
    }
    // File type 9 is PSD, as the summary checked below shows.
    store({{"File Type", 9}, {"Export Bytes Per Channel", 1}});
    {
        auto dialog = open();
        dialog->OnSaveClicked();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // The whole list is compared, so a second warning would fail the test as well.
        EXPECT_EQ(warnings(), QStringList{"Destination: The destination folder does not exist"});
        EXPECT_EQ(dialog->summary("File Settings"), "PSD / Bit Depth: 8 / sRGB");
    }
    // The refused export still left its options for the next open.
    EXPECT_EQ(SharedSettings().value("SaveDialog/JPEG Compression Level").toInt(), 80);
    // Written after the refused dialog is gone, so nothing that dialog stored can replace the good
    // path.
    destination["destinationPath"] = folder.path();
    {
        QSettings settings;
        settings.setValue("SaveDialog/DestinationSettings", QJsonDocument(destination).toJson(QJsonDocument::Compact));
    }
    auto dialog = open();
    EXPECT_EQ(dialog->saveOptions().destination.destinationPath(), folder.path());
    dialog->OnSaveClicked();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The type given to store() at the start has survived the refused export and the second
    // opening.
    EXPECT_EQ(dialog->saveOptions().fileType, 9);
}

TEST_F(SaveDialogTest, TheDestinationAndTheNamingAreEditedInTheirSections)
{
    auto dialog = open();
    auto* destination = dialog->findChild<QWidget*>("destinationWidget");
    ASSERT_TRUE(destination && dialog->findChild<QWidget*>("fileNamingWidget"));
    QRadioButton* sameFolder = nullptr;
    // The button is recognised by the start of its label, so rewording that label breaks the test
    // at the assertion below.
    for (QRadioButton* button : destination->findChildren<QRadioButton*>()) {
        if (button->text().startsWith("Same folder"))
            sameFolder = button;
    }
    ASSERT_TRUE(sameFolder);
    // click() acts like a user's click, so the section's handlers run and update the dialog's
    // options, unlike setting the checked state of the record directly.
    sameFolder->click();
    EXPECT_EQ(dialog->saveOptions().destination.baseLocation(), DestinationSettings::DestinationOriginalLocation);
    EXPECT_EQ(dialog->summary("Destination"), "Same folder");
    // What the sections set is what an export stores.
    dialog->OnSaveClicked();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The first dialog is destroyed before the second opens, so the value below can only have come
    // from the settings.
    dialog.reset();
    EXPECT_EQ(open()->saveOptions().destination.baseLocation(), DestinationSettings::DestinationOriginalLocation);
}

TEST_F(SaveDialogTest, HostileStoredValuesPassThePresetsRangeRules)
{
    using Field = std::function<QVariant(const ImageSaveOptions&)>;
    const Field fileType = [](const ImageSaveOptions& o) { return o.fileType; };
    const Field depth = [](const ImageSaveOptions& o) { return o.bytesPerChannel; };
    const Field quality = [](const ImageSaveOptions& o) { return o.jpegQuality; };
    const Field space = [](const ImageSaveOptions& o) { return o.colorSpace; };
    const Field compression = [](const ImageSaveOptions& o) { return o.tiffCompression; };
    const Field amount = [](const ImageSaveOptions& o) { return o.sharpenAmount; };
    // Converted to double so that both sides of the comparison hold the same type. The expected
    // 30.0 and 1.75 are exact in float and double alike, so plain equality works.
    const Field radius = [](const ImageSaveOptions& o) { return double(o.sharpenRadius); };
    const Field resolution = [](const ImageSaveOptions& o) { return o.resolution; };
    const Field resolutionUnit = [](const ImageSaveOptions& o) { return o.resolutionUnit; };
    const Field include = [](const ImageSaveOptions& o) { return o.metadataStripping; };
    // Yields whether the id is null, not the id itself, because one row uses a random id.
    const Field watermark = [](const ImageSaveOptions& o) { return o.watermarkPreset.isNull(); };
    const Field percentage = [](const ImageSaveOptions& o) { return o.resizePercentage; };
    const Field width = [](const ImageSaveOptions& o) { return o.resizeWidth; };
    struct Case {
        const char* key;
        QVariant stored;
        Field field;
        QVariant expected;
    };
    // Two rules show in the rows. Bytes per channel, quality, sharpening radius and percentage are
    // clamped to the nearest limit: quality 250 becomes 100, radius 1e9 becomes 30. Choices from a
    // fixed set, and sizes or resolutions out of range, fall back to the default: type 7 becomes
    // 4, width 100000 becomes 640. Valid values such as colour space 1003 pass unchanged, which
    // shows that the rules do not simply reset everything.
    const Case cases[] = {
        {"File Type", 7, fileType, 4},
        {"File Type", "abc", fileType, 4},
        {"File Type", 3, fileType, 3},
        {"Export Bytes Per Channel", 5, depth, 2},
        {"Export Bytes Per Channel", -3, depth, 1},
        {"JPEG Compression Level", 250, quality, 100},
        {"JPEG Compression Level", -1, quality, 0},
        {"Export ColorSpace", 1234, space, 1000},
        {"Export ColorSpace", 1003, space, 1003},
        {"TIFF Compression Type", "LZW; rm -rf ~", compression, "ZIP"},
        {"SharpenAmount", 9, amount, 0},
        {"SharpenRadius", 1e9, radius, 30.0},
        {"SharpenRadius", "nan", radius, 1.75},
        {"Resolution", 0, resolution, 300},
        {"Resolution", -5, resolution, 300},
        {"ResolutionUnit", 7, resolutionUnit, 0},
        {"MetaData Stripping", 1, include, 0},
        {"MetaData Stripping", 9, include, 0},
        {"MetaData Stripping", 3, include, 3},
        // No preset has these ids: no watermark, shown and exported alike.
        {"WatermarkPreset", "not a uuid", watermark, true},
        {"WatermarkPreset", QUuid::createUuid().toString(), watermark, true},
        {"ResizePercentage", 0, percentage, 1},
        {"Resize Width", 100000, width, 640},
    };
    for (const Case& c : cases) {
        // Every row starts from an empty group, so the one stored key is the only difference from
        // the defaults.
        SharedSettings().remove("SaveDialog");
        store({{c.key, c.stored}});
        auto dialog = open();
        const ImageSaveOptions& o = dialog->saveOptions();
        EXPECT_EQ(c.field(o), c.expected) << c.key << " = " << c.stored.toString().toStdString();
        // The sections show what the record holds.
        auto* fileSection = dialog->findChild<FileTypeWidget*>();
        auto* metadataSection = dialog->findChild<MetadataExportWidget*>();
        ASSERT_TRUE(fileSection && metadataSection);
        EXPECT_EQ(fileSection->fileType(), o.fileType) << c.key;
        EXPECT_EQ(fileSection->colorSpace(), o.colorSpace) << c.key;
        EXPECT_EQ(fileSection->bytesPerChannel(), o.bytesPerChannel) << c.key;
        // The section's includeMetadata() and the record's metadataStripping are the same number
        // under two names.
        EXPECT_EQ(metadataSection->includeMetadata(), o.metadataStripping) << c.key;
    }
}

// The naming example shows the file an export writes: its extension follows
// the chosen file type, and the original type keeps the photograph's own.
TEST_F(SaveDialogTest, TheNamingExampleTakesTheExtensionOfTheChosenFileType)
{
    auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    image->setFolder("/photos");
    // The photograph's own extension is jpg, so file type 0 has to give the same name as type 3.
    image->setFileName("beach.jpg");
    SaveDialog dialog(nullptr, { image }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    dialog.show();
    auto* type = dialog.findChild<PicklistWidget*>("fileTypePicklist");
    auto* example = dialog.findChild<QLabel*>("exampleLabel");
    ASSERT_TRUE(type && example);
    // The list begins with 4, the default, so the first row also holds if selecting the current
    // entry changes nothing.
    const struct {
        int fileType;
        QString name;
    } cases[] = { { 4, "beach-Lumivane.tif" },
                  { 9, "beach-Lumivane.psd" },
                  { 0, "beach-Lumivane.jpg" },
                  { 3, "beach-Lumivane.jpg" } };
    // One dialog serves all rows, so the example and the summary must follow each choice while it
    // stays open.
    for (const auto& chosen : cases) {
        SCOPED_TRACE(chosen.fileType);
        type->editCurrentIndex(type->findData(chosen.fileType));
        // The label carries the prefix "Example: ", the section summary only the name. Both are
        // compared as std::string so that a failure prints readable text.
        EXPECT_EQ(example->text().toStdString(), ("Example: " + chosen.name).toStdString());
        EXPECT_EQ(dialog.summary("File Naming").toStdString(), chosen.name.toStdString());
    }
}

TEST_F(SaveDialogTest, ReturnInATextBoxDoesNotExportButReturnElsewhereDoes)
{
    QTemporaryDir folder;
    // A usable destination is stored so that the focused widget alone decides whether Return
    // exports.
    QJsonObject destination{{"baseLocation", 2}, {"destinationPath", folder.path()}};
    QSettings().setValue("SaveDialog/DestinationSettings", QJsonDocument(destination).toJson(QJsonDocument::Compact));
    struct Case
    {
        std::function<QWidget*(SaveDialog&)> focus;
        bool exports;
    };
    // A QDialog normally passes Return from a line edit on to its default button, so the first row
    // needs the dialog to hold it back. A check box ignores the key, which then reaches the dialog
    // and presses Export.
    const Case cases[] = {
        {[](SaveDialog& d) { return static_cast<QWidget*>(d.findChild<QLineEdit*>()); }, false},
        {[](SaveDialog& d) { return static_cast<QWidget*>(d.findChild<QCheckBox*>()); }, true},
    };
    for (const Case& c : cases) {
        auto dialog = open();
        dialog->show();
        // Keyboard focus takes effect only in the active window, so the dialog is activated before
        // setFocus() and the events are processed before the key is sent.
        QApplication::setActiveWindow(dialog.get());
        QWidget* target = c.focus(*dialog);
        ASSERT_TRUE(target);
        target->setFocus();
        QApplication::processEvents();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.exports) << target->metaObject()->className();
        // Accepting hides the dialog, so it must still be visible exactly when nothing was
        // exported.
        EXPECT_EQ(dialog->isVisible(), !c.exports);
    }
}

// A size the sizing section refuses stops the export before anything is
// stored.
TEST_F(SaveDialogTest, ARefusedSizeStoresNothing)
{
    QStringList boxes;
    // A modal message box would wait for a user who is not there. The answerer notes its title and
    // closes it with Ok.
    LvMessageBox::setAnswerer([&boxes](LvMessageBox& box) {
        boxes << box.windowTitle();
        box.done(QMessageBox::Ok);
    });
    // Resizing is switched on with type 0, the one that uses width and height, so that the width
    // box takes part in the check.
    store({{"Enable Resize", true}, {"ResizeType", 0}});
    auto dialog = open();
    dialog->show();
    auto* width = dialog->findChild<QLineEdit*>("widthLineEdit");
    ASSERT_TRUE(width);
    width->setFocus();
    // The box starts with the default width; selecting all and deleting it makes "0" the entire
    // text instead of an added digit.
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClicks(width, "0");
    QTest::mouseClick(dialog->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    // Removed before the checks because the lambda refers to the local list and the hook would
    // outlive it.
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(boxes, QStringList{"Bad Width"});
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Only the two resize keys were stored above, and an export writes all options, so a missing
    // "File Type" shows that nothing was saved. A refused destination differs: it is noticed after
    // the options have been stored.
    EXPECT_FALSE(SharedSettings().contains("SaveDialog/File Type"));
}

// A section folded by a click on its title stays folded in the next dialog,
// also after Cancel; only folded sections show their summary.
TEST_F(SaveDialogTest, AFoldedSectionStaysFoldedAfterCancelAndShowsItsSummary)
{
    {
        auto dialog = open();
        dialog->show();
        // isVisible() is true only when all the parents are shown too, so the window must be on
        // screen before the summary labels are checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* metadata = dialog->findChild<CollapsableSection*>("MetadataSection");
        ASSERT_TRUE(metadata);
        EXPECT_FALSE(metadata->isCollapsed());
        EXPECT_FALSE(metadata->summaryLabel()->isVisible());
        // The title is a button, and clicking it folds the section at once.
        QTest::mouseClick(metadata->nameButton(), Qt::LeftButton);
        EXPECT_TRUE(metadata->isCollapsed());
        // Cancel discards the options, yet the fold has to be remembered, so it cannot depend on
        // the path that stores an export.
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    auto dialog = open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const struct {
        const char* section;
        bool folded;
    } cases[] = {{"DestinationSection", false}, {"FileNamingSection", false}, {"FileSettingsSection", false},
                 {"MetadataSection", true}, {"ImageSizingSection", false}};
    // All five sections are checked, so a fold that spread to the others would be noticed.
    for (const auto& c : cases) {
        auto* section = dialog->findChild<CollapsableSection*>(c.section);
        ASSERT_TRUE(section) << c.section;
        EXPECT_EQ(section->isCollapsed(), c.folded) << c.section;
        EXPECT_EQ(section->summaryLabel()->isVisible(), c.folded) << c.section;
    }
    EXPECT_EQ(dialog->findChild<CollapsableSection*>("MetadataSection")->summaryLabel()->text(),
              "Remove location info");
    QWidget* sections = dialog->findChild<QWidget*>("sections");
    ASSERT_TRUE(sections);
    // Lets pending layout and paint events run so that the picture shows the folded state.
    QCoreApplication::processEvents();
    UiGrab::of(*sections, QStringLiteral("save-dialog-metadata-folded"));
}

// The choice to keep collections in exported files is clicked in the
// metadata section, stored with the export's options and read back at the
// next open, where the section's summary names it.
TEST_F(SaveDialogTest, KeepingCollectionsIsClickedStoredAndReadBack)
{
    {
        auto dialog = open();
        dialog->show();
        auto* keep = dialog->findChild<QCheckBox*>("keepCollectionsCheckBox");
        ASSERT_TRUE(keep);
        EXPECT_FALSE(keep->isChecked());
        EXPECT_FALSE(dialog->saveOptions().keepCollections);
        // The point lies 8 pixels from the left edge, on the box itself. A click in the middle of
        // a wide check box could fall on the empty space beside the label, which does not toggle
        // it.
        QTest::mouseClick(keep, Qt::LeftButton, Qt::NoModifier, QPoint(8, keep->height() / 2));
        ASSERT_TRUE(keep->isChecked());
        // The result is not checked here, since the options are stored whether or not the
        // destination is then accepted.
        dialog->OnSaveClicked();
    }
    // Read straight from the settings, so a dialog that merely kept the value in memory would not
    // pass.
    EXPECT_TRUE(SharedSettings().value("SaveDialog/KeepCollections").toBool());
    auto dialog = open();
    // The record, the check box and the summary are each checked, because the stored value has to
    // reach all three when the dialog opens.
    EXPECT_TRUE(dialog->saveOptions().keepCollections);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("keepCollectionsCheckBox")->isChecked());
    EXPECT_TRUE(dialog->summary("Metadata").contains("Keep collections")) << dialog->summary("Metadata").toStdString();
}
