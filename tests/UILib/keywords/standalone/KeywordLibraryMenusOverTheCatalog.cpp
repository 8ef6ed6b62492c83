// The keyword library's context menus over the real keyword manager and a
// real catalog (moves and deletes go through it): Places > Europe > Rome
// and Travel > Italy, sets Travel and Colors. A program of its own, since
// the catalog of a process is opened once.
#include "DBManager.h"
#include "FilterSortSettings.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordParentPopover.h"
#include "KeywordSetProxyModel.h"
#include "KeywordSetView.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "KeywordsExtendedWidget.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "SampleKeywordLibrary.h"
#include "SearchLineEdit.h"
#include "UiGrab.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns a menu into strings that a test can compare in one go: "-" for a separator, " >" after an
// entry with a submenu, " (off)" after a disabled one. A submenu's own entries are not listed. The
// title "Travel > Italy (off)" is a plain disabled entry whose text holds the ">" itself.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else
            out << (action->menu() ? action->text() + QStringLiteral(" >") : action->text())
                       + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return out;
}

// Searches depth first in menu order and returns the first entry whose text matches exactly, or
// null. An entry's own text is compared before its submenu is entered, so "Colors" is found below
// "Add to Set" without naming the way there.
QAction* find(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            // Submenus are not opened here, so the signal is raised by hand for those that fill
            // themselves on opening; otherwise their entries could be missing from the search.
            QMetaObject::invokeMethod(action->menu(), "aboutToShow");
            if (QAction* below = find(*action->menu(), text))
                return below;
        }
    }
    return nullptr;
}

// Each test gets a fresh sample library and widget, while the catalog is opened once for the whole
// suite. No menu pops up: the widget hands it to the runner set in SetUp, which notes its entries
// in shown and triggers the one named by choice.
class KeywordLibraryMenus : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads)); }

    void SetUp() override
    {
        sample = std::make_unique<SampleKeywordLibrary>();
        // False when either set could not be imported; a fatal failure in SetUp keeps the test
        // body from running on a half filled library.
        ASSERT_TRUE(sample->filled);
        // Borrowed from sample, so the pointer is good only until TearDown resets it.
        manager = sample->manager.get();
        library = std::make_unique<KeywordsExtendedWidget>(QStringLiteral("Test"));
        library->initialize(manager);
        library->resize(320, 500);
        library->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library.get()));
        // The views show once the library is unfolded.
        auto* unfold = library->findChild<QPushButton*>(QStringLiteral("libraryButton"));
        ASSERT_NE(unfold, nullptr);
        // The button toggles: a click on a library that is unfolded already would fold it again.
        if (!unfold->isChecked())
            QTest::mouseClick(unfold, Qt::LeftButton);
        // The menu is read, then the chosen entry runs as exec would.
        library->setMenuRunner([this](QMenu& menu, const QPoint&) {
            // Noted before the entry runs, so the list shows the menu as it was opened and not as
            // the action left it.
            shown << texts(menu);
            // An empty choice only reads the menu, as if the user had dismissed it.
            if (!choice.isEmpty()) {
                QAction* action = find(menu, choice);
                // The assertion leaves this lambda alone; the test is marked as failed but carries
                // on after the menu request.
                ASSERT_NE(action, nullptr) << choice.toStdString();
                action->trigger();
            }
        });
    }
    void TearDown() override
    {
        // The answerers are static and outlive the test, and some hold references to a test's
        // local lists, so they are dropped before the next test can call them.
        LvInputDialog::setAnswerer({});
        LvMessageBox::setAnswerer({});
        // The widget works on the manager that sample owns, so it has to go first.
        library.reset();
        sample.reset();
    }
    static void deliver() { deliverKeywordEvents(); }
    void type(const QString& text)
    {
        // Stays in force for every later input dialog until it is replaced. The text is set as a
        // whole and accepted, without key presses.
        LvInputDialog::setAnswerer([text](LvInputDialog& dialog) {
            dialog.setTextValue(text);
            dialog.accept();
        });
    }
    // Asks for a keyword's menu under a group, runs entry and lets the queued turns pass. The
    // tests pass type 1 with "Recent", 2 with "All" and 3 with a set's name. An empty entry only
    // reads the menu.
    void keywordMenu(const VirtualPath& keyword, int ancestorType, const QString& ancestorText, const QString& entry)
    {
        // Not cleared afterwards: a test that then asks for a set's menu directly has to put its
        // own entry here first.
        choice = entry;
        library->onContextKeywordMenuRequested(keyword, ancestorType, ancestorText, QPoint(10, 10), QRect(0, 0, 10, 10));
        deliver();
    }

    std::unique_ptr<SampleKeywordLibrary> sample;
    KeywordManager* manager = nullptr;
    std::unique_ptr<KeywordsExtendedWidget> library;
    // One list for each menu opened during the test, in order.
    QList<QStringList> shown;
    QString choice;
};

} // namespace

// Six requests give five menus, because the one of type 4 opens none; shown[2] is therefore the
// "Recent" row's menu. The three keyword menus share their middle part and differ in the end:
// nothing under "Recent", "Delete" under "All", "Remove from Set" under a set.
TEST_F(KeywordLibraryMenus, TheMenusOfTheirRowsInOrder)
{
    library->onContextMenuRequested(2, QStringLiteral("All"), 2, QStringLiteral("All"), QPoint(5, 5), QRect());
    library->onContextMenuRequested(3, QStringLiteral("Travel"), 3, QStringLiteral("Travel"), QPoint(5, 5), QRect());
    // A keyword row's request is no group's.
    library->onContextMenuRequested(4, QStringLiteral("Rome"), 2, QStringLiteral("All"), QPoint(5, 5), QRect());
    keywordMenu(kw({ "Travel", "Italy" }), 1, QStringLiteral("Recent"), QString());
    keywordMenu(kw({ "Travel", "Italy" }), 2, QStringLiteral("All"), QString());
    // Inside the set the keyword is the one level path the sample imported, so its title is
    // "Italy" and not "Travel > Italy".
    keywordMenu(kw({ "Italy" }), 3, QStringLiteral("Travel"), QString());
    const QStringList keywordEntries{ "-", "Rename...", "Select Parent...", "Create Child Keyword...", "Add to Set >",
                                      "Create Keyword Collection", "Filter By" };
    // Fatal, since the indexes below would run past the end of a shorter list.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], (QStringList{ "All (off)", "-", "Export >", "Rename... (off)", "-", "Delete (off)" }));
    EXPECT_EQ(shown[1], (QStringList{ "Travel (off)", "-", "Export >", "Rename...", "-", "Delete" }));
    EXPECT_EQ(shown[2], QStringList{ "Travel > Italy (off)" } + keywordEntries);
    EXPECT_EQ(shown[3], (QStringList{ "Travel > Italy (off)" } + keywordEntries + QStringList{ "-", "Delete" }));
    EXPECT_EQ(shown[4], (QStringList{ "Italy (off)" } + keywordEntries + QStringList{ "-", "Remove from Set" }));
}

// Answers No first and Yes second on the same keyword and set, so the second round also needs the
// first to have left both in place.
TEST_F(KeywordLibraryMenus, DeletingAsksAndReturnDeletesTheKeywordAndTheSet)
{
    // No keeps them.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.button(QMessageBox::No)->click(); });
    keywordMenu(kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All"), QStringLiteral("Delete"));
    choice = QStringLiteral("Delete");
    library->onContextMenuRequested(3, QStringLiteral("Colors"), 3, QStringLiteral("Colors"), QPoint(5, 5), QRect());
    // Gives a deletion that was queued in spite of the No its turn, so that the checks below would
    // see it.
    deliver();
    EXPECT_TRUE(manager->containsKeyword(kw({ "Places", "Europe", "Rome" })));
    EXPECT_TRUE(manager->containsKeywordSet(QStringLiteral("Colors")));
    // The user presses Return: the box's default button, Yes.
    QStringList asked;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.text();
        box.defaultButton()->click();
    });
    keywordMenu(kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All"), QStringLiteral("Delete"));
    // The deletion may end in a later turn of the event loop, so its result is awaited and not
    // read at once.
    EXPECT_TRUE(waitFor([&] { return !manager->containsKeyword(kw({ "Places", "Europe", "Rome" })); }));
    choice = QStringLiteral("Delete");
    library->onContextMenuRequested(3, QStringLiteral("Colors"), 3, QStringLiteral("Colors"), QPoint(5, 5), QRect());
    EXPECT_TRUE(waitFor([&] { return !manager->containsKeywordSet(QStringLiteral("Colors")); }));
    // One question for each deletion, in the order asked: a keyword is named by its full path, a
    // set by its name.
    EXPECT_EQ(asked, (QStringList{ "Delete 'Places > Europe > Rome': are you sure?", "Delete 'Colors': are you sure?" }));
}

// The steps build on each other. Travel > Italy becomes Travel > Rome, then Roma or Milan; Italy
// is then created anew, and last the set Travel, which only shares its name with the keyword,
// becomes Trips.
TEST_F(KeywordLibraryMenus, RenamesAndChildrenFollowTheTypedText)
{
    // A typed hierarchy gives its last level.
    type(QStringLiteral("Lazio > Rome"));
    // "Lazio > Rome" gives "Rome", which replaces "Italy" under the same parent; no level "Lazio"
    // is asked for in the result.
    keywordMenu(kw({ "Travel", "Italy" }), 2, QStringLiteral("All"), QStringLiteral("Rename..."));
    EXPECT_TRUE(waitFor([&] { return manager->containsKeyword(kw({ "Travel", "Rome" })); }));
    EXPECT_FALSE(manager->containsKeyword(kw({ "Travel", "Italy" })));
    // Two names: one of them is used, and nothing is asked.
    QStringList warnings;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        warnings << box.windowTitle();
        box.done(QMessageBox::Ok);
    });
    type(QStringLiteral("Roma, Milan"));
    keywordMenu(kw({ "Travel", "Rome" }), 2, QStringLiteral("All"), QStringLiteral("Rename..."));
    EXPECT_TRUE(waitFor([&] { return !manager->containsKeyword(kw({ "Travel", "Rome" })); }));
    // Unequal booleans mean that exactly one of the two names exists; which one is left open.
    EXPECT_NE(manager->containsKeyword(kw({ "Travel", "Roma" })), manager->containsKeyword(kw({ "Travel", "Milan" })));
    EXPECT_TRUE(warnings.isEmpty());

    // The comma parts keywords and ">" parts levels, so this makes Travel > Italy and Travel >
    // France > Paris. Italy was renamed away above, so finding it afterwards proves that it was
    // created here.
    type(QStringLiteral("Italy, France > Paris"));
    keywordMenu(kw({ "Travel" }), 2, QStringLiteral("All"), QStringLiteral("Create Child Keyword..."));
    EXPECT_TRUE(waitFor([&] { return manager->containsKeyword(kw({ "Travel", "France", "Paris" })); }));
    EXPECT_TRUE(manager->containsKeyword(kw({ "Travel", "Italy" })));

    // A set's name taken already stays with its set.
    type(QStringLiteral("Colors"));
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        warnings << box.text();
        box.done(QMessageBox::Ok);
    });
    // Holds for the three set requests that follow; the keyword menu above left its own entry in
    // choice.
    choice = QStringLiteral("Rename...");
    library->onContextMenuRequested(3, QStringLiteral("Travel"), 3, QStringLiteral("Travel"), QPoint(5, 5), QRect());
    // Read without a wait, as the refusal comes up while the request is still running.
    EXPECT_EQ(warnings.last(), QStringLiteral("A Keyword Set by that name already exists"));
    EXPECT_TRUE(manager->containsKeywordSet(QStringLiteral("Travel")));
    // Blank names are no names.
    type(QStringLiteral("   "));
    library->onContextMenuRequested(3, QStringLiteral("Travel"), 3, QStringLiteral("Travel"), QPoint(5, 5), QRect());
    EXPECT_TRUE(manager->containsKeywordSet(QStringLiteral("Travel")));
    type(QStringLiteral("Trips"));
    library->onContextMenuRequested(3, QStringLiteral("Travel"), 3, QStringLiteral("Travel"), QPoint(5, 5), QRect());
    EXPECT_TRUE(waitFor([&] { return manager->containsKeywordSet(QStringLiteral("Trips")); }));
    // The renamed set is the one picked in the set view.
    EXPECT_TRUE(waitFor([&] { return library->setView()->currentIndex().data().toString() == QStringLiteral("Trips"); }, 2000));
}

// Goes through a real context menu event on the view, where the other menus are asked for by
// calling the widget directly, so finding the chip under the pointer is tested too.
TEST_F(KeywordLibraryMenus, AddToSetAndARightClickOnAChip)
{
    // The All view's chip opens the keyword menu with the view as its group.
    library->setView(KeywordsExtendedWidget::AllView);
    // Italy is the current keyword while Rome is clicked: the menu's title must name the chip
    // under the pointer.
    library->setCurrentKeywords({ kw({ "Travel", "Italy" }) });
    deliver();
    library->grab().save(UiGrab::keptPath(QStringLiteral("keyword-library-all")));
    KeywordWidget* rome = library->allKeywords()->chipFor(kw({ "Places", "Europe", "Rome" }));
    ASSERT_NE(rome, nullptr);
    choice = QStringLiteral("Colors");
    // The event goes to the view and not to the chip, so the chip's centre is mapped into the
    // view's coordinates.
    const QPoint at = rome->mapTo(library->allKeywords(), rome->rect().center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, library->allKeywords()->mapToGlobal(at));
    QApplication::sendEvent(library->allKeywords(), &event);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first(), QStringLiteral("Places > Europe > Rome (off)"));
    // "Delete" at the end marks the "All" group; a set as the group would end with "Remove from
    // Set".
    EXPECT_EQ(shown[0].last(), QStringLiteral("Delete"));
    EXPECT_TRUE(waitFor([&] { return manager->keywordsOfSet(QStringLiteral("Colors")).contains(kw({ "Places", "Europe", "Rome" })); }));
    // Remove from Set takes it out again, the keyword stays.
    keywordMenu(kw({ "Places", "Europe", "Rome" }), 3, QStringLiteral("Colors"), QStringLiteral("Remove from Set"));
    EXPECT_TRUE(waitFor([&] { return !manager->keywordsOfSet(QStringLiteral("Colors")).contains(kw({ "Places", "Europe", "Rome" })); }));
    EXPECT_TRUE(manager->containsKeyword(kw({ "Places", "Europe", "Rome" })));
}

// "Filter By" on a library chip returns the browser's filters to their
// default preset, then asks for that keyword alone; bound without filters
// (the popover), the entry changes nothing.
TEST_F(KeywordLibraryMenus, FilterByNarrowsTheBoundBrowserFiltersToTheKeyword)
{
    FilterSortSettings filters;
    // Both values differ from what is expected at the end, so a filter that was merely added to
    // would show.
    filters.setSearchText(QStringLiteral("boats"));
    filters.setKeywords({ kw({ "Sea" }) });
    library->setView(KeywordsExtendedWidget::AllView);
    deliver();
    const VirtualPath rome = kw({ "Places", "Europe", "Rome" });
    // The chip is looked up on each call, since the library is initialised anew between the two
    // clicks and an earlier pointer need not survive that.
    const auto rightClickRome = [&] {
        KeywordWidget* chip = library->allKeywords()->chipFor(rome);
        ASSERT_NE(chip, nullptr);
        const QPoint at = chip->mapTo(library->allKeywords(), chip->rect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, library->allKeywords()->mapToGlobal(at));
        QApplication::sendEvent(library->allKeywords(), &event);
    };
    choice = QStringLiteral("Filter By");
    rightClickRome();
    // The fixture bound the library to the manager alone, so the entry has no filters to act on
    // and "Sea" stays.
    EXPECT_EQ(filters.keywords(), QSet<VirtualPath>{ kw({ "Sea" }) });

    library->deinitialize();
    library->initialize(manager, &filters);
    library->setView(KeywordsExtendedWidget::AllView);
    deliver();
    rightClickRome();
    // Rome replaces "Sea" instead of joining it, and the search for "boats" is gone as well.
    EXPECT_EQ(filters.keywords(), QSet<VirtualPath>{ rome });
    EXPECT_EQ(filters.searchText(), QString());
}

// Moves Europe twice, first under Travel and then to the top level, and checks each time that its
// child Rome came along.
TEST_F(KeywordLibraryMenus, TheParentPopoverMovesAKeywordUnderTheClickedOne)
{
    // The popover is answered once it is up: a click on Travel, then Select.
    QTimer::singleShot(0, [] {
        auto* popover = qobject_cast<KeywordParentPopover*>(QApplication::activePopupWidget());
        ASSERT_NE(popover, nullptr);
        EXPECT_TRUE(popover->clearButton()->isVisible());
        // No parent has been clicked yet; the click on Travel further down is what enables the
        // button.
        EXPECT_FALSE(popover->selectButton()->isEnabled());
        KeywordSetView* view = popover->setView();
        // The current parent's row is the current one; the filter waits
        // 250 ms after a single character and 200 ms after more.
        EXPECT_EQ(view->currentIndex().data().toString(), QStringLiteral("Places"));
        auto* filter = popover->findChild<SearchLineEdit*>(QStringLiteral("filter"));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->singleCharacterDelay(), 250);
        EXPECT_EQ(filter->delay(), 200);
        QModelIndex travel;
        // Row 1 of the top level is the group whose children are searched for Travel. The row is
        // found by its text, so the order of the keywords does not matter.
        const QModelIndex all = view->model()->index(1, 0);
        for (int r = 0; r < view->model()->rowCount(all); ++r) {
            if (view->model()->index(r, 0, all).data().toString() == QStringLiteral("Travel"))
                travel = view->model()->index(r, 0, all);
        }
        ASSERT_TRUE(travel.isValid());
        // visualRect is given in the viewport's coordinates, so the click has to go to the
        // viewport and not to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(travel).center());
        EXPECT_EQ(popover->selectedKeywords(), QSet<VirtualPath>{ kw({ "Travel" }) });
        EXPECT_TRUE(popover->selectButton()->isEnabled());
        QTest::mouseClick(popover->selectButton(), Qt::LeftButton);
    });
    // The timer is set before this call because the popover comes up within it; the zero delay
    // lets it fire once events are handled there.
    keywordMenu(kw({ "Places", "Europe" }), 2, QStringLiteral("All"), QStringLiteral("Select Parent..."));
    EXPECT_TRUE(waitFor([&] { return manager->containsKeyword(kw({ "Travel", "Europe", "Rome" })); }));
    EXPECT_FALSE(manager->containsKeyword(kw({ "Places", "Europe" })));

    // Clear makes it top level.
    QTimer::singleShot(0, [] {
        auto* popover = qobject_cast<KeywordParentPopover*>(QApplication::activePopupWidget());
        ASSERT_NE(popover, nullptr);
        QTest::mouseClick(popover->clearButton(), Qt::LeftButton);
    });
    // The keyword is named by its path after the first move; Places > Europe no longer exists.
    keywordMenu(kw({ "Travel", "Europe" }), 2, QStringLiteral("All"), QStringLiteral("Select Parent..."));
    EXPECT_TRUE(waitFor([&] { return manager->containsKeyword(kw({ "Europe", "Rome" })); }));
}

// A search typed in the parent popover filters the tree the library shares,
// and stays in force for the library after the popover closes.
TEST_F(KeywordLibraryMenus, TheParentPopoversSearchStaysWithTheLibrary)
{
    QTimer::singleShot(0, [this] {
        auto* popover = qobject_cast<KeywordParentPopover*>(QApplication::activePopupWidget());
        ASSERT_NE(popover, nullptr);
        auto* filter = popover->findChild<SearchLineEdit*>(QStringLiteral("filter"));
        ASSERT_NE(filter, nullptr);
        // The filter follows the keys only after the search field's delay, so the popover is
        // closed once "rom" has reached the shared model and not before.
        QTest::keyClicks(filter, QStringLiteral("rom"));
        EXPECT_TRUE(waitFor([this] { return manager->keywordSetProxyModel()->filter() == QStringLiteral("rom"); }, 20000));
        popover->close();
    });
    keywordMenu(kw({ "Travel", "Italy" }), 2, QStringLiteral("All"), QStringLiteral("Select Parent..."));
    EXPECT_EQ(manager->keywordSetProxyModel()->filter(), QStringLiteral("rom"));
    manager->keywordSetProxyModel()->setFilter(QString());
    // Closed without a choice: nothing moved.
    EXPECT_TRUE(manager->containsKeyword(kw({ "Travel", "Italy" })));
}
