// The LUT panel over a LUT library in a temporary folder: the menu with its
// hover preview and recents, what a chosen LUT shows, and importing files.
#include "../controls/support/RecordingWindowServices.h"
#include "BFRollUpMonitor.h"
#include "CubeLUT.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LUTPanel.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LvMessageBox.h"
#include "MenuByKeys.h"
#include "ParameterControlSignaller.h"
#include "ParameterRegistry.h"
#include "Picklist.h"
#include "PicklistParameterControl.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A size of 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. Each corner maps to itself, so
// the table leaves colours alone. The title comes back as the proposed description on import.
const QByteArray cube = "TITLE \"tiny\"\nLUT_3D_SIZE 2\n"
                        "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Creates the folder first, as QFile does not. The file is flushed and closed when this returns,
// so it can be read at once. A failed open ends this helper only, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The panel holds pointers to the window, the model and the manager, and the manager works in the
// two temporary folders, so all of them are declared before it.
class LUTPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // The monitor has to exist before the panel is made, and TearDown removes the panel before
        // the monitor.
        BFRollUpMonitor::create(nullptr);
        // Both folders are new and empty, so the library starts without presets and the tests can
        // count them from zero.
        manager_.load(false, user_.path(), factory_.path());
        panel_ = std::make_unique<LUTPanel>(&window_, &model_, &manager_);
        panel_->setExpanded(true, false);
        panel_->resize(320, 240);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        // The signaller belongs to the panel and is the tests' way in and out: they set values on
        // it as the window would, and spy on what it sends. The pointer is no longer valid once
        // the panel is reset.
        signaller_ = panel_->findChild<ParameterControlSignaller*>();
        ASSERT_NE(signaller_, nullptr);
        // Forgets what building and showing the panel recorded, so that first() and last() speak
        // of the test's own calls.
        window_.calls.clear();
    }
    void TearDown() override
    {
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    // A preset naming a file, written into the user LUT folder when wanted.
    LUTPreset* addLut(const QString& name, const QString& file, bool onDisk, int size = 2)
    {
        // With onDisk false the preset names a file that does not exist, which is how the tests
        // make a missing LUT. The name is not checked here, so a path such as "../outside.cube"
        // can be set too.
        if (onDisk)
            writeFile(QDir(manager_.userLutFolder()).filePath(file), cube);
        manager_.beginUpdate();
        auto* preset = static_cast<LUTPreset*>(manager_.createPreset(true));
        preset->setPresetName(name);
        preset->setFilename(file);
        preset->setDimensions(3);
        preset->setSize(size);
        // Closes the update after name, file and size are set, so the preset is complete by then.
        manager_.endUpdate();
        return preset;
    }
    QString fileValue(const QSignalSpy& spy) const
    {
        for (int i = spy.size() - 1; i >= 0; --i)
            for (const auto& pair : spy.at(i).at(0).value<QList<QPair<int, QVariant>>>())
                if (pair.first == fourCharCode("LutF"))
                    return pair.second.toString();
        return QStringLiteral("<none>");
    }

    QTemporaryDir user_;
    QTemporaryDir factory_;
    LUTPresetManager manager_;
    SimpleMediaItemsModel model_;
    RecordingWindowServices window_;
    std::unique_ptr<LUTPanel> panel_;
    ParameterControlSignaller* signaller_ = nullptr;
};

TEST_F(LUTPanelTest, HoveringPreviewsAndEscapePutsTheImagesBack)
{
    addLut(QStringLiteral("Warm"), QStringLiteral("warm.cube"), true);
    QSignalSpy values(signaller_, &ParameterControl::ValuesChanged);
    QSignalSpy undo(signaller_, SIGNAL(AddUndoStep(QVariant)));
    // Down to "None", down to Warm, then Escape.
    typeIntoMenu(panel_->lutPicklist(), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape });
    QTRY_VERIFY(!panel_->lutMenu()->isVisible());
    // Lets work queued by the closing menu run before the recorded calls are read.
    QTest::qWait(20);
    // A preview opens with "begin" and closes with "end"; "accept" between them would mean that
    // the choice was kept.
    EXPECT_EQ(window_.calls.first(), QStringLiteral("begin"));
    EXPECT_EQ(window_.calls.last(), QStringLiteral("end"));
    EXPECT_FALSE(window_.calls.contains(QStringLiteral("accept")));
    // The hover did send the LUT's file, and yet it left no undo step and no recent entry.
    EXPECT_EQ(fileValue(values), QStringLiteral("warm.cube"));
    EXPECT_EQ(undo.size(), 0);
    EXPECT_TRUE(panel_->recentLUTs().isEmpty());
}

TEST_F(LUTPanelTest, AChosenLutIsKeptWithItsUndoTextAndTheLastFiveAreRecent)
{
    QList<LUTPreset*> luts;
    for (int i = 0; i < 6; ++i)
        luts << addLut(QStringLiteral("Look %1").arg(i), QStringLiteral("look%1.cube").arg(i), true);
    QSignalSpy undo(signaller_, SIGNAL(AddUndoStep(QVariant)));
    for (int i = 0; i < 6; ++i) {
        // Past "None" and the recents so far to the i-th look, and Return.
        QList<Qt::Key> keys { Qt::Key_Down };
        // One Down is already in the list for "None". For i = 0 the loop adds 1, which lands on
        // the first look. For i = 3 it adds 7: three recents, then looks 0 to 3. For i = 5 it adds
        // 11: five recents, then six looks.
        for (int step = 0; step <= i + std::min(i, 5); ++step)
            keys << Qt::Key_Down;
        keys << Qt::Key_Return;
        // Without this the "accept" of the previous round would satisfy the wait below at once.
        window_.calls.clear();
        typeIntoMenu(panel_->lutPicklist(), keys);
        QTRY_VERIFY(window_.calls.contains(QStringLiteral("accept")));
    }
    ASSERT_EQ(undo.size(), 6);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("LUT Selected;;Look 5"));
    // Newest first. Look 0 was the sixth back and has dropped out.
    const QList<QUuid> expected { luts[5]->uuid(), luts[4]->uuid(), luts[3]->uuid(), luts[2]->uuid(),
                                  luts[1]->uuid() };
    EXPECT_EQ(panel_->recentLUTs(), expected);
    // The next opening lists them under "Recents", most recent first.
    emit panel_->lutMenu()->aboutToShow();
    QStringList shown;
    for (QAction* action : panel_->lutMenu()->actions())
        shown << action->text();
    const int header = shown.indexOf(QStringLiteral("Recents"));
    // Must stop the test: with -1, mid(0, 5) would compare the top of the menu instead.
    ASSERT_GE(header, 0);
    EXPECT_EQ(shown.mid(header + 1, 5),
              (QStringList { "Look 5", "Look 4", "Look 3", "Look 2", "Look 1" }));
}

TEST_F(LUTPanelTest, TheChosenLutShowsItsNameSizeAndWhetherItsFileIsMissing)
{
    // The preset says 33 while the file on disk holds a table of size 2, so the expected "33 x 33
    // x 33" shows that the label reads the preset and not the file.
    addLut(QStringLiteral("Salt & Pepper"), QStringLiteral("salt.cube"), true, 33);
    addLut(QStringLiteral("Gone"), QStringLiteral("gone.cube"), false);
    addLut(QStringLiteral("Escaping"), QStringLiteral("../outside.cube"), false);
    // A value to set and what the panel must then show. The ampersand is doubled in the caption
    // because a button takes a single one as its shortcut mark. A missing file still leaves the
    // intensity usable; a name that no preset has looks the same as no LUT.
    const struct
    {
        const char* file;
        const char* caption;
        bool missing;
        const char* info;
        bool intensity;
    } cases[] = {
        { "salt.cube", "Salt && Pepper", false, "Size: 33 x 33 x 33", true },
        { "gone.cube", "Gone", true, "Size: 2 x 2 x 2", true },
        { "../outside.cube", "Escaping", true, "Size: 2 x 2 x 2", true },
        { "nobody.cube", "None", false, "", false },
        { "", "None", false, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        signaller_->SetValueWithKey(fourCharCode("LutF"), QString::fromLatin1(c.file));
        EXPECT_EQ(panel_->lutPicklist()->text(), QString::fromLatin1(c.caption));
        // Asks whether the button is hidden within the panel, whatever the state of the windows
        // around it.
        EXPECT_EQ(panel_->missingFileButton()->isVisibleTo(panel_.get()), c.missing);
        EXPECT_EQ(panel_->infoLabel()->text(), QString::fromLatin1(c.info));
        EXPECT_EQ(panel_->intensitySlider()->isEnabled(), c.intensity);
    }
    // The last case left no LUT selected, so the missing one is set again for the picture.
    signaller_->SetValueWithKey(fourCharCode("LutF"), QStringLiteral("gone.cube"));
    UiGrab::of(*panel_, QStringLiteral("missing"));
}

// The edit dialog is scripted here: it keeps what the panel proposes.
TEST_F(LUTPanelTest, ImportKeepsAGoodFileAsAPresetAndLeavesNothingOfABadOne)
{
    QTemporaryDir outside;
    const QString good = outside.filePath(QStringLiteral("Film Look.cube"));
    const QString bad = outside.filePath(QStringLiteral("broken.cube"));
    writeFile(good, cube);
    // Size 2 calls for eight rows, but here the second one is not numeric, so reading fails.
    writeFile(bad, "LUT_3D_SIZE 2\n0 0 0\nnot numbers\n");
    QList<LUTPanel::LUTDetails> proposed;
    panel_->setImportDialogs(
        [&](LUTPanel::LUTDetails& details, LUTPresetManager*, QWidget*) {
            // Copied before the category is changed, so proposed holds the panel's own suggestion.
            // The category set next has to turn up in the stored preset.
            proposed << details;
            details.category = QStringLiteral("Mine");
            return true;
        },
        {});
    QStringList warnings;
    // Closes message boxes that would otherwise wait for a user. It refers to locals of this test,
    // so it has to be taken out again before they go.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        warnings << box.windowTitle();
        box.done(QMessageBox::Ok);
    });
    QStringList chosen { bad };
    // Reads chosen at the time of the call, so one chooser serves first the bad file and then the
    // good one.
    panel_->setFileChooser([&](QWidget*, const QString&) { return chosen; });
    panel_->importAction()->trigger();
    EXPECT_EQ(warnings, QStringList { QStringLiteral("Error Reading File") });
    // The bad file is turned away before the details are asked for.
    EXPECT_TRUE(proposed.isEmpty());
    chosen = QStringList { good };
    panel_->importAction()->trigger();
    LvMessageBox::setAnswerer({});
    ASSERT_EQ(proposed.size(), 1);
    // The name comes from the file name without its extension, the description from the TITLE
    // line.
    EXPECT_EQ(proposed.first().name, QStringLiteral("Film Look"));
    EXPECT_EQ(proposed.first().description, QStringLiteral("tiny"));
    EXPECT_EQ(proposed.first().interpolationMethod, 1);
    ASSERT_EQ(manager_.presets().size(), 1);
    auto* imported = qobject_cast<LUTPreset*>(manager_.presets().last());
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->presetName(), QStringLiteral("Film Look"));
    EXPECT_EQ(imported->presetCategory(), QStringLiteral("Mine"));
    EXPECT_TRUE(LUTPanel::isBareFileName(imported->filename()));
    EXPECT_EQ(imported->size(), 2);
    const QDir folder(manager_.userLutFolder());
    // The stored file goes by the name in the preset, which need not be the source's. The text
    // file and its binary companion share this base.
    const QString base = QFileInfo(imported->filename()).completeBaseName();
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), (QStringList { base + ".cube", base + ".cubebin" }));
    // Collapsed, the panel still answers for its own import.
    panel_->setExpanded(false, false);
    CubeLUT lut;
    ASSERT_EQ(lut.readCubeFile(good), CubeLUT::OK);
    LUTPanel::LUTDetails again;
    again.name = QStringLiteral("Again");
    EXPECT_TRUE(panel_->storeImportedLUT(good, lut, again));
    EXPECT_EQ(manager_.presets().size(), 2);
    // A copy that fails leaves nothing behind.
    EXPECT_FALSE(panel_->storeImportedLUT(outside.filePath(QStringLiteral("gone.cube")), lut, again));
    // Two files for each of the two imports that worked: 2 x 2 = 4. The failed one added neither a
    // file nor a preset.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 4);
    EXPECT_EQ(manager_.presets().size(), 2);
}

// Restoring asks first, then records the file's absence and its return as
// two steps, says so and hides the button. Each way it can fail shows its
// box and changes no edit.
TEST_F(LUTPanelTest, RestoreBringsBackTheFileAsTwoSteps)
{
    QTemporaryDir outside;
    const QString copy = outside.filePath(QStringLiteral("copy.cube"));
    const QString broken = outside.filePath(QStringLiteral("broken.cube"));
    writeFile(copy, cube);
    writeFile(broken, "LUT_3D_SIZE 2\nnonsense\n");
    addLut(QStringLiteral("Gone"), QStringLiteral("gone.cube"), false);
    addLut(QStringLiteral("Escaping"), QStringLiteral("../outside.cube"), false);
    // This file exists already, so restoring over it must be refused.
    addLut(QStringLiteral("Here"), QStringLiteral("here.cube"), true);
    QString chosen;
    panel_->setRestoreChooser([&](QWidget*, const QString&) { return chosen; });
    QMessageBox::StandardButton reply = QMessageBox::Yes;
    QStringList boxes;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle();
        // A box that offers Yes is the question and gets the scripted reply; a box without it is a
        // notice and gets Ok. The & is evaluated before the conditional.
        box.button(box.standardButtons() & QMessageBox::Yes ? reply : QMessageBox::Ok)->click();
    });
    // ValueChanged carries one key and its value, so at(1) below is the value; ValuesChanged, used
    // in other tests, carries a list of pairs.
    QSignalSpy values(signaller_, &ParameterControl::ValueChanged);
    QSignalSpy undo(signaller_, SIGNAL(AddUndoStep(QVariant)));
    // The LUT in use, the reply to the question, the path the chooser returns (empty when nothing
    // is picked) and the exact titles of the boxes in order. The LUT outside the folder is refused
    // before any question, hence its empty list.
    const struct
    {
        const char* file;
        QMessageBox::StandardButton reply;
        QString source;
        QStringList boxes;
    } failures[] = {
        { "gone.cube", QMessageBox::No, copy, { "Missing LUT File" } },                             // declined
        { "gone.cube", QMessageBox::Yes, QString(), { "Missing LUT File" } },                       // no file
        { "gone.cube", QMessageBox::Yes, broken, { "Missing LUT File", "Error Reading File" } },    // not a LUT
        { "../outside.cube", QMessageBox::Yes, copy, {} },                                          // not ours
        { "here.cube", QMessageBox::Yes, copy, { "Missing LUT File", "Error Copying File" } },      // never overwrites
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(std::string(c.file) + " from " + c.source.toStdString());
        signaller_->SetValueWithKey(fourCharCode("LutF"), QString::fromLatin1(c.file));
        chosen = c.source;
        reply = c.reply;
        boxes.clear();
        EXPECT_FALSE(panel_->restoreLUT());
        EXPECT_EQ(boxes, c.boxes);
    }
    // Counted over all five cases. It also shows that values set on the signaller from outside are
    // not sent back as changes.
    EXPECT_EQ(values.size() + undo.size(), 0);

    signaller_->SetValueWithKey(fourCharCode("LutF"), QStringLiteral("gone.cube"));
    ASSERT_TRUE(panel_->missingFileButton()->isVisibleTo(panel_.get()));
    chosen = copy;
    reply = QMessageBox::Yes;
    boxes.clear();
    QTest::mouseClick(panel_->missingFileButton(), Qt::LeftButton);
    // The answerer refers to boxes and reply, which end with this test.
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(boxes, (QStringList { "Missing LUT File", "LUT File Restored" }));
    const QDir folder(manager_.userLutFolder());
    EXPECT_TRUE(folder.exists(QStringLiteral("gone.cube")));
    EXPECT_TRUE(folder.exists(QStringLiteral("gone.cubebin")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("../outside.cube"))));
    // First the empty name, then the restored one. The undo steps come in the same order, so the
    // two lists match entry by entry.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0).at(1).toString(), QString());
    EXPECT_EQ(values.at(1).at(1).toString(), QStringLiteral("gone.cube"));
    ASSERT_EQ(undo.size(), 2);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("LUT Missing;;Gone"));
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("LUT Restored;;Gone"));
    EXPECT_FALSE(panel_->missingFileButton()->isVisibleTo(panel_.get()));
}

// A bare name is not empty, is not "..", and contains no slash, backslash or null character, so
// joining it to the LUT folder cannot lead out of that folder.
TEST(LUTFileNames, OnlyBareNamesAreAccepted)
{
    const struct
    {
        const char* name;
        bool bare;
    } cases[] = { { "A1B2.cube", true }, { "", false }, { "../x.cube", false }, { "a/b.cube", false },
                  { "a\\b.cube", false }, { "..", false }, { "/etc/passwd", false } };
    for (const auto& c : cases)
        EXPECT_EQ(LUTPanel::isBareFileName(QString::fromLatin1(c.name)), c.bare) << c.name;
    // Built from pieces because a plain C string would end at the null character, and the name
    // tested would be just "a".
    EXPECT_FALSE(LUTPanel::isBareFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

} // namespace

namespace {

// What a scripted browser does while it is open: the answer it gives, and
// an edit of the library first.
struct BrowserScript
{
    // Given by position: whether a choice was accepted, the id of the chosen LUT, and whether the
    // import button closed the browser.
    LUTPanel::BrowseOutcome outcome;
    // Runs while the browser counts as open, before the outcome is returned. It may be left empty.
    std::function<void(LUTPresetManager*)> edit;
};

} // namespace

// Browse is hidden without a browser and disabled without a current image.
// The browser's choice is selected with "LUT Selected"; the selected LUT
// chosen again after a colour-space change there writes only "Lutc" with
// "LUT Changed"; cancelled after deleting the LUT in use, every LUT value
// goes back to its default with "LUT Deleted"; the import button imports
// without selecting and opens the browser again.
TEST_F(LUTPanelTest, BrowseTakesOverTheBrowsersChoiceChangesAndDeletions)
{
    EXPECT_FALSE(panel_->browseButton()->isVisibleTo(panel_.get()));
    QList<BrowserScript> scripts;
    int opened = 0;
    QString shownImage;
    panel_->setBrowser([&](const ImageMediaItem& image, LUTPresetManager* manager, QWidget*) {
        ++opened;
        shownImage = image.id().toString();
        // With no script left the browser is simply cancelled. This ends the cycle when the panel
        // opens it again after an import.
        if (scripts.isEmpty())
            return LUTPanel::BrowseOutcome();
        // Removed as it is used, so a second opening does not repeat it.
        BrowserScript script = scripts.takeFirst();
        if (script.edit)
            script.edit(manager);
        return script.outcome;
    });
    ASSERT_TRUE(panel_->browseButton()->isVisibleTo(panel_.get()));
    EXPECT_FALSE(panel_->browseButton()->isEnabled());
    // A disabled button ignores the click, so the browser must not open.
    QTest::mouseClick(panel_->browseButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 0);

    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(600, 400));
    model_.appendMediaItem(item);
    model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(panel_->browseButton()->isEnabled());

    LUTPreset* warm = addLut(QStringLiteral("Warm"), QStringLiteral("warm.cube"), true);
    LUTPreset* cool = addLut(QStringLiteral("Cool"), QStringLiteral("cool.cube"), true);
    QSignalSpy lists(signaller_, &ParameterControl::ValuesChanged);
    QSignalSpy undo(signaller_, SIGNAL(AddUndoStep(QVariant)));

    // Chosen in the browser.
    scripts << BrowserScript { { true, warm->uuid(), false }, {} };
    QTest::mouseClick(panel_->browseButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shownImage, item->id().toString());
    // A choice in the browser sends its values, undo step and recent entry much as one from the
    // menu does.
    EXPECT_EQ(fileValue(lists), QStringLiteral("warm.cube"));
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("LUT Selected;;Warm"));
    ASSERT_FALSE(panel_->recentLUTs().isEmpty());
    EXPECT_EQ(panel_->recentLUTs().first(), warm->uuid());
    EXPECT_EQ(panel_->lutPicklist()->text(), QStringLiteral("Warm"));
    // The window pushes the chosen values back, as it does after an edit.
    for (const auto& pair : lists.last().at(0).value<QList<QPair<int, QVariant>>>())
        if (pair.first == fourCharCode("Lutc"))
            panel_->colorSpacePicklist()->SetValueWithKey(pair.first, pair.second);

    // Chosen again after its colour space was changed to sRGB there.
    lists.clear();
    scripts << BrowserScript { { true, warm->uuid(), false }, [&](LUTPresetManager*) { warm->setColorSpace(1000); } };
    panel_->browse();
    // The LUT is already selected, so just the value that differs is sent: one list with one pair,
    // and no file name.
    ASSERT_EQ(lists.size(), 1);
    const auto changed = lists.last().at(0).value<QList<QPair<int, QVariant>>>();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first, fourCharCode("Lutc"));
    EXPECT_EQ(changed.first().second.toInt(), 1000);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("LUT Changed;;Warm"));

    // Cancelled with nothing changed: no value, no step.
    panel_->colorSpacePicklist()->SetValueWithKey(fourCharCode("Lutc"), 1000);
    lists.clear();
    const int steps = undo.size();
    // The outcome names another LUT but is not accepted, so its id must be ignored.
    scripts << BrowserScript { { false, cool->uuid(), false }, {} };
    panel_->browse();
    EXPECT_EQ(lists.size(), 0);
    EXPECT_EQ(undo.size(), steps);

    // Cancelled after the LUT in use was deleted there.
    QSignalSpy values(signaller_, &ParameterControl::ValueChanged);
    // The slider sends its own reset, so it is watched separately from the signaller.
    QSignalSpy intensity(panel_->intensitySlider(), &ParameterControl::ValueChanged);
    // The preset is deleted here, so warm must not be used after this.
    scripts << BrowserScript { { false, QUuid(), false }, [&](LUTPresetManager* m) { m->deletePreset(warm); } };
    panel_->browse();
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("LUT Deleted"));
    // The reset sends several values, and their order does not matter: one emission that carries
    // the file key with its registered default is enough.
    bool fileReset = false;
    for (const auto& emitted : values)
        if (emitted.at(0).toInt() == fourCharCode("LutF")
            && emitted.at(1) == ParameterRegistry::instance().defaultValue(fourCharCode("LutF")))
            fileReset = true;
    EXPECT_TRUE(fileReset);
    ASSERT_GE(intensity.size(), 1);

    // The browser's import button: imported, not selected, browser again.
    QTemporaryDir outside;
    const QString file = outside.filePath(QStringLiteral("Fresh.cube"));
    writeFile(file, cube);
    panel_->setFileChooser([&](QWidget*, const QString&) { return QStringList { file }; });
    // Accepts the proposed details as they are.
    panel_->setImportDialogs([](LUTPanel::LUTDetails&, LUTPresetManager*, QWidget*) { return true; }, {});
    // Measured here rather than written as fixed numbers, since the steps above have already added
    // and deleted presets.
    const int before = manager_.presets().size();
    const int undoBefore = undo.size();
    opened = 0;
    scripts << BrowserScript { { false, QUuid(), true }, {} };
    panel_->browse();
    EXPECT_EQ(manager_.presets().size(), before + 1);
    EXPECT_EQ(undo.size(), undoBefore);
    // When browse() returns, the browser has been open once. The second opening comes later from
    // the event loop, so it is waited for and not checked at once.
    EXPECT_EQ(opened, 1);
    QTRY_COMPARE(opened, 2);
    UiGrab::of(*panel_, QStringLiteral("browse"));
}
