// The thumbnail control master: its frame pool, the shared metadata field,
// the context menu by item kind and browsing place, tagging from the menu,
// the borrowed Delete key, renaming rules and external-editor launches.
#include "../FrameworkLib/models/support/BrowserTestItems.h"
#include "../FrameworkLib/fileops/support/RecordingRenderServer.h"
#include "ExportProfileManagers.h"
#include "ClickableGraphicsWidget.h"
#include "EditableGraphicsTextItem.h"
#include "ChooseApplication.h"
#include "ExternalEditorModel.h"
#include "FileNamingPresetManager.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "FileNamingSettings.h"
#include "FilterSortSettings.h"
#include "MediaFileOperations.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataRotatorGraphicsWidget.h"
#include "SequenceGenerator.h"
#include "ExternalEditorDefinition.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "VideoPlayer.h"
#include "VirtualPath.h"
#include "XMPLibInitContainer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScreen>
#include <QTextCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Readable failures: the entries one a line.
std::string lines(const QStringList& texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Reads the menu's entries through the inspector, which runs while showContextMenu is still at
// work, so the texts are filled when it returns. In the result a separator reads "-" and an entry
// with a submenu ends in " >".
QStringList menuTexts(ThumbnailControlMaster& master, const QModelIndex& index, const QString& settingId = QString())
{
    QStringList texts;
    master.setMenuInspector([&](QMenu* menu) { texts = ThumbnailControlMaster::actionTexts(menu); });
    master.showContextMenu(nullptr, QPoint(10, 10), index, nullptr, nullptr, nullptr, settingId);
    // The inspector writes to a local of this function, so it is taken out before the return; left
    // in place, the next menu shown would write to a variable that is gone.
    master.setMenuInspector(nullptr);
    return texts;
}

// A fake editor: a script that writes each run's arguments as one line of
// the log, each argument followed by "|".
QString fakeEditor(const QTemporaryDir& folder, const QString& log)
{
    const QString editor = folder.filePath(QStringLiteral("editor.sh"));
    QFile script(editor);
    // An unwritable script gives an empty path, which a caller can assert on before it hands the
    // path to an editor model.
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // One write a run: editors started at once must not interleave their lines.
    script.write(
        QStringLiteral("#!/bin/sh\nline=$(printf '%s|' \"$@\")\nprintf '%s\\n' \"$line\" >> '%1'\n").arg(log).toUtf8());
    // Closing writes out what the file object still buffers, so the script is whole on disk before
    // it is made executable and run.
    script.close();
    // The script is started as a program of its own, which needs the owner's execute bit.
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return editor;
}

// The fake editor's runs, sorted, once at least `expected` have come (a
// started shell can take seconds on a loaded machine), and a short while
// more so that a run too many shows too; the log starts afresh.
QStringList editorCalls(const QString& log, int expected)
{
    QStringList lines;
    // A read replaces the list with the whole log, so the size is the number of runs since the log
    // was last removed. A log that does not exist yet leaves the list as it was, which is empty at
    // first.
    const auto read = [&] {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QElapsedTimer waited;
    waited.start();
    // With `expected` 0 the loop is skipped, and the call costs only the fixed wait below: that is
    // the form for "nothing was started". With 2 it polls in steps of 20 ms until two lines are
    // there or 15 seconds have gone.
    while (lines.size() < expected && waited.elapsed() < 15000) {
        QTest::qWait(20);
        read();
    }
    QTest::qWait(300);
    read();
    // The script appends with ">>", which creates the file again, so the next call counts only the
    // runs made after this one.
    QFile::remove(log);
    // Processes started together may finish in a different order each time; sorted lines can be
    // compared with a fixed list.
    lines.sort();
    return lines;
}

// Gives a test a model of three originals, the first one current and selected, and a master that
// serves it. The fixture writes none of the three files to disk; a test that needs real files
// swaps the items through holdFiles(). The members live longer than the test's own locals, so
// hooks and pointers to locals given to the master should be taken back before the test ends.
class ThumbnailMasterTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The shortcut manager is one object for the
    // process, so the actions set up here are shared by the tests, and a test that changes one has
    // to leave it as it was.
    static void SetUpTestSuite()
    {
        // As the program sets the metadata library up: edit copies carry the
        // items' values under the program's namespaces.
        static XMPLibInitContainer xmp;
        // The application's keyed commands, told apart from the master's own.
        for (const char* id : {"export", "rename", "duplicate", "createVirtualCopy", "auditionPresets", "deleteSelected",
                               "addToQuickCollection", "editExternalEditor", "rotateLeft", "rotateRight",
                               "flipHorizontal", "flipVertical"}) {
            const QString identifier = QLatin1String(id);
            // Another suite in the same process may already have added the identifier, so an
            // action is added only where none is found. Only "deleteSelected" gets a key, Delete,
            // which the test of the lent key relies on.
            if (!ShortcutManager::instance()->actionForIdentifier(identifier))
                ShortcutManager::instance()->addAction(identifier, QStringLiteral("key:") + identifier,
                                                       identifier == QLatin1String("deleteSelected")
                                                           ? QKeySequence(Qt::Key_Delete)
                                                           : QKeySequence());
            // The text is set on an action that was found as well as on a new one. It lets a menu
            // test tell the application's command, "key:export", from the master's own
            // "Export...".
            ShortcutManager::instance()->actionForIdentifier(identifier)->setText(QStringLiteral("key:") + identifier);
        }
    }

    void SetUp() override
    {
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (const char* path : {"/p/IMG_1.CR2", "/p/IMG_2.JPG", "/p/IMG_3.JPG"})
            model.appendMediaItem(browserItem(QLatin1String(path)));
        // Whatever the model posted while it was filled is handled here, before the master is
        // attached and a row is made current.
        deliverQueuedEvents();
        master.setModel(&model);
        // Row 0 becomes current and the only selected row. A test that later selects another row
        // with plain Select therefore has two selected: row 0 and that one.
        selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }

    // The cast is not checked at run time: it relies on the model's selection model being a
    // MediaItemsSelectionModel.
    MediaItemsSelectionModel* selection() { return static_cast<MediaItemsSelectionModel*>(model.selectionModel()); }

    // The model holds the given files of the folder (written for those in
    // `written`); each rename that reaches the files is recorded.
    void holdFiles(const QTemporaryDir& folder, const QStringList& names, const QStringList& written)
    {
        // Small real pictures: an export reads its source's metadata and
        // refuses a source that holds none it can read.
        QImage picture(8, 6, QImage::Format_RGB32);
        // A new QImage has undefined pixels; the fill gives the files the same content on each
        // run.
        picture.fill(Qt::gray);
        // The format is given outright because the name cannot tell it: a file called IMG_1.CR2
        // holds JPEG data here. Names that are in `names` but not in `written` become items
        // without a file.
        for (const QString& name : written)
            picture.save(folder.filePath(name), "JPG");
        // The fixture's own items go first, so row n of the model is the nth name given.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (const QString& name : names)
            model.appendMediaItem(browserItem(folder.filePath(name)));
        deliverQueuedEvents();
        // The hook notes the new name and reports success but touches no file. After a "rename"
        // the file is still on disk under its old name, and later checks for clashing names see it
        // there.
        MediaFileOperations operations;
        operations.renameItemFile = [this](const MediaItem&, const QString& name) {
            renamed << name;
            return true;
        };
        model.setFileOperations(operations);
    }
    // New names that reached the rename hook, in order. It is declared before the model, so it is
    // destroyed after the model whose hook writes to it.
    QStringList renamed;

    SimpleMediaItemsModel model;
    // Declared after the model, so it is destroyed first, while the model it serves still exists.
    ThumbnailControlMaster master{QStringLiteral("CenterGrid"), nullptr};
};

} // namespace

// Follows the two counts of the pool. Two reservations from an empty pool make two new frames, 0
// idle and 2 reserved; giving the first back leaves 1 and 1; the next reservation returns that
// same frame with wasNew false.
TEST_F(ThumbnailMasterTest, ThePoolHandsOutTheLastFrameGivenBack)
{
    QGraphicsRectItem parent;
    master.setFrameParent(&parent);
    EXPECT_EQ(master.availableControlFrames(), 0);
    bool wasNew = false;
    ThumbnailControlFrame* first = master.reserveControlFrame(model.index(0, 0), wasNew);
    EXPECT_TRUE(wasNew);
    ThumbnailControlFrame* second = master.reserveControlFrame(model.index(1, 0), wasNew);
    EXPECT_TRUE(wasNew);
    EXPECT_EQ(master.reservedControlFrames(), 2);
    EXPECT_EQ(first->index(), QPersistentModelIndex(model.index(0, 0)));

    QGraphicsRectItem thumbnail;
    // Puts the frame where a view would have it, under a thumbnail. Release has to move it back
    // under the pool's parent, or it would be deleted along with the thumbnail.
    first->setParentItem(&thumbnail);
    master.releaseControlFrame(first);
    EXPECT_EQ(master.availableControlFrames(), 1);
    EXPECT_EQ(master.reservedControlFrames(), 1);
    // A released frame lets go of its item, so an idle frame does not follow a photograph that it
    // no longer stands for.
    EXPECT_FALSE(first->index().isValid());
    EXPECT_EQ(first->parentItem(), &parent);
    EXPECT_EQ(master.reserveControlFrame(model.index(2, 0), wasNew), first);
    EXPECT_FALSE(wasNew);
    master.releaseControlFrame(first);
    master.releaseControlFrame(second);
    EXPECT_EQ(master.availableControlFrames(), 2);
    EXPECT_EQ(master.reservedControlFrames(), 0);

    // A new parent drops the idle frames only.
    ThumbnailControlFrame* kept = master.reserveControlFrame(model.index(0, 0), wasNew);
    kept->setParentItem(&thumbnail);
    // One of the two frames is idle at this point and is dropped with the old parent, so from here
    // on only `kept` may be used. The reserved frame stays with its item and its thumbnail.
    master.setFrameParent(nullptr);
    EXPECT_EQ(master.availableControlFrames(), 0);
    EXPECT_EQ(master.reservedControlFrames(), 1);
    EXPECT_EQ(kept->index(), QPersistentModelIndex(model.index(0, 0)));
    // Deleting the frame also takes it out of its parent's children; `thumbnail`, destroyed at the
    // end of the test, then has nothing left to delete twice.
    delete kept;
}

// The choice is stored under the master's name. Masters named CenterGrid share one value and the
// Filmstrip has its own, so 270 set there does not disturb 283 set on the grid.
TEST_F(ThumbnailMasterTest, TheMetadataChoiceIsSharedAndKeptPerView)
{
    // Emitting the signal does what a click on a metadata line does, without a frame or a view.
    emit master.metadataClicked(281);
    EXPECT_EQ(master.metadataValue(), 281);
    {
        // The block ends the first filmstrip master before another of that name is made at the end
        // of the test, so 270 can only have come from storage.
        ThumbnailControlMaster filmstrip(QStringLiteral("Filmstrip"), nullptr);
        emit filmstrip.metadataClicked(270);
    }
    ThumbnailControlMaster* again = nullptr;
    {
        ThumbnailControlMaster grid(QStringLiteral("CenterGrid"), nullptr);
        emit grid.metadataClicked(283);
    }
    // The new master reads 283, the last value stored under its name, and not the 281 chosen
    // earlier through the fixture's master.
    again = new ThumbnailControlMaster(QStringLiteral("CenterGrid"), nullptr);
    EXPECT_EQ(again->metadataValue(), 283);
    EXPECT_EQ(again->objectName(), QStringLiteral("ThumbnailControlMaster-CenterGrid"));
    delete again;
    ThumbnailControlMaster filmstrip(QStringLiteral("Filmstrip"), nullptr);
    EXPECT_EQ(filmstrip.metadataValue(), 270);
}

// Each frame's metadata line shows the view's chosen field; a click on one
// line steps every line of the view to the next field, frames made later
// included, and a rename in place goes back to file names.
TEST_F(ThumbnailMasterTest, AClickOnOneMetadataLineStepsTheFieldOfEveryFrame)
{
    // The field is stored between masters of one name, so an earlier test may have left another
    // one. Starting from the file name makes the next step of the rotation known.
    emit master.metadataClicked(MediaItemsModel::FileNameRole);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(500, 400);
    bool wasNew = false;
    ThumbnailControlFrame* first = master.reserveControlFrame(model.index(0, 0), wasNew);
    ThumbnailControlFrame* second = master.reserveControlFrame(model.index(1, 0), wasNew);
    scene.addItem(first);
    scene.addItem(second);
    // The frames get a size by hand, since no thumbnail lays them out here. They need room for the
    // metadata line, which is asserted to be visible below.
    first->setFixedSize(QSizeF(200, 300));
    second->setFixedSize(QSizeF(200, 300));
    // The second frame starts 20 units right of the first, which ends at 200. Side by side they
    // span 420 of the scene's 440 units, so a click on one line cannot land on the other frame.
    second->setPos(220, 0);
    view.setSceneRect(0, 0, 440, 320);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(first->isMetadataVisible());
    EXPECT_EQ(first->metadataWidget()->text(), QStringLiteral("IMG_1.CR2"));
    EXPECT_EQ(second->metadataWidget()->text(), QStringLiteral("IMG_2.JPG"));

    MetadataRotatorGraphicsWidget* line = second->metadataWidget();
    // The centre of the line goes from item to scene to viewport coordinates, because the click is
    // sent to the viewport.
    const QPoint onLine = view.mapFromScene(line->mapToScene(line->boundingRect().center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, onLine);
    // The field after the file name is the dimensions. The click was on the second frame's line,
    // so the first frame can only have changed through the master.
    EXPECT_EQ(master.metadataValue(), int(MediaItemsModel::DimensionsRole));
    EXPECT_EQ(first->metadataWidget()->value(), int(MediaItemsModel::DimensionsRole));
    EXPECT_EQ(second->metadataWidget()->value(), int(MediaItemsModel::DimensionsRole));
    EXPECT_NE(first->metadataWidget()->text(), QStringLiteral("IMG_1.CR2"));
    // This frame did not exist at the time of the click; it has to be given the current field when
    // it is reserved.
    ThumbnailControlFrame* later = master.reserveControlFrame(model.index(2, 0), wasNew);
    EXPECT_TRUE(wasNew);
    EXPECT_EQ(later->metadataWidget()->value(), int(MediaItemsModel::DimensionsRole));

    // Row 0 is current, so the editor opens on the first frame although the second was clicked.
    // The field goes back to the file name beforehand, as the line would otherwise offer the
    // dimensions for editing.
    master.renameCurrent();
    EXPECT_EQ(master.metadataValue(), int(MediaItemsModel::FileNameRole));
    EXPECT_EQ(second->metadataWidget()->value(), int(MediaItemsModel::FileNameRole));
    ASSERT_TRUE(first->metadataWidget()->isEditingMode());
    EXPECT_EQ(first->metadataWidget()->textItem()->toPlainText(), QStringLiteral("IMG_1.CR2"));
    first->metadataWidget()->cancelEditing();
    for (ThumbnailControlFrame* frame : {first, second, later}) {
        // Releasing puts the frame back in the master's pool but may leave it in the scene. A
        // scene deletes the items it still holds when it is destroyed, so the frame is removed
        // first and the pool keeps a live one.
        master.releaseControlFrame(frame);
        if (frame->scene())
            scene.removeItem(frame);
    }
}

// Compares whole menus, so an entry added, dropped or moved shows up. The clicked row decides
// whose commands appear: row 0 is current and selected and gets the application's keyed ones,
// while row 1 is not selected and gets the master's own, which act on that item.
TEST_F(ThumbnailMasterTest, TheMenuFollowsTheItemAndThePlaceBrowsed)
{
    // The first item is current; the second is another original.
    const QStringList current = menuTexts(master, model.index(0, 0));
    const QStringList other = menuTexts(master, model.index(1, 0));
    // The tail that both menus share, from the separator before the flags to the matching of
    // times.
    const QStringList tagging{QStringLiteral("-"), QStringLiteral("Set Flag >"), QStringLiteral("Set Rating >"),
                              QStringLiteral("Set Color Label >"), QStringLiteral("Transform >"), QStringLiteral("-"),
                              QStringLiteral("Select Matching >"), QStringLiteral("Deselect Matching >"),
                              QStringLiteral("Match Times By >")};
    // "Rename..." is the master's own entry even here, next to the application's keyed bulk
    // rename.
    EXPECT_EQ(lines(current), lines(QStringList({QStringLiteral("IMG_1.CR2"), QStringLiteral("-"), QStringLiteral("key:export"),
                                    QStringLiteral("Quick Export >"), QStringLiteral("-"), QStringLiteral("Rename..."), QStringLiteral("key:rename"),
                                    QStringLiteral("key:duplicate"), QStringLiteral("-"),
                                    QStringLiteral("key:createVirtualCopy"), QStringLiteral("key:auditionPresets"),
                                    QStringLiteral("Show in File Manager"), QStringLiteral("Move to the Trash"),
                                    QStringLiteral("-"), QStringLiteral("key:addToQuickCollection"),
                                    QStringLiteral("Add to Collection >"), QStringLiteral("Convert to DNG")})
                                 + tagging));
    // The same places as above in the master's own words, plus "Copy File" and "Cut File", which
    // the current item's menu does not list.
    EXPECT_EQ(lines(other), lines(QStringList({QStringLiteral("IMG_2.JPG"), QStringLiteral("-"), QStringLiteral("Export..."),
                                  QStringLiteral("Quick Export >"), QStringLiteral("-"), QStringLiteral("Rename..."), QStringLiteral("Bulk Rename..."),
                                  QStringLiteral("Duplicate"), QStringLiteral("Copy File"), QStringLiteral("Cut File"),
                                  QStringLiteral("-"), QStringLiteral("Create Virtual Copy"),
                                  QStringLiteral("Audition Presets"), QStringLiteral("Show in File Manager"),
                                  QStringLiteral("Move to the Trash"), QStringLiteral("-"),
                                  QStringLiteral("Add to Quick Collection"), QStringLiteral("Add to Collection >"),
                                  QStringLiteral("Convert to DNG")})
                               + tagging));

    // A plain collection takes "Remove from Collection" for the trash, and
    // offers no cut of files.
    model.filterSortSettings()->setPathsFilter({VirtualPath(VirtualPath::CollectionScheme, QStringLiteral("Trip"))});
    const QStringList collection = menuTexts(master, model.index(1, 0));
    EXPECT_TRUE(collection.contains(QStringLiteral("Remove from Collection")));
    EXPECT_TRUE(collection.contains(QStringLiteral("Jump to Folder")));
    EXPECT_FALSE(collection.contains(QStringLiteral("Move to the Trash")));
    EXPECT_FALSE(collection.contains(QStringLiteral("Cut File")));
    // A keyword adds its own way out, "Remove Keyword", but keeps the trash entry, unlike a
    // collection.
    model.filterSortSettings()->setPathsFilter({VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sea"))});
    const QStringList keyword = menuTexts(master, model.index(1, 0));
    EXPECT_TRUE(keyword.contains(QStringLiteral("Remove Keyword")));
    EXPECT_TRUE(keyword.contains(QStringLiteral("Move to the Trash")));
    // The filter is cleared so that the menus of several items below are again those of an
    // ordinary place.
    model.filterSortSettings()->setPathsFilter({});

    // Several selected: the count first; without the file part outside the
    // catalog program.
    selection()->select(model.index(2, 0), QItemSelectionModel::Select);
    // Rows 0 and 2 are selected and row 2 is clicked, so the title counts two images in place of a
    // file name.
    const QStringList several = menuTexts(master, model.index(2, 0));
    ASSERT_FALSE(several.isEmpty());
    EXPECT_EQ(several.first(), QStringLiteral("2 Images"));
    EXPECT_TRUE(several.contains(QStringLiteral("Move to the Trash")));
    master.setStandalone(false);
    // mid(1, 3) skips the title and takes the three entries after it: the tagging part follows
    // directly, with no separator and no file entries between.
    EXPECT_EQ(menuTexts(master, model.index(2, 0)).mid(1, 3),
              QStringList({QStringLiteral("Set Flag >"), QStringLiteral("Set Rating >"),
                           QStringLiteral("Set Color Label >")}));
    EXPECT_FALSE(menuTexts(master, model.index(2, 0)).contains(QStringLiteral("Move to the Trash")));
}

// The entry depends on two things, whether an audition runs and whether the clicked item is
// selected; the table goes through the four combinations.
TEST_F(ThumbnailMasterTest, OnlyASelectedItemOffersToCancelTheAudition)
{
    bool auditioning = true;
    master.setAuditioningCheck([&] { return auditioning; });
    // Returns the one entry about auditions. Leaving out the first letter makes the search fit
    // "Audition Presets", "Cancel Audition" and "key:auditionPresets" alike.
    const auto auditionEntry = [&](int row) {
        for (const QString& text : menuTexts(master, model.index(row, 0)))
            if (text.contains(QStringLiteral("udition")))
                return text;
        return QString();
    };
    // Rows 0 and 2 are selected now. Row 1 is left out and serves as the unselected case.
    selection()->select(model.index(2, 0), QItemSelectionModel::Select);
    const struct {
        bool auditioning;
        int row;
        const char* entry;
    } cases[] = {{true, 0, "Cancel Audition"},     // current and selected
                 {true, 1, "Audition Presets"},    // not selected
                 {false, 0, "key:auditionPresets"},
                 {false, 1, "Audition Presets"}};
    for (const auto& c : cases) {
        // The check given to the master reads this variable by reference, so the change counts
        // from the next menu on.
        auditioning = c.auditioning;
        EXPECT_EQ(auditionEntry(c.row), QLatin1String(c.entry)) << c.auditioning << " row " << c.row;
    }
    // The check refers to a local of this test and must not stay in the master, which outlives it.
    master.setAuditioningCheck(nullptr);
}

// In a menu text "&" marks the next character as the entry's key and "&&" shows one ampersand. A
// name typed by the user has to be doubled before it becomes an entry.
TEST_F(ThumbnailMasterTest, AnEditorsAmpersandIsShownNotTakenForAKey)
{
    ExternalEditorModel editors;
    editors.addEditor(ExternalEditorDefinition());
    editors.setName(0, QStringLiteral("Paint & Touch"));
    editors.setPath(0, QStringLiteral("/usr/bin/true"));
    master.setExternalEditorModel(&editors);
    QStringList entries;
    master.setMenuInspector([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("Edit in...")) {
                // The test never opens the submenu, so the signal that opening it would send is
                // emitted by hand before its entries are read.
                emit a->menu()->aboutToShow();
                entries = ThumbnailControlMaster::actionTexts(a->menu());
            }
    });
    master.showContextMenu(nullptr, QPoint(10, 10), model.index(0, 0), nullptr, nullptr, nullptr, QString());
    master.setMenuInspector(nullptr);
    ASSERT_FALSE(entries.isEmpty());
    // actionTexts() gives the raw text, so the ampersand that the user sees as one appears doubled
    // here.
    EXPECT_EQ(entries.first(), QStringLiteral("Paint && Touch"));
    // The editor model is a local of this test; the master lets go of it while it still exists.
    master.setExternalEditorModel(nullptr);
}

// A file's own name heads its menu as it stands: "Tom & Jerry.jpg" shows
// its ampersand and no underlined "J".
TEST_F(ThumbnailMasterTest, AFilesAmpersandIsShownInTheTitleOfItsMenu)
{
    model.appendMediaItem(browserItem(QStringLiteral("/p/Tom & Jerry.jpg")));
    deliverQueuedEvents();
    QString title;
    // iconText() gives an action's text with its key markers resolved. An ampersand that had not
    // been doubled would be missing from it, and the title would not match the file name.
    master.setMenuInspector([&](QMenu* menu) { title = menu->actions().value(0)->iconText(); });
    // The item was appended just above, so it is the last row.
    master.showContextMenu(nullptr, QPoint(10, 10), model.index(model.rowCount() - 1, 0), nullptr, nullptr, nullptr,
                           QString());
    master.setMenuInspector(nullptr);
    EXPECT_EQ(title, QStringLiteral("Tom & Jerry.jpg"));
}

// A virtual copy shares its master's file, so entries that would act on a file of its own are
// absent. It still has a name to change, a master to jump to and its own way to be deleted.
TEST_F(ThumbnailMasterTest, AVirtualCopyHasNoFileEntries)
{
    MediaItemPtr copy = model.createVirtualCopy(model.index(1, 0), false);
    ASSERT_TRUE(copy);
    deliverQueuedEvents();
    QModelIndex copyIndex;
    // Where the model places the copy is not assumed: its row is looked up by role.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(MediaItemsModel::IsVirtualCopyRole).toBool())
            copyIndex = model.index(row, 0);
    ASSERT_TRUE(copyIndex.isValid());
    const QStringList texts = menuTexts(master, copyIndex);
    for (const char* absent : {"Bulk Rename...", "Duplicate", "Copy File", "Cut File", "Convert to DNG",
                               "Move to the Trash"})
        EXPECT_FALSE(texts.contains(QLatin1String(absent))) << absent;
    for (const char* present : {"Rename...", "Jump to Master", "Delete Virtual Copy"})
        EXPECT_TRUE(texts.contains(QLatin1String(present))) << present;
}

// The item clicked need not be the item current. A tag from the menu goes to the clicked item
// alone when it is not selected, and to the whole selection when it is.
TEST_F(ThumbnailMasterTest, TaggingAnUnselectedItemLeavesTheSelectionAlone)
{
    selection()->select(model.index(1, 0), QItemSelectionModel::Select);
    // Picks an entry of the rating submenu by its position, which here equals the number of stars
    // it sets.
    const auto rate = [&](int row, int stars) {
        master.setMenuInspector([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == QStringLiteral("Set Rating"))
                    a->menu()->actions().at(stars)->trigger();
        });
        master.showContextMenu(nullptr, QPoint(), model.index(row, 0), nullptr, nullptr, nullptr, QString());
        deliverQueuedEvents();
    };
    // Rows 0 and 1 are selected and row 2 is not, so four stars go to row 2 alone and the others
    // stay at 0.
    rate(2, 4);
    EXPECT_EQ(model.index(2, 0).data(MediaItemsModel::StarRatingRole).toInt(), 4);
    EXPECT_EQ(model.index(0, 0).data(MediaItemsModel::StarRatingRole).toInt(), 0);
    EXPECT_EQ(model.index(1, 0).data(MediaItemsModel::StarRatingRole).toInt(), 0);
    // Row 1 belongs to the selection, so two stars reach rows 0 and 1, and row 2 keeps its four.
    rate(1, 2);
    EXPECT_EQ(model.index(0, 0).data(MediaItemsModel::StarRatingRole).toInt(), 2);
    EXPECT_EQ(model.index(1, 0).data(MediaItemsModel::StarRatingRole).toInt(), 2);
    EXPECT_EQ(model.index(2, 0).data(MediaItemsModel::StarRatingRole).toInt(), 4);
}

// Two active actions with the same key are ambiguous to Qt, and neither is triggered. While the
// menu is up the key therefore moves from the application's action to the menu's trash entry, and
// it goes back when the menu is done.
TEST_F(ThumbnailMasterTest, TheDeleteKeyIsLentToTheMenuAndAlwaysComesBack)
{
    QAction* deleteSelected = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("deleteSelected"));
    QList<QKeySequence> during;
    QList<QKeySequence> ownerDuring;
    master.setMenuInspector([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Move to the Trash"))
                during = a->shortcuts();
        // Read while the menu is up: the owner must be without its key at the very moment the
        // trash entry has it.
        ownerDuring = deleteSelected->shortcuts();
    });
    master.showContextMenu(nullptr, QPoint(), model.index(0, 0), nullptr, nullptr, nullptr, QString());
    EXPECT_EQ(during, QList<QKeySequence>{QKeySequence(Qt::Key_Delete)});
    EXPECT_TRUE(ownerDuring.isEmpty());
    // By now showContextMenu has returned. The owner has its key again and the trash action has
    // none, so neither a lost nor a doubled key is left behind.
    EXPECT_EQ(deleteSelected->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Delete)});
    EXPECT_TRUE(master.action(QStringLiteral("trash"))->shortcuts().isEmpty());

    // Not for another item, nor while a focused widget holds the key.
    master.setMenuInspector([&](QMenu*) { ownerDuring = deleteSelected->shortcuts(); });
    // Row 1 is not selected, so its trash entry would act on other items than the key does. The
    // key stays with its owner.
    master.showContextMenu(nullptr, QPoint(), model.index(1, 0), nullptr, nullptr, nullptr, QString());
    EXPECT_FALSE(ownerDuring.isEmpty());
    // With the check answering true even the current item's menu leaves the key alone.
    master.setDeleteKeyTakenCheck([] { return true; });
    master.showContextMenu(nullptr, QPoint(), model.index(0, 0), nullptr, nullptr, nullptr, QString());
    EXPECT_FALSE(ownerDuring.isEmpty());
}

// Covers the two steps a typed name goes through: nameWithExtension() completes it, and
// fileNameProblem() returns a text that is empty when the name may be used.
TEST_F(ThumbnailMasterTest, ANewNameKeepsTheExtensionAndIsRefusedWhenUnsafe)
{
    struct Case
    {
        const char* typed;
        const char* original;
        const char* result;
    };
    // A typed extension of the original's kind stays as typed, so "Beach.cr2" keeps its small
    // letters, and jpeg passes for jpg as TIF does for tiff. Another extension counts as part of
    // the name: "Beach.png" for IMG_1.CR2 becomes "Beach.png.CR2". An original without an
    // extension adds none.
    for (const Case& c : {Case{"Beach", "IMG_1.CR2", "Beach.CR2"}, Case{"Beach.cr2", "IMG_1.CR2", "Beach.cr2"},
                          Case{"Beach.png", "IMG_1.CR2", "Beach.png.CR2"}, Case{"Beach.jpeg", "a.jpg", "Beach.jpeg"},
                          Case{"Beach.TIF", "a.tiff", "Beach.TIF"}, Case{"Beach", "README", "Beach"}})
        EXPECT_EQ(ThumbnailControlMaster::nameWithExtension(QLatin1String(c.typed), QLatin1String(c.original)),
                  QLatin1String(c.result))
            << c.typed;
    // Refused are a path separator, the two folder entries "." and "..", a name that is only an
    // extension, blanks, 300 characters, which is more than common file systems take, and an
    // embedded null character.
    for (const QString& bad : {QStringLiteral("a/b.jpg"), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral(".jpg"), QStringLiteral("   "), QString(300, QLatin1Char('x')),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
        EXPECT_FALSE(ThumbnailControlMaster::fileNameProblem(bad).isEmpty()) << bad.left(20).toStdString();
    EXPECT_TRUE(ThumbnailControlMaster::fileNameProblem(QStringLiteral("Beach.CR2")).isEmpty());
}

// Runs the menu's rename with typed names and tells three outcomes apart: a rename that reaches
// the hook, a name that is no change and is silently dropped, and a name refused with a signal.
TEST_F(ThumbnailMasterTest, RenamingFromTheMenuReachesTheFileOnlyForARealChange)
{
    QTemporaryDir folder;
    // The two lists differ on purpose. "A.CR2" is on disk but no item of the model, so only a look
    // at the folder can find the clash; the item with the accented name has no file.
    holdFiles(folder, {QStringLiteral("IMG_1.CR2"), QStringLiteral("Caf\u00e9.CR2")},
              {QStringLiteral("IMG_1.CR2"), QStringLiteral("A.CR2")});
    QSignalSpy refused(&master, &ThumbnailControlMaster::renameRefused);

    const auto renameTo = [&](int row, const QString& typed) {
        // The answerer plays the user: it gets the dialog, types the name and accepts. It has to
        // be set before the menu entry is triggered, since the dialog would otherwise wait for
        // someone.
        LvInputDialog::setAnswerer([typed](LvInputDialog& dialog) {
            dialog.setTextValue(typed);
            dialog.accept();
        });
        master.setMenuInspector([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Rename..."))
                    a->trigger();
        });
        master.showContextMenu(nullptr, QPoint(), model.index(row, 0), nullptr, nullptr, nullptr, QString());
        LvInputDialog::setAnswerer(nullptr);
    };
    // Row 0 is still IMG_1.CR2 at each call, because the hook only records. "Beach" is a change,
    // "IMG_1" is none, and "img_1" differs in case alone yet counts as one.
    renameTo(0, QStringLiteral("Beach"));
    renameTo(0, QStringLiteral("IMG_1"));
    renameTo(0, QStringLiteral("img_1"));
    // The item's name has the accented letter as one character, while this one is a plain "e"
    // followed by a combining accent. Both spell the same name, so no rename may follow.
    renameTo(1, QStringLiteral("Cafe\u0301"));
    renameTo(0, QStringLiteral("A"));
    renameTo(0, QStringLiteral("../escaped"));
    EXPECT_EQ(lines(renamed), lines(QStringList({QStringLiteral("Beach.CR2"), QStringLiteral("img_1.CR2")})));
    EXPECT_EQ(refused.count(), 2) << "an existing A.CR2 and a name with a slash";
}

// A copy's name has to be free on disk and also among the names handed out earlier in the same
// batch, since those copies are not written yet.
TEST_F(ThumbnailMasterTest, CopyNamesOfABatchNeverMeet)
{
    QTemporaryDir folder;
    // The temporary QFile is destroyed at the end of the statement, which leaves an empty, closed
    // file behind. Its existence is all that matters here.
    QFile(folder.filePath(QStringLiteral("IMG_2.tiff"))).open(QIODevice::WriteOnly);
    // The two IMG_1 sources lose their extensions and would both become IMG_1.tiff: the first gets
    // it and the second gets "IMG_1 (1).tiff". IMG_2.tiff is already on disk, so the third becomes
    // "IMG_2 (1).tiff".
    const QStringList names = ThumbnailControlMaster::uniqueCopyNames(
        {folder.filePath(QStringLiteral("IMG_1.CR2")), folder.filePath(QStringLiteral("IMG_1.JPG")),
         folder.filePath(QStringLiteral("IMG_2.CR2"))},
        QStringLiteral("tiff"));
    EXPECT_EQ(names, QStringList({folder.filePath(QStringLiteral("IMG_1.tiff")),
                                  folder.filePath(QStringLiteral("IMG_1 (1).tiff")),
                                  folder.filePath(QStringLiteral("IMG_2 (1).tiff"))}));
    // An editor that keeps the original format: each copy keeps its own
    // file's extension, in a mixed selection too.
    for (const char* original : { "IMG_3.JPG", "IMG_4.tif" })
        QFile(folder.filePath(QLatin1String(original))).open(QIODevice::WriteOnly);
    // An empty extension means that a copy keeps its source's. The plain name is then that of the
    // source itself, which exists, so both copies get " (1)".
    EXPECT_EQ(ThumbnailControlMaster::uniqueCopyNames(
                  {folder.filePath(QStringLiteral("IMG_3.JPG")), folder.filePath(QStringLiteral("IMG_4.tif"))}, QString()),
              QStringList({folder.filePath(QStringLiteral("IMG_3 (1).JPG")), folder.filePath(QStringLiteral("IMG_4 (1).tif"))}));
}

// The mode is set to one process an image, yet one process must receive both files: for these
// applications the setting is overruled.
TEST_F(ThumbnailMasterTest, TheCompanysOwnApplicationsTakeEveryFileInOneRequest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Brackenfold")));
    const QString log = folder.filePath(QStringLiteral("calls.txt"));
    const QString script = fakeEditor(folder, log);
    const QString editor = folder.filePath(QStringLiteral("Brackenfold/editor.sh"));
    // The script is moved before its path goes into the model. The log's path is written inside
    // the script, so the runs still land in the same file.
    ASSERT_TRUE(QFile::rename(script, editor));
    ExternalEditorModel editors;
    editors.addEditor(ExternalEditorDefinition());
    editors.setName(0, QStringLiteral("Own"));
    editors.setPath(0, editor);
    editors.setData(editors.index(0, ExternalEditorModel::OpenMode), 0);  // "Per Image"
    master.setExternalEditorModel(&editors);
    selection()->select(model.index(1, 0), QItemSelectionModel::Select);
    master.editSelectedOriginals(0);
    const QStringList runs = editorCalls(log, 1);
    ASSERT_EQ(runs.size(), 1);
    // The script ends each argument with "|", so two of them in one line mean one run with two
    // files.
    EXPECT_EQ(runs.first().count(QLatin1Char('|')), 2) << runs.first().toStdString();
    master.setExternalEditorModel(nullptr);
}

// Takes one editor through its modes and its failures in turn. The steps build on each other: the
// selection, the editor's path and the count of failures carry over from one to the next.
TEST_F(ThumbnailMasterTest, EditorsGetTheirFilesAsArgumentsOnePerProcessOrInOneBatch)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("calls.txt"));
    const QString editor = fakeEditor(folder, log);
    ASSERT_FALSE(editor.isEmpty());
    ExternalEditorModel editors;
    ExternalEditorDefinition definition;
    editors.addEditor(definition);
    editors.setName(0, QStringLiteral("Fake"));
    editors.setPath(0, editor);
    master.setExternalEditorModel(&editors);
    // Rows 0 and 1 are selected from here on, and the virtual copy of row 1 joins them just below.
    selection()->select(model.index(1, 0), QItemSelectionModel::Select);
    MediaItemPtr copy = model.createVirtualCopy(model.index(1, 0), false);
    deliverQueuedEvents();
    // The copy is found by its role and added to the selection, which then holds two originals and
    // one item without a file of its own.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(MediaItemsModel::IsVirtualCopyRole).toBool())
            selection()->select(model.index(row, 0), QItemSelectionModel::Select);

    const auto calls = [&](int expected) { return editorCalls(log, expected); };
    editors.setData(editors.index(0, ExternalEditorModel::OpenMode), 0);
    // A virtual copy has no file of its own: with one selected nothing opens.
    master.editSelectedOriginals(0);
    EXPECT_TRUE(calls(0).isEmpty());
    // Only the copy leaves the selection; the two originals stay for the launches that follow.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(MediaItemsModel::IsVirtualCopyRole).toBool())
            selection()->select(model.index(row, 0), QItemSelectionModel::Deselect);
    master.editSelectedOriginals(0);
    // Two lines with one argument each: in mode 0 the files go to separate processes. The lines
    // come back sorted, so the order in which the processes ran does not matter.
    EXPECT_EQ(lines(calls(2)), lines(QStringList({QStringLiteral("/p/IMG_1.CR2|"), QStringLiteral("/p/IMG_2.JPG|")})))
        << "one process a file";
    // Mode 1 puts the whole selection into a single run.
    editors.setData(editors.index(0, ExternalEditorModel::OpenMode), 1);
    master.editSelectedOriginals(0);
    const QStringList batch = calls(1);
    ASSERT_EQ(batch.size(), 1);
    // The order of the files within a batch follows the selection and is not fixed by the test, so
    // both orders pass.
    EXPECT_TRUE(batch.first() == QStringLiteral("/p/IMG_1.CR2|/p/IMG_2.JPG|")
                || batch.first() == QStringLiteral("/p/IMG_2.JPG|/p/IMG_1.CR2|"))
        << batch.first().toStdString();

    // A missing editor starts nothing and asks: Cancel keeps it, Remove
    // takes it off the list.
    QSignalSpy failed(&master, &ThumbnailControlMaster::editorLaunchFailed);
    // The path now leads to a file that does not exist, which is what makes the editor count as
    // missing.
    editors.setPath(0, folder.filePath(QStringLiteral("gone")));
    QStringList asked;
    // The answerer reads this variable when a box comes up, so assigning a new text below changes
    // the button it will press.
    QString answer = QStringLiteral("Cancel");
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.windowTitle() + QStringLiteral(": ") + box.text();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == answer)
                button->click();
    });
    master.editSelectedOriginals(0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Editor Missing: Could not find Fake.")});
    EXPECT_EQ(editors.rowCount(), 1);
    // Repair: a chooser left without a choice stops; an application chosen
    // is stored in the row and the launch goes on with it.
    answer = QStringLiteral("Repair");
    QString chosen;
    int choosings = 0;
    setApplicationChooser([&] {
        ++choosings;
        return chosen;
    });
    // The chooser returns an empty string, as when it is closed without a choice. The launch
    // counts as failed, and the stored path is still the missing one.
    master.editSelectedOriginals(0);
    EXPECT_EQ(choosings, 1);
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(editors.path(0), folder.filePath(QStringLiteral("gone")));
    chosen = editor;
    // This time the chooser returns the fake editor. The failure count stays at 2 and the row has
    // the new path, so the same call both repaired and launched.
    master.editSelectedOriginals(0);
    // The chooser refers to locals of this test and is set outside the fixture, so it has to be
    // taken back before they go.
    setApplicationChooser({});
    EXPECT_EQ(choosings, 2);
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(editors.path(0), editor);
    const QStringList repaired = calls(1);
    ASSERT_EQ(repaired.size(), 1) << "Single Batch: one process";
    EXPECT_TRUE(repaired.first().contains(QStringLiteral("/p/IMG_1.CR2|"))) << repaired.first().toStdString();
    // The path is broken once more, since the repair above had put a working one in its place.
    editors.setPath(0, folder.filePath(QStringLiteral("gone")));
    answer = QStringLiteral("Remove");
    // The launch counts as failed even though the user settled it: the row is gone, and there is
    // no editor left to start.
    master.editSelectedOriginals(0);
    EXPECT_EQ(failed.count(), 3);
    EXPECT_EQ(editors.rowCount(), 0);
    LvMessageBox::setAnswerer(nullptr);
    EXPECT_TRUE(calls(0).isEmpty());
}

// "Edit in..." of one item is one request for its one file, whatever the
// editor's batch setting; when it cannot start, the box names the file and
// the editor.
TEST_F(ThumbnailMasterTest, ASingleEditInThatFailsNamesTheFileAndTheEditor)
{
    QTemporaryDir folder;
    struct Case
    {
        const char* editor;
        int openMode;
    };
    // Both batch settings must lead to the same single message, as one item makes one request in
    // either mode.
    for (const Case c : {Case{"Painter", 0}, Case{"Painter", 1}, Case{"Canvora", 0}}) {
        // On disk, so not missing, but no program that can be started.
        const QString editor = folder.filePath(QLatin1String(c.editor));
        // The file is created empty and without an execute permission: it passes the check for a
        // missing editor, so the failure comes from starting it.
        QFile(editor).open(QIODevice::WriteOnly);
        ExternalEditorModel editors;
        editors.addEditor(ExternalEditorDefinition());
        editors.setName(0, QStringLiteral("Fake"));
        editors.setPath(0, editor);
        editors.setData(editors.index(0, ExternalEditorModel::OpenMode), c.openMode);
        master.setExternalEditorModel(&editors);
        QStringList told;
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            told << box.text();
            box.done(QMessageBox::Ok);
        });
        // The first entry of the submenu is the editor in row 0 of the model. It is triggered on
        // row 1, which is not selected, so the message has to name the clicked file and not the
        // selected one.
        master.setMenuInspector([&](QMenu* menu) {
            for (QAction* entry : menu->actions())
                if (entry->menu() && entry->text() == QStringLiteral("Edit in..."))
                    entry->menu()->actions().value(0)->trigger();
        });
        master.showContextMenu(nullptr, QPoint(), model.index(1, 0), nullptr, nullptr, nullptr, QString());
        master.setMenuInspector(nullptr);
        LvMessageBox::setAnswerer(nullptr);
        // Comparing the whole list also proves that exactly one box came up.
        EXPECT_EQ(told, QStringList{QStringLiteral("Unable to open '/p/IMG_2.JPG' with '%1'").arg(editor)})
            << c.editor << " " << c.openMode;
        master.setExternalEditorModel(nullptr);
    }
}

// The window's "Edit in External Editor" over a current video opens the
// selected originals in the video editor, and nothing at all while a
// virtual copy is among them.
TEST_F(ThumbnailMasterTest, ACurrentVideosEditorOpensNothingWhileAVirtualCopyIsSelected)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("calls.txt"));
    const QString editor = fakeEditor(folder, log);
    ASSERT_FALSE(editor.isEmpty());
    // The item is built by hand because its file type has to be the video one. That type, not the
    // file's extension, is what the loop below looks for.
    auto video = std::make_shared<ImageMediaItem>(QUuid::createUuid(), VideoPlayer::kVideoFileType, 1, QSize(40, 30));
    video->setMediaFile(MediaFile(FilePathString(QStringLiteral("/p/"), QStringLiteral("CLIP.mp4"))));
    video->setFilled(true);
    model.appendMediaItem(video);
    model.createVirtualCopy(model.index(1, 0), false);
    deliverQueuedEvents();
    QModelIndex clip;
    QModelIndex copy;
    // Rows are looked up after both items have been added, since the place where the copy lands
    // could shift the others.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(MediaItemsModel::FileTypeRole).toInt() == VideoPlayer::kVideoFileType)
            clip = index;
        else if (index.data(MediaItemsModel::IsVirtualCopyRole).toBool())
            copy = index;
    }
    ASSERT_TRUE(clip.isValid() && copy.isValid());
    VideoPlayer player(&model, model.selectionModel());
    player.setEditorPath(editor);
    // With batch opening on, the video and the photograph selected later arrive in one run, so a
    // single log line shows both.
    player.setEditorBatchOpen(true);
    // This model is left empty on purpose: a launch that went to the photograph editors would have
    // no editor to start, so a logged run must come from the video player's path.
    ExternalEditorModel editors;
    master.setExternalEditorModel(&editors);
    master.setVideoPlayer(&player);

    // The clip becomes current, which is what sends the command to the video editor. Selecting
    // further items with Select leaves the current one alone.
    selection()->setCurrentIndex(clip, QItemSelectionModel::ClearAndSelect);
    selection()->select(copy, QItemSelectionModel::Select);
    master.editSelectedOriginals();
    EXPECT_TRUE(editorCalls(log, 0).isEmpty());
    selection()->select(copy, QItemSelectionModel::Deselect);
    // The copy has gone, and a photograph takes its place. It is opened in the video editor too,
    // because the current item decides for the whole selection.
    selection()->select(model.index(1, 0), QItemSelectionModel::Select);
    master.editSelectedOriginals();
    const QStringList batch = editorCalls(log, 1);
    ASSERT_EQ(batch.size(), 1);
    const QStringList opened = batch.first().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Compared as sets, since the order of the files is not part of the rule.
    EXPECT_EQ(QSet<QString>(opened.begin(), opened.end()),
              QSet<QString>({QStringLiteral("/p/CLIP.mp4"), QStringLiteral("/p/IMG_2.JPG")}));
    // The player and the editor model are locals; the master drops both while they still exist.
    master.setVideoPlayer(nullptr);
    master.setExternalEditorModel(nullptr);
}

// "Quick Export" lists the profiles in the user's order, an ampersand shown
// as itself and an incomplete profile disabled, then "Customize Export...",
// which opens the preferences at "Export".
TEST_F(ThumbnailMasterTest, QuickExportListsTheProfilesInTheUsersOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExportProfileManagers managers;
    managers.load(dir.path());
    // The profiles are created in the reverse of the order that the menu shows: a new one comes
    // before the earlier ones, so "Web", made last, is listed first.
    for (const char* name : {"Broken", "Black & White", "Web"})
        managers.profiles.createPreset(true)->setPresetName(QLatin1String(name));
    Preset* broken = nullptr;
    for (Preset* preset : managers.profiles.presets())
        if (preset->presetName() == QLatin1String("Broken"))
            broken = preset;
    ASSERT_TRUE(broken);
    auto* gone = managers.destinations.createPreset(true);
    // The profile points at a destination that is deleted in the next step. Its stored identifier
    // then leads nowhere, which is what makes the profile incomplete.
    qobject_cast<ExportPreset*>(broken)->setPresetUuid(ExportPresetType::Destination, gone->uuid());
    managers.destinations.deletePreset(gone);
    // No exporter is given: listing the profiles must work from the profile manager alone.
    master.setExporter(nullptr, &managers.profiles);
    QString pane;
    master.setPreferencesOpener([&](const QString& name) { pane = name; });

    // Runs once for a single item and once with two selected, because the menu for several items
    // has to offer the same submenu.
    for (const bool several : {false, true}) {
        if (several)
            selection()->select(model.index(1, 0), QItemSelectionModel::Select);
        QStringList entries;
        QList<bool> enabled;
        master.setMenuInspector([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == QStringLiteral("Quick Export")) {
                    emit a->menu()->aboutToShow();
                    entries = ThumbnailControlMaster::actionTexts(a->menu());
                    for (QAction* entry : a->menu()->actions())
                        enabled << entry->isEnabled();
                    // Only the second round triggers "Customize Export...", which is the last
                    // entry. The pane name checked at the end comes from that one call.
                    if (several)
                        a->menu()->actions().last()->trigger();
                }
        });
        master.showContextMenu(nullptr, QPoint(10, 10), model.index(0, 0), nullptr, nullptr, nullptr, QString());
        EXPECT_EQ(lines(entries), lines({QStringLiteral("Web"), QStringLiteral("Black && White"), QStringLiteral("Broken"),
                                         QStringLiteral("-"), QStringLiteral("Customize Export...")}))
            << several;
        // The flags match the five entries above one by one. The third is "Broken", and the fourth
        // is the separator, which counts as enabled.
        EXPECT_EQ(enabled, (QList<bool>{true, true, false, true, true})) << several;
    }
    EXPECT_EQ(pane, QStringLiteral("Export"));
    master.setMenuInspector(nullptr);
}

// A quick export from the menu runs what the window does before an export
// (stopping its folder monitor), once the run goes ahead.
TEST_F(ThumbnailMasterTest, AQuickExportFromTheMenuRunsTheWindowsStepBeforeExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The picture is written for real because this test starts an actual export, which reads its
    // source.
    holdFiles(dir, {QStringLiteral("IMG_0012.JPG")}, {QStringLiteral("IMG_0012.JPG")});
    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ExportProfileManagers managers;
    managers.load(dir.path());
    managers.profiles.createPreset(true)->setPresetName(QStringLiteral("Web"));
    Exporter exporter;
    master.setExporter(&exporter, &managers.profiles);
    int before = 0;
    master.setBeforeQuickExport([&before] { ++before; });
    master.setMenuInspector([](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("Quick Export")) {
                emit a->menu()->aboutToShow();
                // The only profile is the first entry; triggering it starts the export from inside
                // the inspector, while the menu is still being shown.
                a->menu()->actions().first()->trigger();
            }
    });
    master.showContextMenu(nullptr, QPoint(10, 10), model.index(0, 0), nullptr, nullptr, nullptr, QString());
    master.setMenuInspector(nullptr);
    EXPECT_EQ(before, 1);
    // The export is running at this point and uses the exporter, the managers and the folder, all
    // locals of this test. It is told to stop and waited for before they are destroyed.
    exporter.requestAbort();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exporter.isExporting(); }, 30000));
}

// A quick export from the menu whose profile lost a part preset since the
// menu was shown exports nothing: the window's step before it is undone.
TEST_F(ThumbnailMasterTest, AQuickExportThatDoesNotRunUndoesTheWindowsStepBeforeIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    holdFiles(dir, {QStringLiteral("IMG_0012.JPG")}, {QStringLiteral("IMG_0012.JPG")});
    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ExportProfileManagers managers;
    managers.load(dir.path());
    auto* profile = qobject_cast<ExportPreset*>(managers.profiles.createPreset(true));
    ASSERT_TRUE(profile);
    profile->setPresetName(QStringLiteral("Web"));
    auto* part = managers.destinations.createPreset(true);
    // The profile is complete while the menu is built, so its entry is enabled and can be
    // triggered.
    profile->setPresetUuid(ExportPresetType::Destination, part->uuid());
    Exporter exporter;
    master.setExporter(&exporter, &managers.profiles);
    QStringList steps;
    // The first function runs before an export, and the second when that export does not go ahead.
    // Both write to one list, so their order is checked along with their number.
    master.setBeforeQuickExport([&steps] { steps << "before"; }, [&steps] { steps << "not run"; });
    QStringList warnings;
    LvMessageBox::setAnswerer([&warnings](LvMessageBox& box) {
        warnings << box.windowTitle();
        box.done(QMessageBox::Ok);
    });
    master.setMenuInspector([&managers, part](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("Quick Export")) {
                emit a->menu()->aboutToShow();
                // The part is deleted between the opening of the submenu and the click. The
                // enabled state of the entry is then out of date, and the profile has to be
                // checked again when it is triggered.
                managers.destinations.deletePreset(part);
                a->menu()->actions().first()->trigger();
            }
    });
    master.showContextMenu(nullptr, QPoint(10, 10), model.index(0, 0), nullptr, nullptr, nullptr, QString());
    master.setMenuInspector(nullptr);
    LvMessageBox::setAnswerer({});
    // Each step ran once and in this order. Without the second, whatever the window stopped before
    // the export would stay stopped.
    EXPECT_EQ(steps, (QStringList{"before", "not run"}));
    EXPECT_EQ(warnings, QStringList{"Incomplete Export Profile"});
    EXPECT_FALSE(exporter.isExporting());
}

// The rename dialog opens above the pointer on the screen with the base
// name selected; a name typed in place is committed when the current item
// moves away from it.
TEST_F(ThumbnailMasterTest, RenameSelectsTheBaseNameAndMovingOnCommitsTheTypedName)
{
    QTemporaryDir folder;
    // Only the first item has a file. The second is there for the selection to move to.
    holdFiles(folder, {QStringLiteral("IMG_0012.CR2"), QStringLiteral("IMG_0013.CR2")}, {QStringLiteral("IMG_0012.CR2")});
    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);

    QString selectedText;
    bool onScreen = false;
    LvInputDialog::setAnswerer([&](LvInputDialog& dialog) {
        // The dialog's first events are handled here, before its selected text and its position
        // are read.
        QCoreApplication::processEvents();
        if (auto* line = dialog.findChild<QLineEdit*>())
            selectedText = line->selectedText();
        const QScreen* screen = QGuiApplication::screenAt(dialog.geometry().center());
        // The dialog's size hint is used with its actual position, so the whole dialog has to fit
        // within the part of the screen left free for windows.
        onScreen = screen && screen->availableGeometry().contains(QRect(dialog.pos(), dialog.sizeHint()));
        dialog.reject();
    });
    // The pointer is put almost in the screen's corner, where a dialog placed above it would lie
    // outside the screen and has to be moved.
    QCursor::setPos(QPoint(2, 2));
    // No frame is reserved for the current item yet, so the rename has no line to edit in place
    // and opens the dialog.
    master.renameCurrent();
    LvInputDialog::setAnswerer(nullptr);
    EXPECT_EQ(selectedText, QStringLiteral("IMG_0012"));
    EXPECT_TRUE(onScreen) << "moved below the pointer's top edge to stay on the screen";
    EXPECT_TRUE(renamed.isEmpty());

    // In place, on a frame that shows its metadata line.
    QGraphicsScene scene;
    bool wasNew = false;
    ThumbnailControlFrame* frame = master.reserveControlFrame(model.index(0, 0), wasNew);
    scene.addItem(frame);
    frame->setFixedSize(QSizeF(200, 300));
    ASSERT_TRUE(frame->isMetadataVisible());
    // The same call as before, but now the current item has a frame with a visible metadata line,
    // so the line itself becomes the editor.
    master.renameCurrent();
    auto* line = frame->metadataWidget();
    ASSERT_TRUE(line->isEditingMode());
    // Only the base name is selected, so typing replaces it and leaves the extension standing.
    EXPECT_EQ(line->textItem()->textCursor().selectedText(), QStringLiteral("IMG_0012"));
    line->textItem()->setPlainText(QStringLiteral("Beach.CR2"));
    // Moving to row 1 ends the editing. The typed name belongs to row 0 and must still be
    // recorded, although that item is no longer current.
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(line->isEditingMode());
    EXPECT_EQ(renamed, QStringList{QStringLiteral("Beach.CR2")});
    master.releaseControlFrame(frame);
    // The master keeps the released frame in its pool, so it is taken out of the scene before the
    // scene is destroyed and deletes its items.
    scene.removeItem(frame);
}

// A frame's Convert to DNG: nothing while files are moved; the selection's
// command for a selected thumbnail, the one item otherwise.
TEST_F(ThumbnailMasterTest, AFramesConvertToDngWaitsForFileOperationsAndFollowsTheSelection)
{
    bool wasNew = false;
    // One frame stands on the selected row 0 and the other on row 2, which is not selected. The
    // two ways a conversion can go are told apart by them.
    ThumbnailControlFrame* selectedFrame = master.reserveControlFrame(model.index(0, 0), wasNew);
    ThumbnailControlFrame* otherFrame = master.reserveControlFrame(model.index(2, 0), wasNew);
    QSignalSpy single(&master, &ThumbnailControlMaster::convertToDNG);
    // The command's key is the first selection model's of the process; a
    // later model has no command and converts the one item instead.
    QAction* command = selection()->convertToDNGAction();
    QAction stand(nullptr);
    // A spy needs an object to watch. Without the command it watches an action that nothing
    // triggers, so its count stays 0 and the sums below hold in both cases.
    QSignalSpy whole(command ? command : &stand, &QAction::triggered);
    master.setFileOperationInProgress(true);
    emit selectedFrame->convertToDng();
    emit otherFrame->convertToDng();
    // The sum covers both ways at once: while files are being moved, neither the selection's
    // command nor the single item's signal may come.
    EXPECT_EQ(single.count() + whole.count(), 0);
    master.setFileOperationInProgress(false);
    emit selectedFrame->convertToDng();
    EXPECT_EQ(whole.count(), command ? 1 : 0);
    EXPECT_EQ(single.count(), command ? 0 : 1);
    single.clear();
    emit otherFrame->convertToDng();
    ASSERT_EQ(single.count(), 1);
    // The signal carries the index of the frame's own item, row 2, and not that of the current
    // one.
    EXPECT_EQ(single.first().first().toModelIndex().row(), 2);
    master.releaseControlFrame(selectedFrame);
    master.releaseControlFrame(otherFrame);
}

// A thumbnail's turn buttons and the menu's Transform entries turn that
// item alone, or every selected item when it is selected (Exif
// orientations: 1 upright, 8 turned left, 6 turned right, 3 upside down,
// 2 mirrored, 4 flipped top to bottom).
TEST_F(ThumbnailMasterTest, TurnsFromAThumbnailOrItsMenuReachItOrTheSelectionItIsIn)
{
    // The three items start upright, so the numbers expected below come from this test's turns
    // alone.
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 0), 1, MediaItemsModel::OrientationRole);
    // Rows 0 and 1 are selected and row 2 is not. A turn on row 0 must reach both, and a turn on
    // row 2 only that one.
    selection()->select(model.index(1, 0), QItemSelectionModel::Select);
    ThumbnailGroupView view;
    view.createGroup(true);
    master.serveView(&view);
    view.setModel(&model);
    view.setNumColumns(3);
    view.resize(720, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.ready();
    const auto orientations = [&] {
        QList<int> all;
        for (int row = 0; row < 3; ++row)
            all << model.index(row, 0).data(MediaItemsModel::OrientationRole).toInt();
        return all;
    };
    // Clicks a button of a cell's control frame with the mouse. An assertion that fails in here
    // leaves only this function, and the test goes on to the comparison after the call.
    const auto click = [&](int row, ThumbnailControlFrame::Button which) {
        ThumbnailGraphicsWidget* cell = view.cellAt(row);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->controlFrame(), nullptr);
        QGraphicsWidget* button = cell->controlFrame()->button(which);
        // The buttons show only while the pointer is over the cell, so it is moved there first and
        // the button is waited for before it is clicked.
        QTest::mouseMove(view.viewport(), view.mapFromScene(cell->sceneBoundingRect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 2000)) << "row " << row;
        const QPoint centre = view.mapFromScene(button->sceneBoundingRect().center());
        QTest::mouseMove(view.viewport(), centre);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        deliverQueuedEvents();
    };
    const auto fromMenu = [&](int row, const QString& entry) {
        master.setMenuInspector([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == QStringLiteral("Transform"))
                    for (QAction* turn : a->menu()->actions())
                        if (turn->text() == entry)
                            turn->trigger();
        });
        master.showContextMenu(nullptr, QPoint(), model.index(row, 0), nullptr, nullptr, nullptr, QString());
        master.setMenuInspector(nullptr);
        deliverQueuedEvents();
    };

    click(2, ThumbnailControlFrame::RotateLeft);
    EXPECT_EQ(orientations(), (QList<int>{1, 1, 8})) << "the unselected item alone";
    click(0, ThumbnailControlFrame::RotateRight);
    EXPECT_EQ(orientations(), (QList<int>{6, 6, 8})) << "the selection it is in";
    // Row 2 goes from 8, turned left once, to 3, upside down. The selected rows keep their 6.
    click(2, ThumbnailControlFrame::RotateLeft);
    EXPECT_EQ(orientations(), (QList<int>{6, 6, 3}));
    fromMenu(2, QStringLiteral("Rotate Right"));
    EXPECT_EQ(orientations(), (QList<int>{6, 6, 8})) << "the menu of an unselected item";
    // Three left turns take row 2 from 8 over 3 and 6 back to 1, so the flip after them starts
    // from an upright picture and gives 2.
    fromMenu(2, QStringLiteral("Rotate Left"));
    fromMenu(2, QStringLiteral("Rotate Left"));
    fromMenu(2, QStringLiteral("Rotate Left"));
    fromMenu(2, QStringLiteral("Flip Horizontal"));
    EXPECT_EQ(orientations(), (QList<int>{6, 6, 2}));
    // The second horizontal flip undoes the first and brings row 2 from 2 back to 1; the vertical
    // flip then gives 4.
    fromMenu(2, QStringLiteral("Flip Horizontal"));
    fromMenu(2, QStringLiteral("Flip Vertical"));
    EXPECT_EQ(orientations(), (QList<int>{6, 6, 4}));
    view.setModel(nullptr);
}

// "Edit Copy in" names each copy by the editor's file-naming template, in
// its extension case, still never meeting a file or another copy; a
// template that does not parse leaves the source's base name.
TEST_F(ThumbnailMasterTest, CopiesForAnEditorFollowItsFileNamingTemplate)
{
    QTemporaryDir folder;
    // The file has the very name that the template will make for IMG_2, including the capital
    // extension, so the third copy has to step aside.
    QFile(folder.filePath(QStringLiteral("Edit-IMG_2.TIF"))).open(QIODevice::WriteOnly);
    FileNamingSettings naming;
    naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Edit-")));
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    naming.setUpperCaseExtensions(true);
    const QByteArray json = QJsonDocument(naming.toJson()).toJson();
    const QStringList sources{folder.filePath(QStringLiteral("IMG_1.CR2")), folder.filePath(QStringLiteral("IMG_1.JPG")),
                              folder.filePath(QStringLiteral("IMG_2.CR2"))};
    QList<MediaItemPtr> items;
    for (const QString& source : sources)
        items << browserItem(source);
    // The first source becomes "Edit-IMG_1.TIF". The second has the same base name and gets " (1)"
    // because of the batch, and the third gets it because of the file on disk.
    EXPECT_EQ(ThumbnailControlMaster::namedCopyPaths(items, sources, QStringLiteral("tif"), json),
              QStringList({folder.filePath(QStringLiteral("Edit-IMG_1.TIF")),
                           folder.filePath(QStringLiteral("Edit-IMG_1 (1).TIF")),
                           folder.filePath(QStringLiteral("Edit-IMG_2 (1).TIF"))}));
    EXPECT_EQ(ThumbnailControlMaster::namedCopyPaths(items, sources, QStringLiteral("tif"), "{not json"),
              ThumbnailControlMaster::uniqueCopyNames(sources, QStringLiteral("tif")));

    // A numbered template draws on the export's sequences, one number a
    // copy; without them every copy is number 0, told apart by " (n)".
    FileNamingSettings numbered;
    numbered.appendComponent(FileNamingSettings::originalNameComponent());
    numbered.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("-")));
    numbered.appendComponent(FileNamingSettings::sequenceComponent(3, QStringLiteral("edits")));
    const QByteArray numberedJson = QJsonDocument(numbered.toJson()).toJson();
    SequenceGenerator sequences(QStringLiteral("editor-copies"));
    // The first number drawn is 7. Written with three digits, it gives 007 for the first copy and
    // 008 for the second.
    sequences.setStartingNumber(QStringLiteral("edits"), 7);
    const QStringList two{sources.at(0), sources.at(1)};
    EXPECT_EQ(ThumbnailControlMaster::namedCopyPaths(items.mid(0, 2), two, QStringLiteral("tif"), numberedJson, &sequences),
              QStringList({folder.filePath(QStringLiteral("IMG_1-007.tif")),
                           folder.filePath(QStringLiteral("IMG_1-008.tif"))}));
    // Two numbers were taken, so the sequence now stands at 9.
    EXPECT_EQ(sequences.startingNumber(QStringLiteral("edits")), 9);
    // Takes back the numbers drawn above, which had not been made permanent.
    sequences.revert();
    EXPECT_EQ(ThumbnailControlMaster::namedCopyPaths(items.mid(0, 2), two, QStringLiteral("tif"), numberedJson),
              QStringList({folder.filePath(QStringLiteral("IMG_1-000.tif")),
                           folder.filePath(QStringLiteral("IMG_1-000 (1).tif"))}));
}

// The window's "Edit in External Editor" without a favourite editor says
// where to choose one and starts nothing.
TEST_F(ThumbnailMasterTest, WithoutAFavoriteEditorTheWindowsCommandSaysWhereToChooseOne)
{
    ExternalEditorModel editors;
    ExternalEditorDefinition definition;
    editors.addEditor(definition);
    editors.setName(0, QStringLiteral("Fake"));
    master.setExternalEditorModel(&editors);
    QStringList asked;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.windowTitle();
        box.done(QMessageBox::Ok);
    });
    // Row -1 stands for no favourite. The editor is in the list, but it is not taken in the
    // favourite's place.
    editors.setFavorite(-1);
    EXPECT_EQ(master.favoriteEditorRow(), -1);
    master.editSelectedOriginals();
    master.editSelectedCopies();
    LvMessageBox::setAnswerer(nullptr);
    EXPECT_EQ(asked, QStringList({QStringLiteral("No Favorite Editor"), QStringLiteral("No Favorite Editor"),
                                  QStringLiteral("No Favorite Editor")}));
    editors.setFavorite(0);
    EXPECT_EQ(master.favoriteEditorRow(), 0);
}

// "Edit Copy in" over a real exporter: each copy is named by the editor's
// numbered template from the export's own sequences and written next to
// its original in the editor's file type; the numbers taken are kept, and
// the written copies, and nothing else, go to the editor in one run.
TEST_F(ThumbnailMasterTest, EditCopiesAreNumberedOnInTheExportsSequencesAndOpenedInTheEditor)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("calls.txt"));
    const QString editor = fakeEditor(folder, log);
    ASSERT_FALSE(editor.isEmpty());
    holdFiles(folder, {QStringLiteral("IMG_1.CR2"), QStringLiteral("IMG_2.JPG")},
              {QStringLiteral("IMG_1.CR2"), QStringLiteral("IMG_2.JPG")});
    selection()->select(QItemSelection(model.index(0, 0), model.index(1, 0)), QItemSelectionModel::ClearAndSelect);

    SequenceGenerator sequences(QStringLiteral("editor-copies"));
    sequences.setStartingNumber(QStringLiteral("edits"), 7);
    // The naming manager is given the sequences and is itself given to the profile manager.
    // Through this chain the master, which receives only the exporter and the profiles, reaches
    // the numbers it has to continue.
    FileNamingPresetManager namings(&sequences);
    ExportPresetManager profiles;
    profiles.setPartManager(ExportPresetType::FileNaming, &namings);
    // Declared before the exporter that uses it, so it is destroyed after it.
    RecordingRenderServer server;
    Exporter exporter;
    exporter.setRenderServer(&server);
    exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
    master.setExporter(&exporter, &profiles);

    FileNamingSettings numbered;
    numbered.appendComponent(FileNamingSettings::originalNameComponent());
    numbered.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("-")));
    numbered.appendComponent(FileNamingSettings::sequenceComponent(3, QStringLiteral("edits")));
    ExternalEditorModel editors;
    editors.addEditor(ExternalEditorDefinition());
    editors.setName(0, QStringLiteral("Fake"));
    editors.setPath(0, editor);
    editors.setFormatId(0, 4);
    editors.setFileNamingSettingsJson(0, QJsonDocument(numbered.toJson()).toJson());
    // Batch mode, so that both copies are expected in one run.
    editors.setData(editors.index(0, ExternalEditorModel::OpenMode), 1);
    master.setExternalEditorModel(&editors);

    master.editSelectedCopies(0);
    // One render request a copy. The pictures have not been delivered yet, so nothing can have
    // been opened so far.
    ASSERT_EQ(server.submitted.size(), 2);
    QStringList written{server.writePath(0), server.writePath(1)};
    // The requests may be made in either order. Which copy gets which number is fixed all the
    // same, as the expected names pair IMG_1 with 007 and IMG_2 with 008.
    written.sort();
    const QStringList expected{folder.filePath(QStringLiteral("IMG_1-007.tif")),
                               folder.filePath(QStringLiteral("IMG_2-008.tif"))};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(sequences.startingNumber(QStringLiteral("edits")), 9);
    // Reverting goes back to the last numbers that were kept. It still reads 9 afterwards, so the
    // two numbers had been stored and will not be given out again.
    sequences.revert();
    EXPECT_EQ(sequences.startingNumber(QStringLiteral("edits")), 9) << "kept, not only drawn";

    // Only now do the pictures arrive. The copies are written from them, and the editor is started
    // once they are there.
    for (int i = 0; i < 2; ++i)
        server.deliver(i, RecordingRenderServer::greyImage(40, 30));
    const QStringList runs = editorCalls(log, 1);
    ASSERT_EQ(runs.size(), 1) << lines(runs);
    // The line must consist of the two copies and nothing more, in either order; the last "|"
    // closes the second argument. An original passed along would make it longer and fail.
    EXPECT_TRUE(runs.first() == expected.join(QLatin1Char('|')) + QLatin1Char('|')
                || runs.first() == expected.at(1) + QLatin1Char('|') + expected.at(0) + QLatin1Char('|'))
        << runs.first().toStdString();
    for (const QString& path : expected)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
