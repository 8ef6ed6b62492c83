// The Export preferences page: profile rows made while it shows, kept in step
// with the order (also when a row removes itself), the part sections behind
// the type picklist, and blank names refused.
#include "ExportPreferences.h"
#include "ExportPreset.h"
#include "ExportProfileManagers.h"
#include "ExportPresetManager.h"
#include "ExportSpec.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "PresetControls.h"
#include "ElidedLabel.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The fixture loads the preset managers from a temporary directory and answers message boxes
// itself, so a test can drive the page without a user and read the warnings afterwards.
class ExportPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running without a
        // directory.
        ASSERT_TRUE(dir.isValid());
        managers.load(dir.path());
        // Made in reverse, because a new profile goes to the front: C, then B, then A gives the
        // order A, B, C that the tests expect.
        for (const char* name : {"C", "B", "A"})
            profiles.createPreset(true)->setPresetName(name);
        quick.setShortcut(QKeySequence("Ctrl+Shift+E"));
        // Each box has its text recorded and is closed with Ok, so no modal box is left waiting
        // for a click.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            warnings << box.text();
            box.done(QMessageBox::Ok);
        });
    }
    // The answerer captures this fixture and is set through a static call, so it must be dropped
    // before the fixture goes.
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    QList<ExportSpec*> rows(ExportPreferences& page)
    {
        // A row waiting on deleteLater is still a child of the page and would be counted, so
        // pending deletions are carried out before the search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<ExportSpec*> found;
        for (ExportSpec* spec : page.findChildren<ExportSpec*>())
            found << spec;
        // findChildren follows the object tree, not the layout, so the rows are sorted by their
        // own row number.
        std::sort(found.begin(), found.end(), [](ExportSpec* a, ExportSpec* b) { return a->row() < b->row(); });
        return found;
    }

    QStringList names(ExportPreferences& page)
    {
        QStringList all;
        for (ExportSpec* spec : rows(page))
            all << spec->name();
        return all;
    }

    QTemporaryDir dir;
    // Declared before the two references below, which bind to its members, and after the
    // directory, which therefore outlives it.
    ExportProfileManagers managers;
    ExportPresetManager& profiles = managers.profiles;
    DestinationPresetManager& destinations = managers.destinations;
    QAction quick{"Quick Export..."};
    QStringList warnings;
};

TEST_F(ExportPreferencesTest, RowsExistWhileThePageShowsAndFollowTheOrder)
{
    ExportPreferences page({}, &profiles, &quick);
    EXPECT_TRUE(rows(page).isEmpty());
    EXPECT_TRUE(page.findChild<QLabel*>("infoLabel")->text().contains("(Ctrl+Shift+E)"));
    page.show();
    EXPECT_EQ(names(page), QStringList({"A", "B", "C"}));
    page.hide();
    EXPECT_TRUE(rows(page).isEmpty());
    page.show();
    ASSERT_EQ(rows(page).size(), 3);

    // A new profile goes first and its name takes the keys.
    QApplication::setActiveWindow(&page);
    QTest::mouseClick(page.findChild<QPushButton*>("addExportSpecButton"), Qt::LeftButton);
    ASSERT_EQ(rows(page).size(), 4);
    EXPECT_EQ(names(page).mid(1), QStringList({"A", "B", "C"}));
    // Keyboard focus needs an active window, which is why the page was activated before the click.
    EXPECT_TRUE(rows(page).first()->findChild<QLineEdit*>("nameLineEdit")->hasFocus());
    UiGrab::of(page, "rows");
}

TEST_F(ExportPreferencesTest, TheLastRowRemovesItselfSafely)
{
    ExportPreferences page({}, &profiles, &quick);
    page.show();
    ExportSpec* last = rows(page).last();
    // The click is handled inside the row that is being removed. The pointer must not be used
    // afterwards, since the next call to names() carries out pending deletions.
    QTest::mouseClick(last->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    EXPECT_EQ(names(page), QStringList({"A", "B"}));
    QTest::mouseClick(rows(page).last()->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    EXPECT_EQ(names(page), QStringList({"A"}));
}

TEST_F(ExportPreferencesTest, ThePresetTypeShowsItsSectionOnly)
{
    ExportPreferences page({}, &profiles, &quick);
    page.show();
    auto* type = page.findChild<PicklistWidget*>("presetTypePicklist");
    auto* holder = page.findChild<QWidget*>("stackHolder");
    EXPECT_TRUE(holder->isHidden());
    // The picklist stores the enum value plus one for each type; index 0 is the entry with no
    // section, which hides the holder again.
    type->editCurrentIndex(type->findData(int(ExportPresetType::FileType) + 1));
    EXPECT_FALSE(holder->isHidden());
    EXPECT_TRUE(page.findChild<QWidget*>("fileTypeWidget")->isVisible());
    EXPECT_FALSE(page.findChild<QWidget*>("destinationWidget")->isVisible());
    type->editCurrentIndex(0);
    EXPECT_TRUE(holder->isHidden());
}

TEST_F(ExportPreferencesTest, ABlankNameKeepsThePreferencesOpen)
{
    ExportPreferences page({}, &profiles, &quick);
    page.show();
    EXPECT_TRUE(page.validate());
    auto* name = rows(page).at(1)->findChild<QLineEdit*>("nameLineEdit");
    // Three spaces count as blank, so the check is not just for an empty string.
    name->setText("   ");
    EXPECT_FALSE(page.validate());
    // A list of exactly one warning also shows that the first validate(), with all names filled,
    // raised none.
    EXPECT_EQ(warnings, QStringList{"Name cannot be blank"});
}

} // namespace

namespace {

TEST_F(ExportPreferencesTest, ThePresetRowServesThePartTypeShown)
{
    ExportPreferences page({}, &profiles, &quick);
    page.show();
    auto* type = page.findChild<PicklistWidget*>("presetTypePicklist");
    PresetControls* row = page.presetControls();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->presetButton()->isVisibleTo(&page));
    // With no part type chosen there are no presets to serve, so the row has no manager and its
    // button is hidden.
    EXPECT_EQ(row->presetManager(), nullptr);
    type->editCurrentIndex(type->findData(int(ExportPresetType::FileType) + 1));
    // The one row is reused: its manager follows the picklist, from file types to destinations and
    // back to none.
    EXPECT_EQ(row->presetManager(), &managers.fileTypes);
    EXPECT_EQ(row->nameLabel()->text(), "Defaults");
    UiGrab::of(page, "file-settings-presets");
    type->editCurrentIndex(type->findData(int(ExportPresetType::Destination) + 1));
    EXPECT_EQ(row->presetManager(), &destinations);
    type->editCurrentIndex(0);
    EXPECT_EQ(row->presetManager(), nullptr);
}

} // namespace

#include "EditWatermarks.h"
#include "MetadataExportWidget.h"
#include "WhenModal.h"

namespace {

TEST_F(ExportPreferencesTest, TheWatermarkEditorKeepsTheChoiceOnCancelAndClearsItWithNoneSelected)
{
    Preset* logo = managers.watermarks.createPreset(true);
    logo->setPresetName("Logo");
    ExportPreferences page({}, &profiles, &quick);
    page.show();
    auto* section = page.findChild<MetadataExportWidget*>("metadataExportWidget");
    ASSERT_TRUE(section);
    section->setWatermarkPreset(logo->uuid());
    QString startedFrom;
    // The handler is set up before the signal is emitted, because the editor has to be opened,
    // read and closed by the time emit returns; the checks come straight after it.
    whenModal<EditWatermarks>([&startedFrom](EditWatermarks* editor) {
        startedFrom = editor->presetControls()->nameLabel()->text();
        editor->reject();
    });
    emit section->editWatermarksRequested();
    EXPECT_EQ(startedFrom, "Logo");
    // The editor opened on the section's current watermark, and rejecting it leaves that choice in
    // place.
    EXPECT_EQ(section->watermarkPreset(), logo->uuid());

    whenModal<EditWatermarks>([this](EditWatermarks* editor) {
        // A null id selects no preset. Accepting the editor then carries that empty selection into
        // the section, whereas rejecting would have kept the logo.
        managers.watermarks.selectPreset(QUuid());
        editor->accept();
    });
    emit section->editWatermarksRequested();
    EXPECT_TRUE(section->watermarkPreset().isNull());
}

} // namespace
