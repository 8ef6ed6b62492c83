// Quick export: the profile grid in the user's order with its digit keys,
// the multiple choice and its count, and a profile whose part preset is gone
// refused with a message instead of run with default fields.
#include "ExportPreset.h"
#include "ExportProfileManagers.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "ExportRunProgress.h"
#include "Analytics.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "MediaFile.h"
#include "Preferences.h"
#include "PreferencesManager.h"
#include "PreferencesPane.h"
#include "QuickExport.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Gives each test four profiles in a temporary folder, listed A, B, C, Broken, the last of them
// pointing at a destination that no longer exists. Message boxes are answered with OK and their
// titles kept in warnings, so a test can check which ones came up.
class QuickExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SharedSettings::updateFilePath();
        // The dialog remembers checked profiles between openings; without this, the choice of one
        // test would show up in the next.
        QSettings().remove("QuickExport");
        managers.load(dir.path());
        // A new profile goes first: created in reverse, listed A, B, C, Broken.
        for (const char* name : {"Broken", "C", "B", "A"}) {
            Preset* profile = profiles.createPreset(true);
            profile->setPresetName(name);
        }
        auto* gone = destinations.createPreset(true);
        // The destination has to exist long enough to give its identifier to the profile. Deleting
        // it afterwards leaves an identifier that leads to no preset.
        broken()->setPresetUuid(ExportPresetType::Destination, gone->uuid());
        destinations.deletePreset(gone);
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            warnings << box.windowTitle();
            box.done(QMessageBox::Ok);
        });
    }
    // The answerer keeps a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    // Returns the first profile of that name in list order, or null. The name is compared at the
    // time of the call, so a renamed profile is found only under its new name.
    ExportPreset* byName(const QString& name)
    {
        for (Preset* preset : profiles.presets())
            if (preset->presetName() == name)
                return qobject_cast<ExportPreset*>(preset);
        return nullptr;
    }
    ExportPreset* broken() { return byName("Broken"); }

    // One image row of a browser model, its file named but not written.
    void addImageRow(QStandardItemModel& model)
    {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
        image->setFolder(dir.path());
        image->setFileName("a.jpg");
        auto* row = new QStandardItem;
        // A variant remembers the exact type put into it. The image pointer is therefore converted
        // to MediaItemPtr first, or a reader asking for that type would get an empty one.
        row->setData(QVariant::fromValue(MediaItemPtr(image)), QuickExport::kMediaItemRole);
        model.appendRow(row);
    }

    // A key as the window system delivers it: to the focus widget of the
    // active dialog, shortcuts first.
    // The offscreen platform delivers no window shortcuts; the number
    // button that carries the digit's shortcut is clicked instead.
    void press(QuickExport& dialog, Qt::Key key)
    {
        // The digit keys have consecutive codes, so the difference is the digit itself: Key_2
        // gives "2". Key_0 belongs to the button that turns on the multiple choice.
        const QString digit = QString::number(int(key) - int(Qt::Key_0));
        QToolButton* button = key == Qt::Key_0 ? dialog.findChild<QToolButton*>("selectMultipleButton")
                                               : numberButton(dialog, digit);
        // A failed assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(button) << digit.toStdString();
        // The click goes round the shortcut, so the binding between key and button is checked
        // here.
        EXPECT_EQ(button->shortcut(), QKeySequence(key));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Finds the button by its text together with the ShortcutKey property, so another button that
    // happens to show the same digit is passed over. Returns null if no row has that number.
    QToolButton* numberButton(QuickExport& dialog, const QString& text)
    {
        for (QToolButton* button : dialog.findChildren<QToolButton*>())
            if (button->text() == text && button->property("ShortcutKey").toBool())
                return button;
        return nullptr;
    }

    // Declared before the managers, and so destroyed after them: the folder they were loaded from
    // outlasts them.
    QTemporaryDir dir;
    ExportProfileManagers managers;
    // These two references are bound to members of managers, which must stay declared above them.
    ExportPresetManager& profiles = managers.profiles;
    DestinationPresetManager& destinations = managers.destinations;
    QStringList warnings;
};

} // namespace

TEST_F(QuickExportTest, ADigitRunsTheProfileOfItsRowAtOnce)
{
    QuickExport dialog(12, &profiles);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    press(dialog, Qt::Key_2);
    // Outside the multiple choice one digit is enough: the dialog closes as accepted without a
    // click on export.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedPresetIndexes(), QList<int>{profiles.indexOf(byName("B"))});
    // The incomplete profile's row cannot be chosen.
    QuickExport again(12, &profiles);
    again.show();
    UiGrab::of(again, QStringLiteral("quick-export"));
    // Broken was created first and therefore stands last, in row 4.
    QToolButton* four = numberButton(again, "4");
    ASSERT_TRUE(four);
    EXPECT_FALSE(four->isEnabled());
}

// The first dialog checks three profiles and is destroyed without being accepted. A second one
// must still find them checked, so the choice has to be stored by the time the first is gone.
TEST_F(QuickExportTest, SeveralProfilesAreCheckedAndCountedAndRemembered)
{
    {
        QuickExport dialog(12, &profiles);
        dialog.show();
        dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.countText(), "12 Selected Images");
        press(dialog, Qt::Key_0);
        // The second number is images times checked profiles, so it starts at 0 and reaches 12 x 3
        // = 36 after three digits.
        EXPECT_EQ(dialog.countText(), "12 Selected Images / Exporting 0 Images");
        for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3})
            press(dialog, key);
        // In the multiple choice a digit only changes a check and must not close the dialog.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.countText(), "12 Selected Images / Exporting 36 Images");
    }
    // The image count differs on purpose from the first dialog; the checks depend on the stored
    // choice alone.
    QuickExport reopened(1, &profiles);
    int checked = 0;
    for (QCheckBox* box : reopened.checkBoxes())
        checked += box->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 3);
    reopened.onExportClicked();
    ASSERT_EQ(reopened.result(), QDialog::Accepted);
    EXPECT_EQ(reopened.selectedPresetIndexes().size(), 3);
}

TEST_F(QuickExportTest, AnIncompleteProfileIsRefusedWithAMessage)
{
    QStandardItemModel model;
    addImageRow(model);
    Exporter exporter;
    // An index as the seventh argument runs that profile without the dialog; -1, used in later
    // tests, opens it.
    QuickExport::runQuickExport(&model, {model.index(0, 0)}, &exporter, &profiles, nullptr, nullptr,
                                profiles.indexOf(broken()));
    // The whole list is compared, so a second message would fail the test too.
    EXPECT_EQ(warnings, QStringList{"Incomplete Export Profile"});
    EXPECT_FALSE(exporter.isExporting());
}

TEST_F(QuickExportTest, OnlyARunThatStartsIsRecordedAsAQuickExport)
{
    QStandardItemModel model;
    addImageRow(model);
    Exporter exporter;
    Analytics::create();
    // The spy connects to the instance, which therefore has to be created first.
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    QuickExport::runQuickExport(&model, {model.index(0, 0)}, &exporter, &profiles, nullptr, nullptr,
                                profiles.indexOf(broken()));
    // The refused run goes first, while the spy is still empty; the single event further down can
    // then only come from the run of A.
    EXPECT_EQ(events.count(), 0);
    QuickExport::runQuickExport(&model, {model.index(0, 0)}, &exporter, &profiles, nullptr, nullptr,
                                profiles.indexOf(byName("A")));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.first().at(0).toString(), "Export");
    EXPECT_EQ(events.first().at(1).toString(), "Quick Export");
    exporter.requestAbort();
    // The exporter is local and the analytics instance is destroyed next, so the run has to be
    // over before either goes.
    waitFor([&] { return !exporter.isExporting(); });
    Analytics::destroyInstance();
}

TEST_F(QuickExportTest, TheDialogTellsHowToRunAndStartsAtItsOwnSize)
{
    QuickExport dialog(3, &profiles);
    EXPECT_EQ(dialog.minimumSize(), QSize(650, 300));
    // Without a stored geometry the dialog takes its size hint.
    EXPECT_EQ(dialog.size(), dialog.sizeHint().expandedTo(QSize(650, 300)));
    auto* hint = dialog.findChild<QLabel*>("label_7");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(),
              "To run an export, click the Export Profile name or press the corresponding 1-9 key on the keyboard.");
    // No preferences to open: no link to them.
    EXPECT_TRUE(dialog.findChild<QWidget*>("widget")->isHidden());
    // The profile table's frame: the layouts by name, with their spacing.
    struct Layout
    {
        const char* name;
        int spacing;
    };
    // The layouts are looked up by object name. Renaming one fails the assertion below with that
    // name and ends the test there.
    for (const Layout& l : {Layout{"verticalLayout", 0}, Layout{"verticalLayout_2", 4}, Layout{"verticalLayout_3", 8},
                            Layout{"horizontalLayout", 0}, Layout{"horizontalLayout_12", 8}, Layout{"exportSpecGrid", 4}}) {
        auto* layout = dialog.findChild<QLayout*>(l.name);
        ASSERT_TRUE(layout) << l.name;
        EXPECT_EQ(layout->spacing(), l.spacing) << l.name;
    }
    const QMargins table = dialog.findChild<QLayout*>("verticalLayout_3")->contentsMargins();
    EXPECT_EQ(table.left(), 20);
    EXPECT_EQ(table.right(), 40);
    EXPECT_EQ(table.bottom(), 12);
}

TEST_F(QuickExportTest, TheLinkOpensTheExportPageAndListsTheProfilesAnew)
{
    PreferencesManager preferences;
    // General is registered before Export, so finding Export open shows that the link chose its
    // page and did not just open the first one.
    preferences.registerPane("General", "General", 0, [] { return new PreferencesPane; });
    preferences.registerPane("Export", "Export", 7, [] { return new PreferencesPane; });
    QuickExport dialog(2, &profiles, &preferences);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* customize = dialog.findChild<QLabel*>("label");
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->text(), "Customize Export Profiles at:");
    auto* link = dialog.findChild<QToolButton*>("preferencesButton");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), "Preferences > Export");
    press(dialog, Qt::Key_0);
    press(dialog, Qt::Key_1);
    press(dialog, Qt::Key_3);
    // Two images times the two checked profiles, A and C.
    EXPECT_EQ(dialog.countText(), "2 Selected Images / Exporting 4 Images");

    // On the page a profile is added (it goes first) and "C" renamed.
    QString page;
    bool disabledMeanwhile = false;
    // Set up before the click, because the click does not return until the preferences are closed.
    // The reject at the end closes them.
    whenModal<Preferences>([&](Preferences* shown) {
        page = shown->currentPane();
        disabledMeanwhile = !dialog.isEnabled();
        // The list becomes New, A, B, C2, Broken, which moves each earlier profile down by one
        // digit.
        profiles.createPreset(true)->setPresetName("New");
        byName("C")->setPresetName("C2");
        shown->reject();
    });
    QTest::mouseClick(link, Qt::LeftButton);
    // Deferred deletions are left out of ordinary event processing unless asked for by type. Row
    // widgets still waiting for theirs would remain children of the dialog, and press could find
    // an old button with the same digit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page, "Export");
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(dialog.isEnabled());
    // The new profile has key 1; "A" kept its check, renamed "C2" lost it.
    QStringList checked;
    for (QCheckBox* box : dialog.checkBoxes())
        if (box->isChecked())
            checked << box->property("presetName").toString();
    // A check follows the profile's name and not its row: A moved from row 1 to row 2 and keeps
    // it, while C2 is a name without one.
    EXPECT_EQ(checked, QStringList{"A"});
    EXPECT_EQ(dialog.checkBoxes().size(), 5);
    // The new rows must still be in the multiple choice, with their boxes shown, or the next digit
    // would run a profile instead of checking it.
    EXPECT_FALSE(dialog.checkBoxes().first()->isHidden());
    press(dialog, Qt::Key_1);
    EXPECT_EQ(dialog.checkBoxes().first()->property("presetName").toString(), "New");
    EXPECT_TRUE(dialog.checkBoxes().first()->isChecked());
    // A and New are checked now, so it is 2 x 2 again.
    EXPECT_EQ(dialog.countText(), "2 Selected Images / Exporting 4 Images");
    UiGrab::of(dialog, QStringLiteral("quick-export-after-preferences"));
}

namespace {
// The progress of a window, whose cancel button ends a run.
class CancellableProgress : public ExportRunProgress
{
public:
    using ExportRunProgress::notifyCancelled;
};
} // namespace

// The window stops its folder monitor in pause, before the dialog opens,
// and starts it again in resume when nothing is exported: a cancelled
// dialog, a refused profile or a run the exporter cannot start. A run that
// starts leaves it stopped until the run ends. Resume runs once in each case.
TEST_F(QuickExportTest, TheMonitorPausesBeforeTheDialogAndGoesOnWhenNothingIsExported)
{
    QStandardItemModel model;
    addImageRow(model);
    QStringList steps;
    // Both callbacks write to the one list, which is emptied at the start of each case, so it
    // holds the order of events and not just their number.
    const auto pause = [&steps] { steps << "pause"; };
    const auto resume = [&steps] { steps << "resume"; };

    // expected holds the steps at the moment runQuickExport returns, afterEnd those after the
    // progress has been cancelled. They differ only for the profile that runs, where resume has to
    // wait for the end of the run.
    struct Case
    {
        const char* what;
        int profile;
        bool cancel;
        int launchMode;
        QStringList expected;
        QStringList afterEnd;
    };
    const int a = profiles.indexOf(byName("A"));
    const QList<Case> cases = {
        {"cancelled dialog", -1, true, Exporter::Standalone, {"pause", "dialog", "resume"},
         {"pause", "dialog", "resume"}},
        {"refused profile", profiles.indexOf(broken()), false, Exporter::Standalone, {"pause", "resume"},
         {"pause", "resume"}},
        {"profile that runs", a, false, Exporter::Standalone, {"pause"}, {"pause", "resume"}},
        // Planned, but no run can start without a launch mode.
        {"run that cannot start", a, false, Exporter::NoLaunch, {"pause", "resume"}, {"pause", "resume"}},
    };
    for (const Case& c : cases) {
        steps.clear();
        // A new exporter for each case, so that neither a run nor a launch mode is carried into
        // the next.
        Exporter exporter;
        exporter.setLaunchModeQuery([mode = c.launchMode] { return mode; });
        exporter.setMainWindowQuery([] { return true; });
        auto progress = std::make_shared<CancellableProgress>();
        // The exporter gets the same progress object that the test cancels further down; a new one
        // from each call would leave the test without a hold on the run.
        exporter.setProgressProvider([progress] { return progress; });
        // The answer is arranged before the call because runQuickExport does not return while its
        // dialog is open. Its "dialog" step between the other two proves that the pause came
        // first.
        if (c.cancel)
            UiTestApplication::answerNextModal<QuickExport>([&steps](QuickExport* dialog) {
                steps << "dialog";
                dialog->reject();
            });
        QuickExport::runQuickExport(&model, {model.index(0, 0)}, &exporter, &profiles, nullptr, nullptr, c.profile,
                                    pause, resume);
        EXPECT_EQ(steps, c.expected) << c.what;
        // The user cancels the run from its progress: the run ends.
        progress->notifyCancelled();
        EXPECT_FALSE(exporter.isExporting()) << c.what;
        // Where no run was started, cancelling the progress must add nothing: a second "resume"
        // would show here.
        EXPECT_EQ(steps, c.afterEnd) << c.what;
    }
}

namespace {
// Keeps the text of each failure notice so that the test can compare it.
class ShownProgress : public ExportRunProgress
{
public:
    void showFailure(const QString& text) override { failures << text; }
    QStringList failures;
};
} // namespace

// Only still images with an identifier, a usable file and sidecar and a
// size that is not negative go on; the others are counted in one warning.
TEST_F(QuickExportTest, ItemsThatCannotBeExportedAreDroppedAndCounted)
{
    // Each case makes one change to an image that is otherwise usable, so a wrong result points to
    // that change. fileType stands last and has a default, which lets most cases leave it out.
    struct Case
    {
        const char* what;
        bool kept;
        std::function<void(ImageMediaItem&)> change;
        int fileType = 3;
    };
    const QList<Case> cases = {
        {"usable", true, [](ImageMediaItem&) {}},
        {"not yet checked", true, [](ImageMediaItem& i) { i.setMediaFileValidity(MediaFile::kValidityUnchecked); }},
        {"refused sidecar, read from its own file", true,
         [](ImageMediaItem& i) { i.setSidecarValidity(MediaFile::kSidecarRefused); }},
        {"zero size", true, [](ImageMediaItem& i) { i.setImageSize(QSize(0, 0)); }},
        {"unreadable file", false, [](ImageMediaItem& i) { i.setMediaFileValidity(5); }},
        {"unusable sidecar", false, [](ImageMediaItem& i) { i.setSidecarValidity(1); }},
        {"video", false, [](ImageMediaItem& i) { i.mediaFile().setMediaKind(MediaFile::kVideo); }},
        {"video by its file type", false, [](ImageMediaItem&) {}, 8},
        {"unknown size", false, [](ImageMediaItem& i) { i.setImageSize(QSize(-1, -1)); }},
    };
    QStandardItemModel model;
    QModelIndexList selection;
    int kept = 0;
    for (const Case& c : cases) {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), c.fileType, 1, QSize(40, 30));
        c.change(*image);
        EXPECT_EQ(Exporter::isUsable(image), c.kept) << c.what;
        // Counted from the expected column and not from isUsable, so the totals below check the
        // dialog's filter independently.
        kept += c.kept ? 1 : 0;
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue(MediaItemPtr(image)), QuickExport::kMediaItemRole);
        model.appendRow(row);
        selection << model.index(model.rowCount() - 1, 0);
    }
    // The loop gives each item a fresh identifier, so the item without one is built separately. It
    // is not counted in kept.
    auto* nullId = new QStandardItem;
    nullId->setData(QVariant::fromValue(MediaItemPtr(std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(4, 3)))),
                    QuickExport::kMediaItemRole);
    model.appendRow(nullId);
    selection << model.index(model.rowCount() - 1, 0);

    QString warning;
    // Replaces the fixture's answerer for this test, because the text with its number matters here
    // and not only the title.
    LvMessageBox::setAnswerer([&warning](LvMessageBox& box) {
        warning = box.windowTitle() + ": " + box.text();
        box.done(QMessageBox::Ok);
    });
    QString count;
    // The label is read while the dialog is open, as the test has no pointer to it afterwards.
    UiTestApplication::answerNextModal<QuickExport>([&count](QuickExport* dialog) {
        count = dialog->findChild<QLabel*>("countLabel")->text();
        dialog->reject();
    });
    Exporter exporter;
    QuickExport::runQuickExport(&model, selection, &exporter, &profiles, nullptr, nullptr, -1);
    // Ten items are selected and four kept, which leaves six: five from the cases and the one
    // without an identifier.
    const int dropped = selection.size() - kept;
    EXPECT_EQ(warning, QString("Invalid Files: %1 of the selected images are invalid and cannot be exported; they "
                               "have been removed from the list.")
                           .arg(dropped));
    EXPECT_EQ(count, QString("%1 Selected Images").arg(kept));
    EXPECT_FALSE(exporter.isExporting());
}

// A selection of which nothing can be exported opens no dialog; the window
// shows the failed notice.
TEST_F(QuickExportTest, NothingExportableShowsTheFailedNoticeAndNoDialog)
{
    QStandardItemModel model;
    auto* row = new QStandardItem;
    // The null identifier alone makes the item unusable; its size and file type would pass.
    row->setData(QVariant::fromValue(MediaItemPtr(std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(16, 12)))),
                 QuickExport::kMediaItemRole);
    model.appendRow(row);
    Exporter exporter;
    exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
    exporter.setMainWindowQuery([] { return true; });
    auto progress = std::make_shared<ShownProgress>();
    exporter.setProgressProvider([progress] { return progress; });
    bool ran = false;
    // With -1 a dialog would normally open, and the pause callback runs before it. That callback
    // is passed here only to show that the call ended earlier.
    QuickExport::runQuickExport(&model, {model.index(0, 0)}, &exporter, &profiles, nullptr, nullptr, -1,
                                [&ran] { ran = true; });
    EXPECT_EQ(progress->failures, QStringList{"Can't export any of those files"});
    // The warning that counts dropped images belongs to a selection with something left in it;
    // here the notice takes its place.
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(ran);
}
