// The editing window's layout across a real restart of the window: panels
// the user moved and opened are where they were left, and the secondary
// display opens on Ctrl+F11 with the right panel dock borrowed from the
// main window and handed back when it closes.
#include "ControlPanel.h"
#include "DockLatch.h"
#include "DockMaster.h"
#include "EditWindowOverModel.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "GetStartedWidget.h"
#include "LumivaneWindow.h"
#include "LvPushButton.h"
#include "MainButtonBar.h"
#include "MainWidget.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "PicklistWidget.h"
#include "SecondaryWindow.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "VolumeManager.h"
#include "UiInput.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "EarlierRunsForgotten.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void forgetLayout()
{
    SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
    SharedSettings().remove(QStringLiteral("ControlPanel-Noise Reduction"));
    SharedSettings().remove(QStringLiteral("ControlPanel-Tone Curve"));
    QSettings().remove(QStringLiteral("WindowConfiguration"));
    QSettings().remove(QStringLiteral("SecondaryWindow"));
    // The docks' splits, stored by earlier windows of this program.
    QSettings splits;
    for (const QString& group : splits.childGroups())
        if (group.startsWith(QLatin1String("PanelGroupSplitter-")))
            splits.remove(group);
}

// Later panels come on the turns after the window shows, one per idle turn:
// most of a minute under a sanitizer on a loaded machine.
constexpr int kLatePanelsMs = 120000;

// One run of the program's window over an empty model.
struct WindowRun
{
    explicit WindowRun(bool waitForPanels = true)
    {
        attachWindow(window, model, undoer);
        window.Init();
        window.resize(1400, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (waitForPanels) {
            EXPECT_TRUE(waitFor([this] { return !window.hasPendingPanels(); }, kLatePanelsMs));
        }
    }
    ~WindowRun() { window.close(); }

    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{nullptr, nullptr};
};

class LumivaneWindowLayout : public ::testing::Test
{
protected:
    void SetUp() override { forgetLayout(); }
    void TearDown() override { forgetLayout(); }
};

TEST_F(LumivaneWindowLayout, PanelsAreWhereTheUserLeftThemAfterARestart)
{
    QStringList bottomRight;
    bool noiseReductionExpanded = false;
    {
        WindowRun first;
        PanelMaster* panels = first.window.panelMaster();
        ASSERT_TRUE(panels && panels->isDeployed());
        ControlPanel* toneCurve = panels->panel(QStringLiteral("Tone Curve"));
        ControlPanel* noiseReduction = panels->panel(QStringLiteral("Noise Reduction"));
        ASSERT_TRUE(toneCurve && noiseReduction);
        // Tone Curve moves to the top of the right dock, as the panel page
        // of the preferences does it.
        PanelLayout layout;
        for (const int location : {0, 1, 2, 3})
            layout.insert(location, panels->panelIdentifiers(location, false));
        layout[DockBottomRight].removeAll(QStringLiteral("Tone Curve"));
        layout[DockTopRight].prepend(QStringLiteral("Tone Curve"));
        panels->setPanelOrder(layout);
        bottomRight = panels->panelIdentifiers(DockBottomRight, false);
        // The user opens or closes Noise Reduction with a click on its header.
        const bool before = noiseReduction->expanded();
        QTest::mouseClick(noiseReduction->expanderButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return noiseReduction->expanded() != before; }, 2000));
        noiseReductionExpanded = noiseReduction->expanded();
        first.window.close();
    }
    WindowRun second;
    PanelMaster* panels = second.window.panelMaster();
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, false).value(0), QStringLiteral("Tone Curve"));
    EXPECT_EQ(panels->panelIdentifiers(DockBottomRight, false), bottomRight);
    EXPECT_EQ(panels->panel(QStringLiteral("Noise Reduction"))->expanded(), noiseReductionExpanded);
    EXPECT_TRUE(panels->introducedPanels().isEmpty());
}

// A panel whose place is out of view (in the left dock let slide away, or
// hidden by the user) is not made on the idle turns after the window is up:
// it comes when its dock slides in under the pointer, at once when a key or
// a caller needs it, or on the idle turns when the user gave its command a
// key. A key of another window's command brings none.
TEST_F(LumivaneWindowLayout, APanelOutOfViewComesWhenItsPlaceIsShownOrWhenNeeded)
{
    // The left dock's latch and slide, as the runs leave them.
    const QStringList leftDock { QStringLiteral("DockLatch-MainWindowDockLeft"),
                                 QStringLiteral("Dock-MainWindowDockLeft-Panels") };
    enum Case { DockShown, Key, UserKeyOfAPanelToCome };
    for (const Case c : { DockShown, Key, UserKeyOfAPanelToCome }) {
        const bool byKey = c == Key;
        SCOPED_TRACE(int(c));
        forgetLayout();
        {
            WindowRun first;
            PanelMaster* panels = first.window.panelMaster();
            PanelLayout layout;
            for (const int location : { 0, 1, 2, 3 })
                layout.insert(location, panels->panelIdentifiers(location, false));
            layout[DockBottomRight].removeAll(QStringLiteral("Grain"));
            layout[DockBottomRight].removeAll(QStringLiteral("IR"));
            // Grain goes to the left dock; IR, left out, is hidden.
            layout[DockBottomLeft].append(QStringLiteral("Grain"));
            panels->setPanelOrder(layout);
            // The left dock let slide away with a click on its latch (the
            // run before may have left it open).
            QToolButton* latch = first.window.dockMaster()->latch(DockSide::DockLeft)->latchButton();
            if (!latch->isChecked())
                UiInput::click(latch, latch->rect().center());
            ASSERT_TRUE(latch->isChecked());
            UiInput::click(latch, latch->rect().center());
            ASSERT_FALSE(latch->isChecked());
        }
        // The user's keys: one for a command of another window's, which
        // brings no panel, and, in one case, one for Grain's own command.
        ShortcutsPreset* userKeys = ShortcutManager::instance()->userSet();
        const struct KeysBack
        {
            QJsonObject keys;
            ~KeysBack() { ShortcutManager::instance()->applyJson(keys); }
        } keysBack { userKeys->toJson() };
        userKeys->setShortcuts(QStringLiteral("toggleAPanelOfAnotherWindow"), { QKeySequence(Qt::Key_F6) });
        const QString goToGrain = QStringLiteral("toggleControlPanel-Grain");
        if (c == UserKeyOfAPanelToCome)
            userKeys->setShortcuts(goToGrain, { QKeySequence(Qt::Key_F7) });
        WindowRun second(false);
        LumivaneWindow& window = second.window;
        PanelMaster* panels = window.panelMaster();
        if (c == UserKeyOfAPanelToCome) {
            // Grain comes on the idle turns with its key, so that a save of
            // the keys keeps it; IR stays to come.
            EXPECT_TRUE(waitFor([&] { return window.builtPanel(QStringLiteral("Grain")) != nullptr; }, kLatePanelsMs));
            EXPECT_TRUE(waitFor([&] { return panels->panelIdentifiers(DockBottomLeft, false).contains("Grain"); }, kLatePanelsMs));
            EXPECT_EQ(ShortcutManager::instance()->shortcuts(goToGrain), QList<QKeySequence>({ QKeySequence(Qt::Key_F7) }));
            EXPECT_EQ(window.builtPanel(QStringLiteral("IR")), nullptr);
            EXPECT_TRUE(window.hasPendingPanels());
            continue;
        }
        // The idle turns make and place every other panel.
        ASSERT_TRUE(waitFor([&] { return window.builtPanels().size() == 16; }, kLatePanelsMs));
        ASSERT_TRUE(waitFor([&] { return panels->panelIdentifiers(DockBottomRight, false).contains("Basic"); }, kLatePanelsMs));
        QTest::qWait(200);
        EXPECT_EQ(window.builtPanels().size(), 16);
        EXPECT_EQ(window.builtPanel(QStringLiteral("Grain")), nullptr);
        EXPECT_EQ(window.builtPanel(QStringLiteral("IR")), nullptr);
        if (byKey) {
            // Grain's own key makes every panel and goes to Grain.
            QApplication::setActiveWindow(&window);
            QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
            EXPECT_FALSE(window.hasPendingPanels());
            ControlPanel* grain = window.builtPanel(QStringLiteral("Grain"));
            ASSERT_NE(grain, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return grain->expanded(); }, 2000));
            EXPECT_TRUE(panels->panelIdentifiers(DockBottomLeft, false).contains("Grain"));
            EXPECT_TRUE(panels->panelIdentifiers(DockNone, false).contains("IR"));
            EXPECT_EQ(ShortcutManager::instance()->logConflicts(), 0);
            continue;
        }
        // The pointer rests on the left latch: the dock slides in and Grain
        // comes there; IR stays to come until it is asked for.
        QWidget* latch = window.dockMaster()->latch(DockSide::DockLeft);
        UiInput::pointerAt(&window, latch->mapToGlobal(latch->rect().center()));
        ASSERT_TRUE(waitFor([&] { return window.builtPanel(QStringLiteral("Grain")) != nullptr; }, kLatePanelsMs));
        EXPECT_TRUE(waitFor([&] { return panels->panelIdentifiers(DockBottomLeft, false).contains("Grain"); }, kLatePanelsMs));
        EXPECT_EQ(window.builtPanel(QStringLiteral("IR")), nullptr);
        ASSERT_TRUE(window.hasPendingPanels());
        EXPECT_NE(window.panel(QStringLiteral("IR")), nullptr);
        EXPECT_FALSE(window.hasPendingPanels());
        EXPECT_TRUE(panels->panelIdentifiers(DockNone, false).contains("IR"));
    }
    for (const QString& group : leftDock)
        SharedSettings().remove(group);
}

// The right dock's split between its upper panels (the main buttons in
// their footer) and its lower ones.
PanelGroupSplitter* rightSplit(LumivaneWindow& window)
{
    PanelDock* right = window.panelMaster()->panelDock(int(DockSide::DockRight));
    return right ? right->splitter() : nullptr;
}

// A window made and closed without ever being shown (a start that ends
// early) keeps the split the user left in the window before it: the next
// window opens with the upper panels and their main buttons as high, not
// collapsed or shrunk to the little height an unshown dock has.
TEST_F(LumivaneWindowLayout, AWindowClosedUnshownLeavesTheNextOneTheUpperPanelsAndTheirMainButtons)
{
    int chosen = 0;
    {
        WindowRun first;
        PanelGroupSplitter* split = rightSplit(first.window);
        ASSERT_TRUE(split);
        // The user drags the handle up, below the upper panels' fit.
        QSplitterHandle* handle = split->handle(1);
        ASSERT_TRUE(QTest::qWaitFor([split] { return split->sizes().value(0) > 200; }, 3000));
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        UiInput::drag(handle, grip, grip - QPoint(0, 60), 3);
        chosen = split->sizes().value(0);
        ASSERT_EQ(split->preferredPosition(), chosen);
        first.window.close();
    }
    {
        SimpleMediaItemsModel model;
        Undoer undoer;
        LumivaneWindow unshown{nullptr, nullptr};
        attachWindow(unshown, model, undoer);
        unshown.Init();
        // The events of the time it lives: its docks fit their upper panels
        // to the little height an unshown dock has.
        QCoreApplication::processEvents();
        unshown.close();
    }
    WindowRun second;
    PanelGroupSplitter* split = rightSplit(second.window);
    MainButtonBar* buttons = second.window.mainButtons();
    ASSERT_TRUE(split && buttons);
    ASSERT_TRUE(QTest::qWaitFor([buttons] { return buttons->isVisible(); }, 3000));
    EXPECT_TRUE(split->topGroup()->isAncestorOf(buttons));
    EXPECT_TRUE(QTest::qWaitFor([&] { return split->topGroup()->height() == chosen; }, 3000))
        << "upper panels " << split->topGroup()->height() << " px high, left at " << chosen;
    EXPECT_GT(buttons->height(), 0);
    second.window.grab().save(QDir::temp().filePath(QStringLiteral("layout-after-unshown-window.png")));
}

TEST_F(LumivaneWindowLayout, CtrlF11ShowsTheSecondaryDisplayWithTheRightPanelsAndClosingItGivesThemBack)
{
    WindowRun run;
    WindowConfiguration* configuration = run.window.windowConfiguration();
    PanelMaster* panels = run.window.panelMaster();
    ASSERT_TRUE(configuration && panels);
    PanelDock* right = panels->panelDock(int(DockSide::DockRight));
    configuration->rightDockAction()->setChecked(true);
    // Made at start-up, hidden until the display is on.
    SecondaryWindow* secondary = run.window.secondaryWindow();
    ASSERT_TRUE(secondary);
    EXPECT_FALSE(secondary->isVisible());
    EXPECT_FALSE(secondary->holdsPanels(int(DockSide::DockRight)));

    QTest::keyClick(&run.window, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(run.window.secondaryWindow(), secondary);
    EXPECT_TRUE(configuration->dualWindowsAction()->isChecked());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(secondary));
    EXPECT_EQ(configuration->secondaryWindow(), secondary);
    // A window of its own for the window manager, no transient of the main one.
    ASSERT_TRUE(secondary->windowHandle());
    EXPECT_EQ(secondary->windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(secondary->holdsPanels(int(DockSide::DockRight)));
    EXPECT_TRUE(secondary->isAncestorOf(right));
    EXPECT_FALSE(run.window.dockMaster()->isDockVisible(DockSide::DockRight));
    // One image shown, one side dock: 300 + 320 wide, 300 high.
    EXPECT_EQ(secondary->minimumSize(), QSize(620, 300));
    // The main window's own preview area, lent while the display is on.
    ASSERT_TRUE(secondary->preview());
    EXPECT_EQ(secondary->preview(), static_cast<QWidget*>(run.window.previewArea()));
    secondary->grab().save(QDir::temp().filePath(QStringLiteral("layout-secondary-window.png")));

    // Closing the window turns the display off and brings the panels home.
    secondary->close();
    EXPECT_FALSE(configuration->dualWindowsAction()->isChecked());
    EXPECT_FALSE(secondary->isVisible());
    EXPECT_TRUE(run.window.isAncestorOf(right));
    EXPECT_TRUE(run.window.dockMaster()->isDockVisible(DockSide::DockRight));
    EXPECT_EQ(secondary->preview(), nullptr);
    EXPECT_EQ(run.window.previewArea()->parentWidget(), run.window.pageWidget(FilterWindow::PreviewPage));
    configuration->rightDockAction()->setChecked(false);
}

TEST_F(LumivaneWindowLayout, AnEmptyCatalogShowsTheGetStartedPageUntilAStandardLocationIsPicked)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    forgetStoredBookmarks();
    WindowRun run;
    GetStartedWidget* page = run.window.getStartedPage();
    ASSERT_TRUE(page);
    FolderView* folders = run.window.foldersPanel()->folderView();
    ASSERT_FALSE(folders->hasRootFolders());
    EXPECT_EQ(run.window.centralPage(), int(FilterWindow::GetStartedPage));
    EXPECT_TRUE(page->isVisible());
    page->grab().save(QDir::temp().filePath(QStringLiteral("layout-get-started-in-window.png")));

    PicklistWidget* locations = page->locationPicklist();
    locations->editCurrentIndex(locations->findText(QStringLiteral("Pictures")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return folders->hasRootFolders(); }, 3000));
    EXPECT_EQ(run.window.centralPage(), int(FilterWindow::GridPage));
    EXPECT_EQ(locations->currentText(), QStringLiteral("Select..."));
}

// A folder added over the preview brings the library; the last one
// removed brings the get-started page once nothing is listed, and leaves the
// page alone while items still are.
TEST_F(LumivaneWindowLayout, TheFirstFolderAddedAndTheLastRemovedChooseTheLibraryOrTheGetStartedPage)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    forgetStoredBookmarks();
    const auto forget = qScopeGuard([] { forgetStoredBookmarks(); });
    WindowRun run;
    FolderView* folders = run.window.foldersPanel()->folderView();
    ASSERT_FALSE(folders->hasRootFolders());
    const auto shown = makeItem(pictures + QLatin1Char('/'), QStringLiteral("shown.jpg"));
    run.model.appendMediaItem(shown);
    run.model.selectionModel()->setCurrentIndex(run.model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(run.window.centralPage(), int(FilterWindow::GridPage));
    run.window.ZoomFit(true);
    ASSERT_EQ(run.window.centralPage(), int(FilterWindow::PreviewPage));

    folders->addStandardRootFolder(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(waitFor([&] { return folders->hasRootFolders(); }, 20000));
    EXPECT_EQ(run.window.centralPage(), int(FilterWindow::GridPage));

    const struct
    {
        bool itemListed;
        int page;
    } removals[] = { { true, FilterWindow::PreviewPage }, { false, FilterWindow::GetStartedPage } };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.itemListed);
        if (!folders->hasRootFolders()) {
            folders->addStandardRootFolder(QStandardPaths::PicturesLocation);
            ASSERT_TRUE(waitFor([&] { return folders->hasRootFolders(); }, 20000));
        }
        run.window.ZoomFit(true);
        ASSERT_EQ(run.window.centralPage(), int(FilterWindow::PreviewPage));
        if (!removal.itemListed)
            run.model.removeMediaItems(MediaList { shown });
        run.window.volumeManager()->removeAllBookmarks();
        ASSERT_TRUE(waitFor([&] { return !folders->hasRootFolders(); }, 20000));
        EXPECT_EQ(run.window.centralPage(), removal.page);
    }
}

} // namespace

// A window shown small (at start, before the window manager sizes it, or
// made small by the user) lays its docks out without asking Qt for a
// negative size; each such request is a warning on the terminal.
TEST_F(LumivaneWindowLayout, ASmallWindowLogsNoNegativeSizeWarnings)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("egative"), Qt::CaseInsensitive))
            warnings << text;
    });
    {
        SimpleMediaItemsModel model;
        Undoer undoer;
        LumivaneWindow window{nullptr, nullptr};
        attachWindow(window, model, undoer);
        window.Init();
        window.resize(160, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        for (const QSize& size : { QSize(90, 60), QSize(1400, 900), QSize(200, 40) }) {
            window.resize(size);
            QTest::qWait(50);
        }
        window.close();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.size() << " warnings, the first: " << warnings.value(0).toStdString();
}
