// The secondary display's window driven by the editing window: its minimum
// size follows its docks, it borrows the filmstrip and gives it back, its
// bar turns the main window's selection, and the latch keys reach its docks
// while it is the active window.
#include "DockLatch.h"
#include "EarlierRunsForgotten.h"
#include "DockMaster.h"
#include "EditWindowOverModel.h"
#include "FilmstripDock.h"
#include "FilterSortSettings.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "MainScene.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MetadataEditBar.h"
#include "OneImageWindow.h"
#include "SecondaryWindow.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "UiGrab.h"
#include "WindowConfiguration.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LumivaneWindowSecondary : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
        forgetStoredPreviewZoom();
        ASSERT_TRUE(s_.folder.isValid());
        s_.path = s_.folder.filePath(QStringLiteral("harbour.jpg"));
        ASSERT_EQ(QProcess::execute("convert", {"-size", "600x400", "gradient:#304050-#d0b080", s_.path}), 0);
        s_.item = scannedJpegItem(s_.folder.path(), QStringLiteral("harbour.jpg"), QSize(600, 400));
        s_.item->setFilePath(FilePathString(s_.path));
        s_.model.appendMediaItem(s_.item);
        attachWindow(s_.window, s_.model, s_.undoer);
        s_.window.Init();
        s_.window.resize(1400, 900);
        s_.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s_.window));
        configuration_ = s_.window.windowConfiguration();
        ASSERT_TRUE(configuration_);
    }

    void TearDown() override
    {
        if (configuration_ && configuration_->dualWindowsAction()->isChecked())
            configuration_->dualWindowsAction()->trigger();
        for (QAction* dock : docks())
            dock->setChecked(false);
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
    }

    QList<QAction*> docks() const
    {
        if (!configuration_)
            return {};
        return {configuration_->topDockAction(), configuration_->bottomDockAction(),
                configuration_->leftDockAction(), configuration_->rightDockAction()};
    }

    SecondaryWindow* displayOn()
    {
        if (!configuration_->dualWindowsAction()->isChecked())
            configuration_->dualWindowsAction()->trigger();
        SecondaryWindow* secondary = s_.window.secondaryWindow();
        if (secondary && !QTest::qWaitForWindowExposed(secondary))
            return nullptr;
        return secondary;
    }

    // Ctrl+F11 typed into the window that has the keys.
    void toggleDisplay(QWidget* into)
    {
        QApplication::setActiveWindow(into);
        QTest::keyClick(into, Qt::Key_F11, Qt::ControlModifier);
    }

    MainScene* previewScene() const
    {
        MainWidget* area = s_.window.previewArea();
        return area && area->mainView() ? area->mainView()->scene() : nullptr;
    }

    int editBarMode() const
    {
        auto* bar = s_.window.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
        return bar ? bar->mode() : -1;
    }

    QToolButton* zoomButton(const char* name) const
    {
        return s_.window.findChild<QToolButton*>(QLatin1String(name));
    }

    OneImageWindow s_;
    WindowConfiguration* configuration_ = nullptr;
};

TEST_F(LumivaneWindowSecondary, TheMinimumSizeGrowsWithEachDockShown)
{
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    // 300 x 300, 320 more for each side dock, 60 for the top, 140 for the
    // bottom.
    const struct {
        bool top, bottom, left, right;
        QSize minimum;
    } cases[] = {
        {false, false, false, false, {300, 300}}, {true, false, false, false, {300, 360}},
        {false, true, false, false, {300, 440}},  {false, false, true, false, {620, 300}},
        {false, false, true, true, {940, 300}},   {true, true, true, true, {940, 500}},
        {false, false, false, false, {300, 300}},
    };
    for (const auto& c : cases) {
        const bool on[] = {c.top, c.bottom, c.left, c.right};
        for (int i = 0; i < 4; ++i)
            docks().at(i)->setChecked(on[i]);
        EXPECT_EQ(secondary->minimumSize(), c.minimum) << c.top << c.bottom << c.left << c.right;
    }
}

TEST_F(LumivaneWindowSecondary, TheFilmstripMovesToTheBottomDockAndBack)
{
    FilmstripDock* strip = s_.window.filmstripDock();
    ASSERT_TRUE(strip);
    // Asked for while the display is off: only remembered.
    configuration_->bottomDockAction()->setChecked(true);
    EXPECT_TRUE(s_.window.isAncestorOf(strip));

    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->filmstrip(), strip);
    EXPECT_TRUE(secondary->isAncestorOf(strip));
    EXPECT_TRUE(secondary->dockMaster->isDockVisible(DockSide::DockBottom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 2000));
    UiGrab::of(*secondary, QStringLiteral("with-filmstrip"));

    // The dock switched off gives it back at once.
    configuration_->bottomDockAction()->setChecked(false);
    EXPECT_EQ(secondary->filmstrip(), nullptr);
    EXPECT_TRUE(s_.window.isAncestorOf(strip));
    EXPECT_FALSE(secondary->dockMaster->isDockVisible(DockSide::DockBottom));

    // And so does the display going off.
    configuration_->bottomDockAction()->setChecked(true);
    EXPECT_TRUE(secondary->isAncestorOf(strip));
    configuration_->dualWindowsAction()->trigger();
    EXPECT_TRUE(s_.window.isAncestorOf(strip));
    EXPECT_FALSE(secondary->isVisible());
}

TEST_F(LumivaneWindowSecondary, TheTopBarTurnsTheMainWindowsSelection)
{
    configuration_->topDockAction()->setChecked(true);
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    MetadataEditBar* bar = secondary->metadataEditBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(secondary->isAncestorOf(bar));
    EXPECT_EQ(bar->mode(), 1);
    // The bar stays: its dock has no latch button.
    DockLatch* latch = secondary->dockMaster->latch(DockSide::DockTop);
    ASSERT_TRUE(latch);
    EXPECT_FALSE(latch->latchButton()->isVisible());

    // The image selected in the main window's grid, once its thumbnail is
    // there to turn.
    ThumbnailGroupView* grid = s_.window.gridView();
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }));
    ASSERT_TRUE(waitForThumbnailRenders(grid, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s_.model.selectionModel()->hasSelection(); }, 2000));
    const QModelIndex first = s_.model.index(0, 0);
    const int before = first.data(273).toInt();
    ASSERT_LE(before, 1);
    // The turn buttons shown, as the bar's menu of controls shows them.
    ThumbnailControlState* controls = s_.model.filterSortSettings()->editBarState();
    ASSERT_TRUE(controls);
    if (!controls->isControlVisible(1))
        controls->actions().at(1)->trigger();
    auto* rotateLeft = bar->findChild<QToolButton*>(QStringLiteral("rotateLeft"));
    ASSERT_TRUE(rotateLeft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotateLeft->isVisible() && rotateLeft->isEnabled(); }, 2000));
    QSignalSpy turned(secondary, &SecondaryWindow::rotateSelectedLeft);
    QTest::mouseClick(rotateLeft, Qt::LeftButton);
    EXPECT_EQ(turned.count(), 1);
    // Upright turned a quarter to the left: EXIF orientation 8.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.data(273).toInt() == 8; }, 2000)) << first.data(273).toInt();
    UiGrab::of(*secondary, QStringLiteral("top-bar"));
}

TEST_F(LumivaneWindowSecondary, LatchKeysReachTheSecondaryDocksWhileItIsActive)
{
    configuration_->leftDockAction()->setChecked(true);
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(secondary->holdsPanels(int(DockSide::DockLeft)));
    DockMaster* own = secondary->dockMaster;
    DockMaster* main = s_.window.dockMaster();
    const bool ownBefore = own->isLatched(DockSide::DockLeft);
    const bool mainBefore = main->isLatched(DockSide::DockRight);

    QApplication::setActiveWindow(secondary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == secondary; }, 2000));
    QTest::keyClick(secondary, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(own->isLatched(DockSide::DockLeft), ownBefore);

    // From the main window the key is the main window's own.
    QApplication::setActiveWindow(&s_.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &s_.window; }, 2000));
    QTest::keyClick(&s_.window, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(main->isLatched(DockSide::DockRight), mainBefore);
    EXPECT_NE(own->isLatched(DockSide::DockLeft), ownBefore);

    // Tab in the main window toggles every latch, the secondary's too.
    QTest::keyClick(&s_.window, Qt::Key_Tab);
    EXPECT_EQ(own->isLatched(DockSide::DockLeft), ownBefore);
}

// The display takes the main window's own preview, not a second one: the
// main window goes to the grid with its Grid action off, and the preview's
// 1:1 zoom and place come back with it when the display goes.
TEST_F(LumivaneWindowSecondary, ThePreviewMovesToTheDisplayAndComesBackWithItsZoom)
{
    ASSERT_TRUE(openFirstCellInPreview(s_.window));
    MainWidget* area = s_.window.previewArea();
    MainScene* scene = previewScene();
    ASSERT_TRUE(scene);
    QToolButton* oneToOne = zoomButton("oneToOneButton");
    ASSERT_TRUE(oneToOne);
    QTest::mouseClick(oneToOne, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(scene->previewScale() - 1.0) < 1e-6; }, 3000))
        << scene->previewScale();
    // Closer than 1:1, so that the picture overflows the view, and dragged
    // aside as the user pans it.
    QTest::keyClick(&s_.window, Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->previewScale() > 1.2; }, 3000)) << scene->previewScale();
    QTest::qWait(400);
    const QPointF unpanned = scene->previewPos();
    QWidget* viewport = area->mainView()->graphicsView()->viewport();
    const QPoint middle = viewport->rect().center();
    dragOn(viewport, middle, middle + QPoint(-60, -40));
    QTest::qWait(300);
    const QPointF position = scene->previewPos();
    const double scale = scene->previewScale();
    ASSERT_GT((position - unpanned).manhattanLength(), 20.0);
    ASSERT_EQ(s_.window.centralPage(), int(FilterWindow::PreviewPage));

    toggleDisplay(&s_.window);
    SecondaryWindow* secondary = s_.window.secondaryWindow();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondary));
    EXPECT_TRUE(configuration_->dualWindowsAction()->isChecked());
    EXPECT_EQ(secondary->preview(), static_cast<QWidget*>(area));
    EXPECT_TRUE(secondary->isAncestorOf(area));
    EXPECT_TRUE(area->isActive());
    EXPECT_EQ(s_.window.windowTitle(), QStringLiteral("Lumivane X7 | harbour.jpg | Layer 1"));
    EXPECT_EQ(secondary->windowTitle(), QStringLiteral("Secondary Display | harbour.jpg | Layer 1"));
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    EXPECT_TRUE(s_.window.gridAction()->isChecked());
    EXPECT_FALSE(s_.window.gridAction()->isEnabled());
    EXPECT_TRUE(s_.window.savedZoom().restoreAfterGrid);
    EXPECT_FALSE(s_.window.savedZoom().restoreAfterFullScreen);
    // Grid page, display on, no top dock.
    EXPECT_EQ(editBarMode(), 2);
    // Escape finds no Grid to go back to and leaves the grid as it is.
    QTest::keyClick(&s_.window, Qt::Key_Escape);
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    UiGrab::of(*secondary, QStringLiteral("main-preview-on-display"));
    UiGrab::of(s_.window, QStringLiteral("main-window-keeps-the-grid"));

    // The key works from the display's own window too.
    toggleDisplay(secondary);
    EXPECT_FALSE(configuration_->dualWindowsAction()->isChecked());
    EXPECT_FALSE(secondary->isVisible());
    EXPECT_EQ(secondary->preview(), nullptr);
    EXPECT_EQ(area->parentWidget(), s_.window.pageWidget(FilterWindow::PreviewPage));
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_TRUE(s_.window.gridAction()->isEnabled());
    EXPECT_FALSE(s_.window.gridAction()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(scene->previewScale() - scale) < 1e-6; }, 3000))
        << scene->previewScale() << " for " << scale;
    EXPECT_NEAR(scene->previewPos().x(), position.x(), 0.5);
    EXPECT_NEAR(scene->previewPos().y(), position.y(), 0.5);
    EXPECT_EQ(editBarMode(), 1);
    EXPECT_FALSE(s_.window.savedZoom().restoreAfterGrid);
    EXPECT_DOUBLE_EQ(s_.window.savedZoom().scale, 1.0);
}

TEST_F(LumivaneWindowSecondary, AFittedPreviewComesBackFitted)
{
    ASSERT_TRUE(openFirstCellInPreview(s_.window));
    ASSERT_TRUE(s_.window.fitAction()->isChecked());
    toggleDisplay(&s_.window);
    ASSERT_TRUE(s_.window.savedZoom().fit);
    SecondaryWindow* secondary = s_.window.secondaryWindow();
    ASSERT_TRUE(secondary && QTest::qWaitForWindowExposed(secondary));
    // Zoomed on the display meanwhile; the main window's fit comes back.
    QTest::mouseClick(zoomButton("oneToOneButton"), Qt::LeftButton);
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    toggleDisplay(secondary);
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s_.window.previewArea()->isCurrentZoomFit(); }, 3000));
    EXPECT_TRUE(s_.window.fitAction()->isChecked());
}

// From the grid: the display fits the current image once, from the event
// loop, and the grid stays; the edit bar's controls follow the top dock.
TEST_F(LumivaneWindowSecondary, FromTheGridTheDisplayFitsOnceAndTheGridStays)
{
    ThumbnailGroupView* grid = s_.window.gridView();
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    ASSERT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    MainWidget* area = s_.window.previewArea();
    EXPECT_FALSE(area->isActive());
    const struct {
        bool topDock;
        int mode;
    } cases[] = {{false, 2}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topDock);
        configuration_->topDockAction()->setChecked(c.topDock);
        QSignalSpy fitted(s_.window.fitAction(), &QAction::triggered);
        toggleDisplay(&s_.window);
        // Not at once: from the event loop.
        EXPECT_EQ(fitted.count(), 0);
        SecondaryWindow* secondary = s_.window.secondaryWindow();
        ASSERT_TRUE(secondary && QTest::qWaitForWindowExposed(secondary));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fitted.count() == 1; }, 2000));
        QTest::qWait(50);
        EXPECT_EQ(fitted.count(), 1);
        EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
        EXPECT_TRUE(area->isActive());
        EXPECT_FALSE(s_.window.savedZoom().restoreAfterGrid);
        EXPECT_EQ(editBarMode(), c.mode);
        // The top dock switched while the display shows: the bar follows.
        configuration_->topDockAction()->setChecked(!c.topDock);
        EXPECT_EQ(editBarMode(), c.topDock ? 2 : 0);
        configuration_->topDockAction()->setChecked(c.topDock);
        EXPECT_EQ(editBarMode(), c.mode);

        toggleDisplay(secondary);
        // The checked Grid keeps the grid; the preview rests.
        EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
        EXPECT_TRUE(s_.window.gridAction()->isChecked());
        EXPECT_TRUE(s_.window.gridAction()->isEnabled());
        EXPECT_FALSE(area->isActive());
        EXPECT_EQ(area->parentWidget(), s_.window.pageWidget(FilterWindow::PreviewPage));
        EXPECT_EQ(editBarMode(), 0);
    }
}

// With the display on, a point over its preview is a point of the image
// shown there, though the main window stays on its grid (the eyedropper and
// the vignette centre ask so).
TEST_F(LumivaneWindowSecondary, APointOverTheDisplaysPreviewIsAPointOfItsImage)
{
    ThumbnailGroupView* grid = s_.window.gridView();
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    QSignalSpy fitted(s_.window.fitAction(), &QAction::triggered);
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitted.count() == 1; }, 20000));
    ASSERT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    MainWidget* area = s_.window.previewArea();
    ASSERT_TRUE(secondary->isAncestorOf(area));
    QWidget* viewport = area->mainView()->graphicsView()->viewport();
    const QPoint middle = viewport->mapToGlobal(viewport->rect().center());
    // The fitted picture fills the middle of the view: the middle of the image.
    QPair<double, double> point(-1, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        point = s_.window.imagePointAtGlobalPosition(false, middle.x(), middle.y());
        return std::abs(point.first - 0.5) < 0.05 && std::abs(point.second - 0.5) < 0.05;
    }, 20000)) << point.first << ", " << point.second;
}

// The full-screen preview spreads the display over the screen: the zoom is
// kept and the main window stays on the preview page, and both come back.
TEST_F(LumivaneWindowSecondary, TheFullScreenPreviewKeepsTheZoomWithoutForcingTheGrid)
{
    ASSERT_TRUE(openFirstCellInPreview(s_.window));
    MainScene* scene = previewScene();
    QTest::mouseClick(zoomButton("oneToOneButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(scene->previewScale() - 1.0) < 1e-6; }, 3000));
    const QPointF position = scene->previewPos();

    QTest::keyClick(&s_.window, Qt::Key_Apostrophe);
    ASSERT_TRUE(configuration_->fullScreenPreviewAction()->isChecked());
    EXPECT_TRUE(configuration_->dualWindowsAction()->isChecked());
    EXPECT_TRUE(s_.window.savedZoom().restoreAfterFullScreen);
    EXPECT_FALSE(s_.window.savedZoom().restoreAfterGrid);
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::PreviewPage));
    SecondaryWindow* secondary = s_.window.secondaryWindow();
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->preview(), static_cast<QWidget*>(s_.window.previewArea()));

    QTest::keyClick(secondary, Qt::Key_Apostrophe);
    EXPECT_FALSE(configuration_->fullScreenPreviewAction()->isChecked());
    EXPECT_FALSE(configuration_->dualWindowsAction()->isChecked());
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_EQ(s_.window.previewArea()->parentWidget(), s_.window.pageWidget(FilterWindow::PreviewPage));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(scene->previewScale() - 1.0) < 1e-6; }, 3000));
    EXPECT_NEAR(scene->previewPos().x(), position.x(), 0.5);
    EXPECT_NEAR(scene->previewPos().y(), position.y(), 0.5);
}

// A display left on at the last quit is shown by the start-up itself, with
// the preview lent once although the start shows it twice.
TEST(LumivaneWindowSecondaryStart, ADisplayLeftOnOpensAtStartUpWithThePreviewLentOnce)
{
    prepareForWindows();
    QSettings().remove(QStringLiteral("SecondaryWindow"));
    QSettings().setValue(QStringLiteral("WindowConfiguration/dualWindows"), true);
    {
        SimpleMediaItemsModel model;
        Undoer undoer;
        LumivaneWindow window{nullptr, nullptr};
        attachWindow(window, model, undoer);
        window.Init();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.secondaryWindow() && window.secondaryWindow()->isVisible(); },
                                    3000));
        SecondaryWindow* secondary = window.secondaryWindow();
        EXPECT_EQ(secondary->preview(), static_cast<QWidget*>(window.previewArea()));
        auto* centre = secondary->findChild<QWidget*>(QStringLiteral("secondaryCentre"));
        ASSERT_TRUE(centre);
        auto* stack = qobject_cast<QStackedLayout*>(centre->layout());
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->count(), 1);
        EXPECT_FALSE(window.gridAction()->isEnabled());
        window.windowConfiguration()->dualWindowsAction()->trigger();
        EXPECT_EQ(window.previewArea()->parentWidget(), window.pageWidget(FilterWindow::PreviewPage));
        window.close();
    }
    QSettings().remove(QStringLiteral("WindowConfiguration"));
    QSettings().remove(QStringLiteral("SecondaryWindow"));
}

}  // namespace
