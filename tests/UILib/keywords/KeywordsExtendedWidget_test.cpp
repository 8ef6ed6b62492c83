/*
 * Drives KeywordsExtendedWidget and KeywordsPopover through their buttons, menus, chips and text
 * lines, and reads the outcome from a KeywordManager, signal spies and stored settings. Input goes
 * in at the widget; what should change the library is checked on the manager, and what is meant
 * for the host is checked on a spy. Popups and dialogs open inside the call that triggers them, so
 * their answers have to be installed before that call. Folding and the import and export folders
 * are kept under the host name given to the constructor, so that name also decides which
 * remembered state a widget starts with.
 */
#include "KeywordChangeQueue.h"
#include "KeywordSetView.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "KeywordsExtendedWidget.h"
#include "KeywordsPopover.h"
#include "MenuByKeys.h"
#include "PicklistWidget.h"
#include "SampleKeywordLibrary.h"
#include "SharedSettings.h"
#include "UiTestApplication.h"
#include "UiGrab.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Walks one library through its life with a single host: folded, opened, switched between views,
// used to add and to filter, put in popover form, and emptied. The steps build on each other, so a
// keyword made early, such as "Sea", is still there for the later checks.
TEST(KeywordsExtendedWidget, FollowsTheLibraryRelaysClicksAndCreatesTypedKeywords)
{
    // The pool is reset before the manager is made and again after it is destroyed, so paths
    // pooled elsewhere do not reach this test, nor its own the next one.
    VirtualPathsPoolPrivate::reset();
    QTemporaryDir store;
    auto manager = std::make_unique<KeywordManager>(store.path(), nullptr);
    QCoreApplication::processEvents();
    manager->createKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Travel", "Italy" }) });
    QCoreApplication::processEvents();
    // A folding remembered from an earlier run would open the library at once and fail the check
    // below that it starts folded.
    SharedSettings().remove(QStringLiteral("KeywordsExtendedWidget-MetadataPanel"));
    {
        KeywordsExtendedWidget library(QStringLiteral("MetadataPanel"));
        EXPECT_EQ(library.objectName(), QStringLiteral("KeywordsExtendedWidget-MetadataPanel"));
        library.initialize(manager.get());
        library.resize(300, 500);
        library.show();
        library.activateWindow();
        // Exposure alone would not do here: the hasFocus() check on the add line further down can
        // hold only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&library));
        // The library starts folded; its button opens it on the Recent view.
        auto* container = library.findChild<QWidget*>(QStringLiteral("libraryContainer"));
        auto* libraryButton = library.findChild<QPushButton*>(QStringLiteral("libraryButton"));
        ASSERT_TRUE(container && libraryButton);
        EXPECT_EQ(libraryButton->text(), QStringLiteral("Keyword Library"));
        EXPECT_FALSE(container->isVisible());
        QTest::mouseClick(libraryButton, Qt::LeftButton);
        EXPECT_TRUE(container->isVisible());
        auto* filter = library.findChild<QLineEdit*>(QStringLiteral("filter"));
        EXPECT_FALSE(filter->isVisible());
        QTest::mouseClick(library.findChild<QToolButton*>(QStringLiteral("allButton")), Qt::LeftButton);
        EXPECT_EQ(library.view(), KeywordsExtendedWidget::AllView);
        EXPECT_TRUE(filter->isVisible());
        EXPECT_FALSE(library.findChild<QWidget*>(QStringLiteral("setsMenuButton"))->isVisible());

        // This keyword was made before the widget was initialized, so it has to come from reading
        // the library, not from a change notice.
        EXPECT_TRUE(library.allKeywords()->keywords().contains(kw({ "Places", "Europe", "Rome" })));
        // A new keyword of the library reaches the All view through the queue.
        manager->createKeywords({ kw({ "Sea" }) });
        // The new keyword arrives some time after createKeywords() returns, so the check is
        // repeated while events run instead of being made once.
        QTRY_VERIFY(library.allKeywords()->keywords().contains(kw({ "Sea" })));
        // Making "Sea" current is what checks its chip, and a checked chip asks to be removed. The
        // click below therefore counts in the removed spy; without this line it would be a request
        // to add.
        library.setCurrentKeywords({ kw({ "Sea" }) });
        QSignalSpy added(&library, &KeywordsExtendedWidget::addKeywordsRequested);
        QSignalSpy removed(&library, &KeywordsExtendedWidget::removeKeywordsRequested);
        KeywordWidget* sea = library.allKeywords()->chipFor(kw({ "Sea" }));
        ASSERT_NE(sea, nullptr);
        EXPECT_TRUE(sea->isChecked());
        QTest::mouseClick(sea, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(removed.count(), 1);

        // "Add" turns the line into one that creates keywords in the library;
        // they are not applied to the images.
        auto* picklist = library.findChild<PicklistWidget*>(QStringLiteral("filterAddPicklist"));
        // Two Downs and Return pick the second entry, "Add", the same one that is read as
        // actions().at(1) further down. One Down would pick "Filter".
        typeIntoMenu(picklist, { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return });
        auto* add = library.findChild<QLineEdit*>(QStringLiteral("addLineEdit"));
        EXPECT_TRUE(add->isVisible());
        EXPECT_FALSE(filter->isVisible());
        EXPECT_TRUE(add->hasFocus());
        // The comma separates keywords and " > " separates levels, so this text stands for two
        // paths: Sky with Blue below it, and Sea, which the library already holds.
        QTest::keyClicks(add, QStringLiteral("Sky > Blue, Sea"));
        QTest::keyClick(add, Qt::Key_Return);
        EXPECT_TRUE(manager->containsKeyword(kw({ "Sky", "Blue" })));
        // The spy has been listening since before the line was used, so zero shows that creating
        // keywords here sends the host no request to apply them.
        EXPECT_EQ(added.count(), 0);
        EXPECT_TRUE(add->text().isEmpty());
        // Escape empties the line; nothing is made of what it held.
        add->setFocus();
        QTest::keyClicks(add, QStringLiteral("Moon"));
        QTest::keyClick(add, Qt::Key_Escape);
        EXPECT_TRUE(add->text().isEmpty());
        EXPECT_FALSE(manager->containsKeyword(kw({ "Moon" })));

        // "Filter" narrows the All view as typing pauses.
        typeIntoMenu(picklist, { Qt::Key_Down, Qt::Key_Return });
        EXPECT_TRUE(filter->isVisible());
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("rom"));
        // The whole list is compared, so Italy, Blue and Sea, which are in the library too, must
        // have left the display. "rom" finds "Rome" despite the capital letter. The retry covers
        // the pause between typing and filtering.
        QTRY_COMPARE(library.allKeywords()->displayedKeywords(), (QList<VirtualPath>{ kw({ "Places", "Europe", "Rome" }) }));
        // The Recent view has no filter line, and empties it.
        QTest::mouseClick(library.findChild<QToolButton*>(QStringLiteral("recentButton")), Qt::LeftButton);
        EXPECT_FALSE(filter->isVisible());
        EXPECT_TRUE(filter->text().isEmpty());
        QTest::mouseClick(library.findChild<QToolButton*>(QStringLiteral("setsButton")), Qt::LeftButton);
        EXPECT_TRUE(library.findChild<QWidget*>(QStringLiteral("setsMenuButton"))->isVisible());
        UiGrab::of(library, QStringLiteral("keyword-library-sets"));

        // The popover form offers no "Add".
        library.setPopoverMode(true);
        EXPECT_FALSE(picklist->menu()->actions().at(1)->isEnabled());
        library.setPopoverMode(false);
        EXPECT_TRUE(picklist->menu()->actions().at(1)->isEnabled());
        library.deinitialize();
        // The manager still holds its keywords at this point, so the empty view is the work of
        // deinitialize() and not of a library that has gone.
        EXPECT_TRUE(library.allKeywords()->keywords().isEmpty());
    }
    // The library's folding is kept per host.
    KeywordsExtendedWidget again(QStringLiteral("MetadataPanel"));
    // A checked button means an open library. The first widget with this host name was left open,
    // so a new one starts open, while the other host name below starts folded.
    EXPECT_TRUE(again.findChild<QPushButton*>(QStringLiteral("libraryButton"))->isChecked());
    KeywordsExtendedWidget other(QStringLiteral("KeywordsPopover"));
    EXPECT_FALSE(other.findChild<QPushButton*>(QStringLiteral("libraryButton"))->isChecked());
    // The widget that was given the manager ended with the block above. The two still alive were
    // never initialized with it.
    manager.reset();
    VirtualPathsPoolPrivate::reset();
}

// The popover that picks keywords for a host: typed ones, a set applied
// from its menu ("Default" is none to apply), all current ones removed, and
// the library's chips, each a request to the host and nothing more.
TEST(KeywordsPopover, EveryPickIsARequestToTheHost)
{
    // As in the test above, the pool is reset around the manager's whole lifetime, and the popover
    // is confined to an inner block so that it goes before the manager.
    VirtualPathsPoolPrivate::reset();
    QTemporaryDir store;
    auto manager = std::make_unique<KeywordManager>(store.path(), nullptr);
    QCoreApplication::processEvents();
    manager->createKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Travel", "Italy" }) });
    // The set "Colors" holds the single keyword Blue, which is exactly what applying the set has
    // to send later on.
    ASSERT_TRUE(manager->importKeywordSetText(QStringLiteral("Colors"), { QStringLiteral("Blue") }));
    // Gives work queued by the manager several passes to run before the popover is built on it.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    {
        KeywordsPopover popover(QStringLiteral("Apply Keywords"), manager.get());
        // These are the host's current keywords, and they are what "Remove All Keywords" has to
        // name at the end.
        popover.setKeywords({ kw({ "Travel", "Italy" }) });
        // Its library only picks: the popover form.
        ASSERT_TRUE(popover.findChild<KeywordsExtendedWidget*>());
        EXPECT_TRUE(popover.findChild<KeywordsExtendedWidget*>()->isPopoverMode());
        QSignalSpy added(&popover, &KeywordsPopover::addKeywordsRequested);
        QSignalSpy removed(&popover, &KeywordsPopover::removeKeywordsRequested);
        popover.show();
        QLineEdit* line = popover.lineEdit();
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Sky > Blue, Sea"));
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_EQ(added.count(), 1);
        // Both typed keywords travel in one signal, as a set, so the order in which they were
        // typed plays no part in the comparison.
        EXPECT_EQ(added.first().first().value<QSet<VirtualPath>>(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }), kw({ "Sea" }) }));
        EXPECT_TRUE(line->text().isEmpty());

        QMenu* menu = popover.menu();
        QMenu* sets = nullptr;
        QAction* removeAll = nullptr;
        // The sets submenu is recognized by being a submenu, the removal by its text. Both
        // pointers start null, so the assertion after the loop stops the test if either is absent.
        for (QAction* action : menu->actions()) {
            if (action->menu())
                sets = action->menu();
            else if (action->text() == QStringLiteral("Remove All Keywords"))
                removeAll = action;
        }
        ASSERT_TRUE(sets && removeAll);
        // Emits the signal by name without opening the menu, so that whatever fills the menu on
        // showing has run before its entries are read.
        QMetaObject::invokeMethod(sets, "aboutToShow");
        QStringList names;
        for (QAction* action : sets->actions())
            names << action->text();
        EXPECT_TRUE(names.contains(QStringLiteral("Colors")));
        EXPECT_FALSE(names.contains(QStringLiteral("Default")));
        // One name was stored per action, in order, so the position of "Colors" in the names is
        // also its position among the actions.
        sets->actions().at(names.indexOf(QStringLiteral("Colors")))->trigger();
        ASSERT_EQ(added.count(), 2);
        EXPECT_EQ(added.last().first().value<QSet<VirtualPath>>(), QSet<VirtualPath>{ kw({ "Blue" }) });

        removeAll->trigger();
        ASSERT_EQ(removed.count(), 1);
        // Still just Italy: the keywords requested before, Blue and Sea among them, did not join
        // the popover's own list. That list changes when the host sets it, not when a request is
        // sent.
        EXPECT_EQ(removed.first().first().value<QSet<VirtualPath>>(), QSet<VirtualPath>{ kw({ "Travel", "Italy" }) });
        // The popover applies nothing itself.
        EXPECT_FALSE(manager->containsKeyword(kw({ "Sea" })));
    }
    manager.reset();
    VirtualPathsPoolPrivate::reset();
}

// A set made from the sets menu, and one imported there, ends up the set
// view's selected and current row, so typed keywords go into it; the
// current images changing does not take that pick away.
TEST(KeywordsExtendedWidget, ANewOrImportedSetIsTheOneSelected)
{
    SampleKeywordLibrary sample;
    ASSERT_TRUE(sample.filled);
    KeywordManager* manager = sample.manager.get();
    QTemporaryDir files;
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("real")));
    // The link stands beside the real folder and leads to it, so the same file can be reached by
    // two paths and the import can be checked for which of them it remembers.
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("real")), files.filePath(QStringLiteral("link"))));
    QFile text(files.filePath(QStringLiteral("real/Trip.2024.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Harbour\n\tBoats\n");
    // Closing writes the buffered text out, so the import later finds a complete file.
    text.close();

    KeywordsExtendedWidget library(QStringLiteral("SetPick"));
    library.initialize(manager);
    library.resize(320, 500);
    library.show();
    library.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&library));
    auto* unfold = library.findChild<QPushButton*>(QStringLiteral("libraryButton"));
    // The folding is remembered per host, so an earlier run may have left this library open;
    // clicking regardless would then fold it.
    if (!unfold->isChecked())
        QTest::mouseClick(unfold, Qt::LeftButton);
    QTest::mouseClick(library.findChild<QToolButton*>(QStringLiteral("setsButton")), Qt::LeftButton);
    auto* menuButton = library.findChild<QToolButton*>(QStringLiteral("setsMenuButton"));
    ASSERT_TRUE(menuButton && menuButton->isVisible());
    KeywordSetView* view = library.setView();
    const auto pick = [menuButton](const QString& entry) {
        // The answer goes in before the click, because the popup opens during the click and
        // nothing after it in this function runs until the popup is closed.
        UiTestApplication::answerNextPopup<QMenu>([entry](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QTest::mouseClick(menuButton, Qt::LeftButton);
    };
    // Selection and current index are separate in Qt: a row can be current without being selected.
    // The checks below therefore look at both.
    const auto selectedSets = [view] {
        QStringList names;
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            names << index.data().toString();
        return names;
    };

    // The answerer stays in force until it is replaced, so the one it displaced is kept and put
    // back right after the pick.
    const auto previous = LvInputDialog::setAnswerer([](LvInputDialog& dialog) {
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Set Name:"));
        dialog.setTextValue(QStringLiteral("Beach"));
        dialog.accept();
    });
    pick(QStringLiteral("New Keyword Set..."));
    LvInputDialog::setAnswerer(previous);
    ASSERT_TRUE(manager->containsKeywordSet(QStringLiteral("Beach")));
    // The manager has the set as soon as the dialog is done, but the view may pick its row later,
    // hence a wait of up to 2000 ms here and a plain assertion on the manager above.
    EXPECT_TRUE(waitFor([view] { return view->currentIndex().data().toString() == QStringLiteral("Beach"); }, 2000));
    EXPECT_EQ(selectedSets(), QStringList{ QStringLiteral("Beach") });
    library.setCurrentKeywords({ kw({ "Travel", "Italy" }) });
    EXPECT_EQ(selectedSets(), QStringList{ QStringLiteral("Beach") });
    // The current images' chips are picked, not checked; their own menu
    // reaches the host.
    QSignalSpy collection(&library, &KeywordsExtendedWidget::createKeywordCollectionRequested);
    KeywordWidget* italy = library.currentKeywords()->chipFor(kw({ "Travel", "Italy" }));
    ASSERT_NE(italy, nullptr);
    QTest::mouseClick(italy, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(italy->isSelected());
    UiTestApplication::answerNextPopup<QMenu>([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Create Keyword Collection"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    // The event carries the chip's local point and the matching global one. sendEvent() returns
    // after the event is handled, menu included, so the spy can be read straight away.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4), italy->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(italy, &rightClick);
    ASSERT_EQ(collection.count(), 1);
    EXPECT_EQ(collection.first().first().value<VirtualPath>(), kw({ "Travel", "Italy" }));
    auto* picklist = library.findChild<PicklistWidget*>(QStringLiteral("filterAddPicklist"));
    typeIntoMenu(picklist, { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return });
    auto* add = library.findChild<QLineEdit*>(QStringLiteral("addLineEdit"));
    QTest::keyClicks(add, QStringLiteral("Sand"));
    QTest::keyClick(add, Qt::Key_Return);
    // Beach is still the selected set after the chip was clicked and its menu used, so Sand goes
    // there; another set such as Travel must not receive it.
    EXPECT_TRUE(manager->keywordsOfSet(QStringLiteral("Beach")).contains(kw({ "Sand" })));
    EXPECT_FALSE(manager->keywordsOfSet(QStringLiteral("Travel")).contains(kw({ "Sand" })));

    // The import, through the link: the set is named up to the first dot,
    // and the folder kept is the real one.
    UiTestApplication::answerNextModal<QFileDialog>([&files](QFileDialog* dialog) {
        dialog->selectFile(files.filePath(QStringLiteral("link/Trip.2024.txt")));
        // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
        // possible, and since the method is virtual, QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QString told;
    LvMessageBox::setAnswerer([&told](LvMessageBox& box) {
        told = box.windowTitle() + QStringLiteral(": ") + box.text();
        box.done(QMessageBox::Ok);
    });
    // One call covers the whole chain of popup, file dialog and result box, so the answers to all
    // three are in place before it and the text can be checked right after it.
    pick(QStringLiteral("Import Keyword Set..."));
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(told, QStringLiteral("Import Succeeded: Keyword Set 'Trip' successfully imported"));
    EXPECT_TRUE(waitFor([view] { return view->currentIndex().data().toString() == QStringLiteral("Trip"); }, 2000));
    EXPECT_EQ(selectedSets(), QStringList{ QStringLiteral("Trip") });
    QSettings settings;
    // Both the temporary folder and the path through the link may contain symbolic links, so the
    // stored value is compared with the canonical path of "real".
    EXPECT_EQ(settings.value(QStringLiteral("KeywordsExtendedWidget-SetPick/KeywordSetImportDirectory")).toString(),
              QFileInfo(files.filePath(QStringLiteral("real"))).canonicalFilePath());
}

// Exporting a set over a file of the same name asks, and Return overwrites;
// the folder is remembered for this host only. A file that holds no set is
// reported as a failed import, whatever the reason.
TEST(KeywordsExtendedWidget, ExportOverwritesOnReturnAndAFailedImportSaysSo)
{
    SampleKeywordLibrary sample;
    ASSERT_TRUE(sample.filled);
    QTemporaryDir files;
    KeywordsExtendedWidget library(QStringLiteral("ExportHost"));
    library.initialize(sample.manager.get());
    // The runner receives the finished menu and triggers the export entry one level down, inside a
    // submenu. Top-level entries without a submenu are passed over.
    library.setMenuRunner([](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions()) {
            if (action->menu())
                for (QAction* entry : action->menu()->actions())
                    if (entry->text() == QStringLiteral("Export as .txt"))
                        entry->trigger();
        }
    });
    QStringList boxes;
    LvMessageBox::setAnswerer([&boxes](LvMessageBox& box) {
        // The null check comes first because button(Yes) is null in a box without a Yes button. In
        // a box that has no default button either, the two nulls would compare equal and it would
        // be tagged " (Yes)".
        const bool yesIsDefault = box.defaultButton() && box.defaultButton() == box.button(QMessageBox::Yes);
        boxes << box.windowTitle() + (yesIsDefault ? QStringLiteral(" (Yes)") : QString());
        // Return presses the default button.
        if (box.defaultButton())
            box.defaultButton()->click();
        else
            box.done(QMessageBox::Ok);
    });
    const QString target = files.filePath(QStringLiteral("Travel.txt"));
    QFile stale(target);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Known old content makes the overwrite visible: if the export left the file alone, it would
    // still start with "stale".
    stale.write("stale\n");
    stale.close();
    UiTestApplication::answerNextModal<QFileDialog>([&files](QFileDialog* dialog) {
        dialog->setDirectory(files.path());
        // A folder is chosen here, not a file. The file name comes from the set, so Travel
        // exported as text lands on the Travel.txt prepared above and brings up the question.
        dialog->selectFile(files.path());
        static_cast<QDialog*>(dialog)->accept();
    });
    library.onContextMenuRequested(KeywordSetView::SetKind, QStringLiteral("Travel"), KeywordSetView::SetKind,
                                   QStringLiteral("Travel"), QPoint(), QRect());
    // The order matters as well as the texts: the question comes first, with Yes as its default,
    // and success is reported after it has been answered.
    EXPECT_EQ(boxes, (QStringList{ "Confirm Overwrite (Yes)", "Export Successful" }));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().startsWith("stale"));
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("KeywordsExtendedWidget-ExportHost/KeywordSetExportDirectory")).toString(),
              files.path());

    QFile broken(files.filePath(QStringLiteral("Broken.keywordSet")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    QString told;
    // Replaces the answerer used for the export, so this box is recorded in told and boxes keeps
    // just the two export entries.
    LvMessageBox::setAnswerer([&told](LvMessageBox& box) {
        told = box.windowTitle() + QStringLiteral(": ") + box.text();
        box.done(QMessageBox::Ok);
    });
    UiTestApplication::answerNextModal<QFileDialog>([&files](QFileDialog* dialog) {
        dialog->selectFile(files.filePath(QStringLiteral("Broken.keywordSet")));
        static_cast<QDialog*>(dialog)->accept();
    });
    library.importKeywordSet();
    // The answerers in this test capture local variables by reference, so none may stay installed
    // once the test returns.
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(told, QStringLiteral("Import Failed: Failed to import Keyword Set"));
}
