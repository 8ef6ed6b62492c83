// The "Shortcuts" page over a real registry: rebinding through the editor
// popover, the conflict report and its links, the view state across a hide
// and a preset reload, and the printed list.
#include "CustomTreeView.h"
#include "KeySequenceCapture.h"
#include "KeySequencePopover.h"
#include "LvPushButton.h"
#include "Preferences.h"
#include "SearchLineEdit.h"
#include "ShortcutItemModel.h"
#include "ShortcutItemProxyModel.h"
#include "ShortcutManager.h"
#include "ShortcutsPreferences.h"
#include "StyleManager.h"
#include "SameLook.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds a small registry and a page that is already showing. The tests need it shown, because the
// page has its model only while it is visible.
class ShortcutsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page keeps its filter and expanded rows here. A filter left by another test would
        // hide rows that this one looks up.
        QSettings().remove("ShortcutsPreferences");
        manager = ShortcutManager::instance();
        manager->clear();
        quit = add("quit", "Quit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, {"File"});
        next = add("nextImage", "Next Image", {QKeySequence(Qt::Key_Right)}, {"Navigating", "Images"});
        // The angle brackets here and the ampersand in the category are what the checks on escaped
        // text rely on.
        flag = add("flag", "Flag <Pick>", {QKeySequence(Qt::Key_P)}, {"Organizing & Rating"});
        none = add("bare", "Bare Action", {}, {"Organizing & Rating"});
        page = std::make_unique<ShortcutsPreferences>(manager);
        page->resize(600, 500);
        page->show();
    }
    void TearDown() override
    {
        // The page goes first, so that it never stands over a registry whose actions have been
        // cleared.
        page.reset();
        manager->clear();
    }
    QAction* add(const QString& identifier, const QString& description, const QList<QKeySequence>& keys,
                 const QStringList& category)
    {
        QAction* action = manager->addAction(identifier, description, keys);
        manager->setDefaultCategory(identifier, category);
        return action;
    }
    // Finds an action's row as the tree view sees it. The page must be showing, since its model is
    // null while hidden, and the result is invalid if the filter hides the action. Look it up
    // again after a hide, a reload or a new filter instead of keeping it.
    QModelIndex proxyIndexOf(const QString& identifier) const
    {
        return page->proxyModel()->mapFromSource(page->model()->indexForIdentifier(identifier));
    }

    ShortcutManager* manager = nullptr;
    QAction* quit = nullptr;
    QAction* next = nullptr;
    QAction* flag = nullptr;
    QAction* none = nullptr;
    std::unique_ptr<ShortcutsPreferences> page;
};

TEST_F(ShortcutsPage, ActivatingARowRebindsTheActionThroughThePopover)
{
    ASSERT_NE(page->model(), nullptr);
    const QModelIndex row = proxyIndexOf("nextImage");
    ASSERT_TRUE(row.isValid());
    // The action lies two levels down, under Navigating and Images, so its row is out of sight
    // until those are open.
    page->treeView()->expandAll();
    page->treeView()->setCurrentIndex(row);
    UiGrab::of(*page, "the tree");
    // Armed before the key press, because the popover opens and is answered within it; the keys
    // are checked straight afterwards.
    UiTestApplication::answerNextPopup<KeySequencePopover>([](KeySequencePopover* popover) {
        QTest::keyClick(popover->capture(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::mouseClick(popover->capture()->okButton(), Qt::LeftButton);
    });
    // Return on the current row, as the user would.
    QTest::keyClick(page->treeView(), Qt::Key_Return);
    // The new key goes to the front and the old one stays behind it, so the action now has two.
    EXPECT_EQ(next->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), QKeySequence(Qt::Key_Right)}));
    EXPECT_TRUE(page->conflictHolder()->isHidden());

    // Cancelled: nothing changes; all removed and accepted: no key at all.
    UiTestApplication::answerNextPopup<KeySequencePopover>([](KeySequencePopover* popover) {
        // The reset changes only what the popover shows. Escape then drops it, so the action keeps
        // both of its keys.
        QTest::mouseClick(popover->capture()->resetButton(), Qt::LeftButton);
        QTest::keyClick(popover->capture(), Qt::Key_Escape);
    });
    page->onActivated(proxyIndexOf("nextImage"));
    EXPECT_EQ(next->shortcuts().size(), 2);
    UiTestApplication::answerNextPopup<KeySequencePopover>([](KeySequencePopover* popover) {
        KeySequenceCapture* capture = popover->capture();
        // Removing moves the remaining keys up, so index 0 twice removes both.
        capture->onRemoveClicked(0);
        capture->onRemoveClicked(0);
        QTest::keyClick(capture, Qt::Key_Return);
    });
    page->onActivated(proxyIndexOf("nextImage"));
    EXPECT_TRUE(next->shortcuts().isEmpty());
    // A category row opens nothing.
    page->onActivated(proxyIndexOf("nextImage").parent());
}

TEST_F(ShortcutsPage, ConflictsAreListedWithEscapedNamesAndLinksThatOpenTheEditor)
{
    EXPECT_TRUE(page->conflictHolder()->isHidden());
    // The heading is in the label even without a conflict; hiding the holder is what keeps it from
    // the user.
    EXPECT_EQ(page->conflictLabel()->text(), "These actions have conflicting shortcuts:<br /><br />");
    // Together with flag, which has P from the start, this makes three actions on one key. The
    // keys are set directly on the actions, and the report is then refreshed by an explicit call.
    none->setShortcuts({QKeySequence(Qt::Key_P)});
    quit->setShortcuts({QKeySequence(Qt::Key_P)});
    page->updateConflictWarning();
    EXPECT_FALSE(page->conflictHolder()->isHidden());
    // Links take the style's "link" look (the built-in one sets a colour).
    const QString link = StyleManager::instance()->textStyle("link");
    EXPECT_TRUE(link.startsWith("color:")) << link.toStdString();
    // The key comes first, then one line for each action with its category path. The lines go by
    // action (Bare, Flag, Quit) and not by category, or File would come first. The link's target
    // is the action's identifier, and names and categories are escaped.
    const QString expected = QString("These actions have conflicting shortcuts:<br /><br />P<br />"
                                     "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Organizing &amp; Rating &gt; "
                                     "<a href='bare' style='%1'>Bare Action</a><br />"
                                     "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Organizing &amp; Rating &gt; "
                                     "<a href='flag' style='%1'>Flag &lt;Pick&gt;</a><br />"
                                     "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;File &gt; "
                                     "<a href='quit' style='%1'>Quit</a><br />")
                                 .arg(link);
    // One argument is enough for the three links, because arg replaces every place that holds the
    // same marker.
    EXPECT_EQ(page->conflictLabel()->text(), expected);
    UiGrab::of(*page, "conflicts");

    // Following a link edits that action; the report follows the edit.
    UiTestApplication::answerNextPopup<KeySequencePopover>([](KeySequencePopover* popover) {
        KeySequenceCapture* capture = popover->capture();
        // Shows that the link's identifier led to the right action.
        EXPECT_EQ(capture->descriptionLabel()->text(), "Quit");
        // Goes back to the registered Ctrl+Q. Unlike the earlier reset that was cancelled, this
        // one is confirmed with OK and reaches the action.
        capture->onResetClicked();
        QTest::mouseClick(capture->okButton(), Qt::LeftButton);
    });
    emit page->conflictLabel()->linkActivated("quit");
    EXPECT_EQ(quit->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // No refresh is called here, so the page has to renew the report itself after an edit. The
    // quotes make the check look for the link's target and not for the word.
    EXPECT_FALSE(page->conflictLabel()->text().contains("'quit'"));
    // An identifier that names nothing is ignored.
    emit page->conflictLabel()->linkActivated("noSuchAction");
}

TEST_F(ShortcutsPage, TheFilterAndExpandedCategoriesSurviveAHideAndAReload)
{
    page->treeView()->expand(proxyIndexOf("nextImage").parent().parent());
    page->treeView()->expand(proxyIndexOf("nextImage").parent());
    // Set on the proxy and not typed into the search box, so the box's text after the next show
    // must come from the restored state.
    page->proxyModel()->setFilter("image");
    page->hide();
    // Hiding drops the model and empties the search box, so the filter has to be stored by then
    // for the next show to find it.
    EXPECT_EQ(page->model(), nullptr);
    EXPECT_TRUE(page->searchText()->text().isEmpty());
    QSettings settings;
    EXPECT_EQ(settings.value("ShortcutsPreferences/filter").toString(), "image");

    page->show();
    EXPECT_EQ(page->proxyModel()->filter(), "image");
    EXPECT_EQ(page->searchText()->text(), "image");
    // The row is looked up again, because the show built a new model and the indexes from before
    // the hide no longer apply.
    EXPECT_TRUE(page->treeView()->isExpanded(proxyIndexOf("nextImage").parent()));
    EXPECT_TRUE(page->treeView()->isExpanded(proxyIndexOf("nextImage").parent().parent()));

    // A wholesale change (a shortcut set applied) keeps the view.
    manager->applyJson(QJsonObject());
    // The reload resets the model, and a reset makes a tree view forget its expanded rows, so the
    // page has to expand them again.
    EXPECT_TRUE(page->treeView()->isExpanded(proxyIndexOf("nextImage").parent()));
    EXPECT_EQ(page->proxyModel()->filter(), "image");
}

TEST_F(ShortcutsPage, ThePrintedListHoldsEveryActionWhateverTheSearch)
{
    // Two keys on one action, so that the table needs a second key cell with a spacer cell between
    // the two.
    next->setShortcuts({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_N)});
    // Hides every action but Quit from the view. The table must still list them all, so it cannot
    // follow the filtered rows.
    page->proxyModel()->setFilter("quit");
    const QString table = page->shortcutsTable();
    const QString right = QKeySequence(Qt::Key_Right).toString(QKeySequence::NativeText);
    // Each level indents by three blanks: Images has three and Next Image six. Categories are
    // plain and have no key cell; actions are bold, and one without keys still gets an empty cell.
    const QString expected = QStringLiteral("<table>\n"
                                            "<tr><td>File</td></tr>\n"
                                            "<tr><td>&nbsp;&nbsp;&nbsp;<b>Quit</b></td><td>%1</td></tr>\n"
                                            "<tr><td>Navigating</td></tr>\n"
                                            "<tr><td>&nbsp;&nbsp;&nbsp;Images</td></tr>\n"
                                            "<tr><td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>Next Image</b></td>"
                                            "<td>%2</td><td width=\"8\"></td><td>N</td></tr>\n"
                                            "<tr><td>Organizing &amp; Rating</td></tr>\n"
                                            "<tr><td>&nbsp;&nbsp;&nbsp;<b>Bare Action</b></td><td></td></tr>\n"
                                            "<tr><td>&nbsp;&nbsp;&nbsp;<b>Flag &lt;Pick&gt;</b></td><td>P</td></tr>\n"
                                            "</table>\n")
                                 .arg(QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText), right);
    EXPECT_EQ(table, expected);
}

TEST_F(ShortcutsPage, InTheWindowWithAConflict)
{
    // Set before the new page exists and never refreshed by hand, so the page has to find the
    // conflict with flag on its own when it is shown.
    quit->setShortcuts({QKeySequence(Qt::Key_P)});
    Preferences dialog;
    // A second page on the same registry, next to the fixture's. The pointer is used only while
    // the window it was added to is alive.
    auto* inWindow = new ShortcutsPreferences(manager);
    dialog.addPane("Shortcuts", "Shortcuts", inWindow);
    dialog.resize(700, 600);
    dialog.show();
    inWindow->treeView()->expandAll();
    EXPECT_FALSE(inWindow->conflictHolder()->isHidden());
    // The gear and the printer light up under the pointer, drawn from the
    // program's own images whatever the desktop theme.
    for (const auto& [name, image] : {std::pair{"shortcutsPresetButton", "gear"}, std::pair{"printButton", "print"}}) {
        auto* button = inWindow->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // The normal look is the reference for both checks: the icon under the pointer has to
        // differ from it, and it has to look like the image in the program's resources, which a
        // theme's icon would not.
        const QImage normal = button->icon().pixmap(20, QIcon::Normal).toImage();
        EXPECT_NE(button->icon().pixmap(20, QIcon::Active).toImage(), normal) << name;
        EXPECT_TRUE(sameLook(normal, QImage(QString(":/res/%1_normal.png").arg(image)))) << name;
    }
    UiGrab::of(dialog, "shortcuts page");
}

} // namespace
