// The preferences window over registered pages: their order, the page it
// opens at, pages that refuse to be left, its widths, and a page that asks
// for a restart.
#include "Preferences.h"
#include "PreferencesManager.h"
#include "PreferencesPane.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page with a label, a minimum width and a validity the test sets.
class TestPane : public PreferencesPane
{
public:
    // The flag is borrowed, not owned, and has to outlive the page. A null flag makes a page that
    // can always be left.
    explicit TestPane(const QString& text, int minimumWidth = 0, bool* valid = nullptr) : valid_(valid)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(text));
        if (minimumWidth > 0)
            setMinimumWidth(minimumWidth);
    }
    // Reads the flag anew on each call, so a test can change the answer while the window is open.
    bool validate() override { return !valid_ || *valid_; }
    // Counts the hide events, so that the restart test can tell whether the page was hidden by the
    // time the window finished.
    int hides = 0;

protected:
    void hideEvent(QHideEvent* event) override
    {
        ++hides;
        PreferencesPane::hideEvent(event);
    }

private:
    bool* valid_;
};

// Gives the manager a factory instead of a page, so that each call builds a new one. The lambda
// copies its arguments, but the validity flag is copied as a pointer and still refers to the
// test's variable.
std::function<PreferencesPane*()> pane(const QString& text, int minimumWidth = 0, bool* valid = nullptr)
{
    return [=] { return new TestPane(text, minimumWidth, valid); };
}

// The category labels from top to bottom, which shows the order the window gave its pages.
QStringList rows(Preferences* dialog)
{
    QStringList labels;
    for (int row = 0; row < dialog->paneList()->count(); ++row)
        labels << dialog->paneList()->item(row)->text();
    return labels;
}

// Opens the window at the name and hands it to the check, which closes it.
void showAndCheck(PreferencesManager& manager, const QString& name, std::function<void(Preferences*)> check)
{
    // The answer has to be armed before the window opens, because showPreferences returns only
    // once the window is closed. That also lets the checks refer to the caller's local variables.
    UiTestApplication::answerNextModal<Preferences>([check](Preferences* dialog) {
        check(dialog);
        dialog->reject();
    });
    manager.showPreferences(name);
}

TEST(PreferencesManager, PagesComeInOrderThenByNameAndOpenWhereAsked)
{
    PreferencesManager manager;
    manager.registerPane("b", "b", 5, pane("b"));
    manager.registerPane("Z", "Z", 0, pane("Z"));
    manager.registerPane("a", "a", 5, pane("a"));
    manager.registerPane("Shortcuts", "Shortcuts", 7, pane("Shortcuts"));
    EXPECT_TRUE(manager.hasPane("a"));
    EXPECT_FALSE(manager.hasPane("Export"));

    QString shown;
    showAndCheck(manager, "Shortcuts", [&](Preferences* dialog) {
        // The number decides first, so Z with 0 leads although its name sorts last. The pages a
        // and b share 5 and go by name, although b was registered first; Shortcuts with 7 ends the
        // list.
        EXPECT_EQ(rows(dialog), (QStringList{"Z", "a", "b", "Shortcuts"}));
        // The scroll area around a page takes the page's name with "ScrollArea" added.
        EXPECT_EQ(dialog->paneStack()->widget(3)->objectName(), "ShortcutsScrollArea");
        shown = dialog->currentPane();
    });
    EXPECT_EQ(shown, "Shortcuts");
    // The last page is kept in the shared settings, which is how the second manager below learns
    // of it.
    EXPECT_EQ(SharedSettings().value("PreferencesManager/previousPane").toString(), "Shortcuts");

    // An empty name: the last page shown, here and in a later run.
    showAndCheck(manager, QString(), [&](Preferences* dialog) { shown = dialog->currentPane(); });
    EXPECT_EQ(shown, "Shortcuts");
    // The page is remembered by name and not by row: Shortcuts was row 3 in the first window and
    // is row 2 here, after General (0) and Performance (1).
    PreferencesManager later;
    later.registerPane("General", "General", 0, pane("General"));
    later.registerPane("Shortcuts", "Shortcuts", 5, pane("Shortcuts"));
    later.registerPane("Performance", "Performance", 1, pane("Performance"));
    EXPECT_EQ(later.previousPane(), "Shortcuts");
    showAndCheck(later, QString(), [&](Preferences* dialog) {
        shown = dialog->currentPane();
        EXPECT_EQ(dialog->paneStack()->currentIndex(), 2);
    });
    EXPECT_EQ(shown, "Shortcuts");

    // A page this launch does not have, by name or remembered: the first.
    struct Case
    {
        const char* name;
        QString previous;
        QString requested;
    };
    const Case cases[] = {
        {"requested page absent", "General", "Export"},
        {"remembered page absent", "Export", QString()},
    };
    for (const Case& c : cases) {
        // Written before the manager is built, as if an earlier run had left it. Both cases must
        // end at General, the page with the lowest order number.
        SharedSettings().setValue("PreferencesManager/previousPane", c.previous);
        PreferencesManager other;
        other.registerPane("General", "General", 0, pane("General"));
        other.registerPane("Shortcuts", "Shortcuts", 5, pane("Shortcuts"));
        showAndCheck(other, c.requested, [&](Preferences* dialog) { shown = dialog->currentPane(); });
        EXPECT_EQ(shown, "General") << c.name;
    }
}

TEST(PreferencesManager, APageThatDoesNotValidateKeepsTheWindowOnItself)
{
    bool valid = false;
    PreferencesManager manager;
    manager.registerPane("General", "General", 0, pane("General"));
    manager.registerPane("Export", "Export", 7, pane("Export", 0, &valid));
    bool stayed = false;
    // Everything in this answer runs while showPreferences below is still waiting, so the window
    // has to be closed by the end of it.
    UiTestApplication::answerNextModal<Preferences>([&](Preferences* dialog) {
        QListWidget* list = dialog->paneList();
        // A click on another category: the row goes back once the loop turns.
        const QRect general = list->visualItemRect(list->item(0));
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, general.center());
        // Export is row 1, after General. The row is put back later and not within the click,
        // hence the wait.
        EXPECT_TRUE(UiTestApplication::waitUntil([&] { return list->currentRow() == 1; }));
        EXPECT_EQ(dialog->currentPane(), "Export");
        EXPECT_EQ(dialog->paneStack()->currentIndex(), 1);
        // Escape, reject and the close button all leave it open.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->reject();
        dialog->close();
        // Sampled before the flag changes, and kept in a local because the window is gone when it
        // is checked.
        stayed = dialog->isVisible();
        // From here on the page may be left. Without this the last reject would be refused as well
        // and showPreferences would not return.
        valid = true;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, general.center());
        EXPECT_TRUE(UiTestApplication::waitUntil([&] { return dialog->currentPane() == "General"; }));
        dialog->reject();
    });
    manager.showPreferences("Export");
    EXPECT_TRUE(stayed);
    // The page showing at the close is remembered, not Export, at which the window was opened.
    EXPECT_EQ(manager.previousPane(), "General");
}

TEST(Preferences, LongLabelsWidenTheListAndWidePagesTheStack)
{
    Preferences dialog;
    dialog.addPane("General", "Go", new TestPane("General"));
    // A short label leaves the list at its 100 pixel limit; only a longer one raises it.
    EXPECT_EQ(dialog.paneList()->maximumWidth(), 100);
    dialog.addPane("Wide", "Wide", new TestPane("Wide", 600));
    // The stack asks for 20 pixels more than the page's own minimum of 600.
    EXPECT_EQ(dialog.paneStack()->minimumWidth(), 620);
    // A null page is refused and takes no place in the stack, so Long becomes the third page and
    // Wide stays at index 1.
    dialog.addPane("Nothing", "Nothing", nullptr);
    EXPECT_FALSE(dialog.hasPane("Nothing"));
    const QString label = "A Category With A Very Long Label";
    dialog.addPane("Long", label, new TestPane("Long"));
    QFont font = dialog.paneList()->font();
    // The list is sized for a font two pixels larger than its own. QFontInfo gives the pixel size
    // really in use, whereas QFont::pixelSize is -1 for a font set in points.
    font.setPixelSize(QFontInfo(font).pixelSize() + 2);
    const int expected = QFontMetrics(font).horizontalAdvance(label) + 50;
    // Makes sure the label really needs more than the usual 100 pixels; otherwise the two checks
    // below would not show any widening.
    ASSERT_GT(expected, 100);
    EXPECT_EQ(dialog.paneList()->width(), expected);
    EXPECT_EQ(dialog.paneList()->maximumWidth(), expected);
    // Each page sits in its scroll area, with the framework's margins.
    auto* area = qobject_cast<QScrollArea*>(dialog.paneStack()->widget(1));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget()->layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    dialog.show();
    UiGrab::of(dialog, "three pages");
}

TEST(PreferencesManager, APageAskingForARestartClosesTheWindowAndTheRestartFollows)
{
    bool restart = false;
    PreferencesManager manager;
    // The query refers to the local flag, so it gives whatever value the flag has at the moment
    // the manager asks.
    manager.setRestartQuery([&] { return restart; });
    manager.registerPane("General", "General", 0, pane("General"));
    // Turns null when the page is destroyed, which the test uses to show that the window took its
    // page with it.
    QPointer<TestPane> page;
    // Stays -1 if the window never finishes and becomes -2 if the page is already gone by then, so
    // both fail the check for at least one hide.
    int hidesAtClose = -1;
    QObject::connect(&manager, &PreferencesManager::aboutToShow, [&](Preferences* dialog) {
        // The cast holds because the factory registered above makes nothing but TestPane objects.
        page = static_cast<TestPane*>(dialog->pane("General"));
        QObject::connect(dialog, &QDialog::finished, [&] { hidesAtClose = page ? page->hides : -2; });
    });
    bool windowGoneAtRestart = false;
    // The spy keeps counting through both windows, so the second check for 1 means that the second
    // close added nothing.
    QSignalSpy restarts(&manager, &PreferencesManager::restartRequested);
    // Looks at the manager while the signal is being sent: the window has to be gone before the
    // restart is announced, not merely soon after.
    QObject::connect(&manager, &PreferencesManager::restartRequested,
                     [&] { windowGoneAtRestart = manager.dialog() == nullptr; });
    UiTestApplication::answerNextModal<Preferences>([&](Preferences*) {
        // Set before the page asks to be accepted, so that the manager finds a restart wanted when
        // the window closes.
        restart = true;
        emit page->accept();
    });
    manager.showPreferences(QString());
    EXPECT_EQ(restarts.count(), 1);
    // The page was hidden (and so stored) when the window closed.
    EXPECT_GE(hidesAtClose, 1);
    EXPECT_TRUE(windowGoneAtRestart);
    EXPECT_TRUE(page.isNull());

    // Without a restart asked for, none follows.
    restart = false;
    UiTestApplication::answerNextModal<Preferences>([&](Preferences* dialog) { dialog->accept(); });
    manager.showPreferences(QString());
    EXPECT_EQ(restarts.count(), 1);
}

} // namespace
