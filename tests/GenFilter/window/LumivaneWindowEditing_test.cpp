// The assembled editing window over a folder of real JPEGs: the grid shows
// their thumbnails, clicks select them, the preview shows the current one,
// and a key on the Basic panel edits both selected images as one undo step.
// Also the panels' order and the controls that follow other values.
#include "ActionCatalogue.h"
#include <QPushButton>
#include <QScrollBar>
#include "MainButtonBar.h"
#include "DockMaster.h"
#include "DockLatch.h"
#include "BaseGraphicsApplication.h"
#include "BasicPanel.h"
#include "CenterPickButton.h"
#include "ControlPanel.h"
#include "PanelGroup.h"
#include "DisplayParams.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LUTBrowser.h"
#include "LUTPanel.h"
#include "ColorEditorWidget.h"
#include "ColorPanel.h"
#include "ConstraintChooserWidget.h"
#include "MaskDisplaySettings.h"
#include "MaskOverlay.h"
#include "MaskTools.h"
#include "OverlayPanel.h"
#include "BFRollUpControl.h"
#include "CheckboxControl.h"
#include "ColorControl.h"
#include "QuadParameterControl.h"
#include "UiGrab.h"
#include "UiInput.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

#include <memory>
#include "WhenModal.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "LvMessageBox.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaItemsSelectionModel.h"
#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "ParameterControl.h"
#include "AdjustmentCategory.h"
#include "PastePreviousManager.h"
#include "SelectAdjustmentsSettings.h"
#include "PicklistWidget.h"
#include "PixelPickHandler.h"
#include "PresetComboBox.h"
#include "PresetGroupbox.h"
#include "PreviewItem.h"
#include "SharedSettings.h"
#include "ClickableLabel.h"
#include "MainGraphicsView.h"
#include "SimpleMediaItemsModel.h"
#include "FilmstripDock.h"
#include "ScanPrioritizer.h"
#include "ThumbnailScanPriorityView.h"
#include "TestParameters.h"
#include "SettingsManager.h"
#include "SliderControl.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ToneCurveControl.h"
#include "ToolbarControlPanel.h"
#include "Undoer.h"
#include "VignetteCenterControl.h"
#include "VignettePanel.h"

#include <QGraphicsView>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QGroupBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

std::shared_ptr<ImageMediaItem> jpegItem(const QString& folder, const QString& name, QSize size)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder + QLatin1Char('/'), name));
    file.setFileType(3);
    item->setMediaFile(file);
    item->setFolder(folder + QLatin1Char('/'));
    item->setFileName(name);
    item->setFilled(true);
    return item;
}

// A click on the cell's middle, through the grid's viewport.
void clickCell(ThumbnailGroupView* grid, int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ThumbnailGraphicsWidget* cell = grid->cellAt(position);
    ASSERT_NE(cell, nullptr);
    const QPoint at = grid->mapFromScene(cell->sceneBoundingRect().center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, at);
}

class LumivaneWindowOverAFolder : public ::testing::Test
{
protected:
    // Both images selected, the light one current and open in the preview.
    void openBothInThePreview()
    {
        ThumbnailGroupView* grid = window_.gridView();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
        clickCell(grid, 0);
        clickCell(grid, 1, Qt::ControlModifier);
        // Inside the selection a plain click makes the second one current.
        clickCell(grid, 1);
        // Fitted, as it was left, the selection kept (Return would open it at 1:1).
        window_.ensurePreview();
        ASSERT_TRUE(waitFor([&] {
            PreviewItem* preview = window_.previewArea()->mainView()->scene()->previewItem();
            return preview && !preview->backgroundFittedPixmap().isNull();
        }));
    }

    // Both cells are in the grid with their renders.
    void waitForBothThumbnails()
    {
        ThumbnailGroupView* grid = window_.gridView();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
        ASSERT_TRUE(waitFor([&] {
            return grid->cellAt(0)->model()->hasRenderedImage() && grid->cellAt(1)->model()->hasRenderedImage();
        }));
    }

    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // A dark and a light image, so their thumbnails tell them apart.
        const struct
        {
            const char* name;
            const char* colour;
        } files[] = { { "dark.jpg", "xc:#202020" }, { "light.jpg", "xc:#d0d0d0" } };
        for (const auto& file : files) {
            const QString path = folder_.filePath(QLatin1String(file.name));
            ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", QLatin1String(file.colour), path }), 0);
            auto item = jpegItem(folder_.path(), QLatin1String(file.name), QSize(600, 400));
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // Its later panels come on the turns after.
        ASSERT_TRUE(waitFor([&] { return !window_.hasPendingPanels(); }));
    }

    // The thumbnails' renders end before the window goes: a window closed
    // with renders in flight is not safe yet.
    void TearDown() override
    {
        ThumbnailGroupView* grid = window_.gridView();
        EXPECT_TRUE(waitFor([&] {
            for (int position = 0; grid && position < items_.size(); ++position)
                if (ThumbnailGraphicsWidget* cell = grid->cellAt(position))
                    if (cell->model() && cell->model()->isRenderPending())
                        return false;
            return true;
        }));
        QTest::qWait(50);
    }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

TEST_F(LumivaneWindowOverAFolder, TwoClickedThumbnailsTakeOneKeyOfTheBasicPanelAsOneUndoStep)
{
    ThumbnailGroupView* grid = window_.gridView();
    // Each thumbnail is its own image's render: dark, then light.
    waitForBothThumbnails();
    if (HasFatalFailure())
        return;
    const QImage dark = grid->cellAt(0)->model()->displayPixmap().toImage();
    const QImage light = grid->cellAt(1)->model()->displayPixmap().toImage();
    EXPECT_LT(qGray(dark.pixel(dark.width() / 2, dark.height() / 2)), 60);
    EXPECT_GT(qGray(light.pixel(light.width() / 2, light.height() / 2)), 180);

    clickCell(grid, 0);
    clickCell(grid, 1, Qt::ControlModifier);
    QItemSelectionModel* selection = model_.selectionModel();
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
    EXPECT_EQ(selection->currentIndex().row(), 0);
    // A plain click inside the selection only moves the current image.
    clickCell(grid, 1);
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
    EXPECT_EQ(selection->currentIndex().row(), 1);
    EXPECT_TRUE(grid->cellAt(0)->model()->isSelected());
    EXPECT_TRUE(grid->cellAt(1)->model()->isCurrent());

    // Return opens the preview of the current image, the selection kept.
    QTest::keyClick(&window_, Qt::Key_Return);
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
    EXPECT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    MainWidget* area = window_.previewArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isActive());
    ASSERT_TRUE(waitFor([&] {
        PreviewItem* preview = area->mainView()->scene()->previewItem();
        return preview && !preview->backgroundFittedPixmap().isNull();
    }));
    const QImage shown = area->mainView()->scene()->previewItem()->backgroundFittedPixmap().toImage();
    EXPECT_GT(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)), 180);

    BasicPanel* basic = window_.basicPanel();
    ASSERT_NE(basic, nullptr);
    basic->setExpanded(true, false);
    basic->activateWindow();
    basic->setFocus();
    const int steps = undoer_.undoCount();
    QTest::keyClick(basic, Qt::Key_F);
    EXPECT_DOUBLE_EQ(items_.at(0)->params().value(Exposure).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(items_.at(1)->params().value(Exposure).toDouble(), 0.1);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // The preview of the light image follows its brighter edit.
    window_.Undo();
    EXPECT_DOUBLE_EQ(items_.at(0)->params().value(Exposure).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(items_.at(1)->params().value(Exposure).toDouble(), 0.0);
}

// A display-only change (new clipping or mask colours) draws the current
// item's thumbnail again and leaves the others as they were.
TEST_F(LumivaneWindowOverAFolder, RefreshingTheCurrentThumbnailRendersOnlyThatOneAgain)
{
    ThumbnailGroupView* grid = window_.gridView();
    waitForBothThumbnails();
    if (HasFatalFailure())
        return;
    // Nothing current: nothing to draw again.
    QSignalSpy darkDrawn(grid->cellAt(0)->model(), &ThumbnailModel::imageChanged);
    QSignalSpy lightDrawn(grid->cellAt(1)->model(), &ThumbnailModel::imageChanged);
    // A busy machine may still be sending finer renders: wait for quiet.
    ASSERT_TRUE(waitFor([&] {
        darkDrawn.clear();
        lightDrawn.clear();
        QTest::qWait(500);
        return darkDrawn.isEmpty() && lightDrawn.isEmpty() && !grid->cellAt(0)->model()->isRenderPending()
               && !grid->cellAt(1)->model()->isRenderPending();
    }));
    model_.selectionModel()->clearCurrentIndex();
    window_.refreshCurrentThumbnail();
    QTest::qWait(400);
    EXPECT_EQ(darkDrawn.count(), 0);

    clickCell(grid, 1);
    ASSERT_EQ(model_.selectionModel()->currentIndex().row(), 1);
    QTest::qWait(200);
    darkDrawn.clear();
    lightDrawn.clear();
    window_.refreshCurrentThumbnail();
    EXPECT_TRUE(waitFor([&] { return lightDrawn.count() > 0; }));
    QTest::qWait(200);
    EXPECT_EQ(darkDrawn.count(), 0);
}

// The scanner reads first what is on screen: the grid's thumbnails in the
// library, the filmstrip's while an image is edited.
TEST_F(LumivaneWindowOverAFolder, TheScannerLooksFirstAtTheThumbnailsOnScreenGridOrFilmstrip)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(window_.scanPrioritizer(), nullptr);
    const auto watched = [&] {
        auto* side = dynamic_cast<ThumbnailScanPriorityView*>(window_.scanPrioritizer()->view());
        return side ? side->groupView() : nullptr;
    };
    EXPECT_EQ(watched(), grid);
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
    clickCell(grid, 1);
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::PreviewPage; }));
    ASSERT_NE(window_.filmstripDock(), nullptr);
    EXPECT_EQ(watched(), window_.filmstripDock()->filmstrip());

    auto* gridButton = window_.findChild<QToolButton*>(QStringLiteral("gridButton"));
    ASSERT_NE(gridButton, nullptr);
    ASSERT_TRUE(waitFor([&] { return gridButton->isVisible(); }));
    QTest::mouseClick(gridButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::GridPage; }));
    EXPECT_EQ(watched(), grid);
}

// The commands that need a selection follow the number selected; the
// bottom dock's latch lights from two; an emptied selection on the preview
// page goes back to the grid.
TEST_F(LumivaneWindowOverAFolder, TheSelectionsCommandsFollowTheNumberSelected)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
    ASSERT_TRUE(window_.actions());
    QAction* reset = window_.actions()->action(QStringLiteral("reset"));
    ASSERT_TRUE(reset);
    QList<QAction*> needSelection;
    for (const char* command : { "auditionPresets", "toggleLayout" }) {
        needSelection << window_.actions()->action(QLatin1String(command));
        ASSERT_TRUE(needSelection.last()) << command;
    }
    ASSERT_TRUE(window_.fitAction());
    ASSERT_TRUE(window_.mainButtons());
    QPushButton* resetButton = window_.mainButtons()->resetButton();
    DockLatch* bottom = window_.dockMaster() ? window_.dockMaster()->latch(DockSide::DockBottom) : nullptr;
    ASSERT_TRUE(bottom);
    QAction* exportAction = window_.actions()->action(QStringLiteral("export"));

    model_.selectionModel()->clearSelection();
    EXPECT_FALSE(reset->isEnabled());
    for (QAction* action : needSelection)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(window_.fitAction()->isEnabled());
    EXPECT_FALSE(resetButton->isEnabled());
    if (exportAction) {
        EXPECT_FALSE(exportAction->isEnabled());
    }

    clickCell(grid, 0);
    EXPECT_TRUE(reset->isEnabled());
    for (QAction* action : needSelection)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(window_.fitAction()->isEnabled());
    EXPECT_TRUE(resetButton->isEnabled());
    if (exportAction) {
        EXPECT_TRUE(exportAction->isEnabled());
    }
    EXPECT_FALSE(bottom->isActive());
    clickCell(grid, 1, Qt::ControlModifier);
    EXPECT_TRUE(bottom->isActive());

    // Each page change says whether the grid shows.
    QSignalSpy gridShown(&window_, &FilterWindow::isGridChanged);
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    ASSERT_EQ(gridShown.count(), 1);
    EXPECT_FALSE(gridShown.takeFirst().at(0).toBool());
    model_.selectionModel()->clearSelection();
    EXPECT_FALSE(bottom->isActive());
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::GridPage; }, 2000));
    ASSERT_EQ(gridShown.count(), 1);
    EXPECT_TRUE(gridShown.takeFirst().at(0).toBool());

    // The capture-time commands, the copies of settings and the in-preview
    // tools need a current image.
    QList<QAction*> captureTime;
    for (const char* command : { "adjustCaptureTime", "revertCaptureTime", "copyAllSettings", "copySettings" }) {
        captureTime << window_.actions()->action(QLatin1String(command));
        ASSERT_TRUE(captureTime.last()) << command;
    }
    auto* toolbar = window_.findChild<ToolbarControlPanel*>();
    ASSERT_TRUE(toolbar);
    model_.selectionModel()->clearCurrentIndex();
    for (QAction* action : captureTime)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(toolbar->isEnabled());
    clickCell(grid, 1);
    for (QAction* action : captureTime)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(toolbar->isEnabled());
}

// An automatic selection (an import's files, a folder's pick) is brought
// into the grid's view.
TEST_F(LumivaneWindowOverAFolder, AnAutomaticSelectionIsScrolledIntoTheGridsView)
{
    for (int copy = 0; copy < 60; ++copy) {
        const QString name = QStringLiteral("copy%1.jpg").arg(copy, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(folder_.filePath(QStringLiteral("dark.jpg")), folder_.filePath(name)));
        auto item = jpegItem(folder_.path(), name, QSize(600, 400));
        items_ << item;
        model_.appendMediaItem(item);
    }
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(window_.gridAction());
    ASSERT_TRUE(window_.gridAction()->isChecked());
    const int last = model_.rowCount() - 1;
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) != nullptr; }));
    const auto inView = [&](int position) {
        ThumbnailGraphicsWidget* cell = grid->cellAt(position);
        return cell && grid->viewport()->rect().contains(
                           grid->mapFromScene(cell->sceneBoundingRect()).boundingRect().center());
    };
    model_.selectionModel()->setCurrentIndex(model_.index(last, 0), QItemSelectionModel::ClearAndSelect);
    grid->verticalScrollBar()->setValue(0);
    QTest::qWait(100);
    ASSERT_FALSE(inView(last));
    window_.onAutoSelected();
    EXPECT_TRUE(waitFor([&] { return inView(last); }, 3000));
}

TEST_F(LumivaneWindowOverAFolder, APickedVignetteCentreIsThePreviewsImagePointInBothImagesWithOneUndoStep)
{
    openBothInThePreview();
    auto* vignette = qobject_cast<VignettePanel*>(window_.panel("Vignette"));
    ASSERT_NE(vignette, nullptr);
    vignette->setExpanded(true, false);
    CenterPickButton* button = vignette->centerControl()->pickButton();
    // Without a vignette there is no centre to place.
    EXPECT_FALSE(button->isEnabled());
    vignette->activateWindow();
    vignette->setFocus();
    QTest::keyClick(vignette, Qt::Key_K);
    ASSERT_NE(items_.at(1)->params().value(fourCharCode("EXva")).toInt(), 0);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPicking());

    // A quarter in from the view's left and top: left and above the middle
    // of the fitted image.
    auto* view = window_.previewArea()->mainView()->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPoint local(viewport->width() * 3 / 8, viewport->height() * 3 / 8);
    const QPoint global = viewport->mapToGlobal(local);
    const QPointF expected = window_.previewArea()->normalizedImagePosAt(global);
    ASSERT_GT(expected.x(), 0.0);
    ASSERT_LT(expected.x(), 0.5);
    const int steps = undoer_.undoCount();
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_FALSE(button->isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QString text = VignetteCenterControl::pointText(expected.x(), expected.y());
    for (const auto& item : items_)
        EXPECT_EQ(item->params().value(fourCharCode("EXce")).toString(), text);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    window_.Undo();
    for (const auto& item : items_)
        EXPECT_EQ(item->params().value(fourCharCode("EXce")).toString(), "0.5 0.5");
}

// Holding Space shows the original: a running pick of the centre ends with
// the centre back in the middle as one undo step, and starts again when
// Space is let go.
TEST_F(LumivaneWindowOverAFolder, ShowingTheOriginalPausesAPickOfTheVignetteCentre)
{
    openBothInThePreview();
    auto* vignette = qobject_cast<VignettePanel*>(window_.panel("Vignette"));
    ASSERT_NE(vignette, nullptr);
    vignette->setExpanded(true, false);
    vignette->activateWindow();
    vignette->setFocus();
    QTest::keyClick(vignette, Qt::Key_K);
    CenterPickButton* button = vignette->centerControl()->pickButton();
    ASSERT_TRUE(button->isEnabled());
    auto* view = window_.previewArea()->mainView()->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPoint local(viewport->width() * 3 / 8, viewport->height() * 3 / 8);
    const auto centre = [&] { return items_.at(0)->params().value(fourCharCode("EXce")).toString(); };

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPicking());
    QMouseEvent move(QEvent::MouseMove, local, viewport->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_NE(centre(), QStringLiteral("0.5 0.5"));
    const int steps = undoer_.undoCount();
    view->setFocus();
    QTest::keyPress(viewport, Qt::Key_Space);
    ASSERT_TRUE(BaseGraphicsApplication::app()->isShowOriginalActivated());
    EXPECT_FALSE(button->isPicking());
    EXPECT_TRUE(button->isPickingPaused());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(centre(), QStringLiteral("0.5 0.5"));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    QTest::keyRelease(viewport, Qt::Key_Space);
    EXPECT_TRUE(button->isPicking());
    EXPECT_FALSE(button->isPickingPaused());
    button->setPicking(false);

    // With no pick running, showing the original changes nothing.
    QTest::keyPress(viewport, Qt::Key_Space);
    QTest::keyRelease(viewport, Qt::Key_Space);
    EXPECT_FALSE(button->isPicking());
    EXPECT_EQ(undoer_.undoCount(), steps + 1);

    // Pressed on the preview and let go over the panel: no point is fixed.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPicking());
    const QPoint global = viewport->mapToGlobal(local);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint overPanel = vignette->mapToGlobal(vignette->rect().center());
    ASSERT_NE(QApplication::widgetAt(overPanel), viewport);
    QMouseEvent release(QEvent::MouseButtonRelease, viewport->mapFromGlobal(overPanel), overPanel, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_FALSE(button->isPicking());
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
}

TEST_F(LumivaneWindowOverAFolder, AnOlderProcessVersionTakesTheTransformLayersAndOneUndoBringsThemBack)
{
    const int transform = fourCharCode("CrTx");
    for (const auto& item : items_) {
        MediaParams edit;
        edit.appendLayer();
        const MediaParams::Layer layer = edit.appendLayer();
        Q_UNUSED(layer);
        edit.setValue(1, transform, QStringLiteral("0 0 1 1"));
        item->setParams(edit);
    }
    openBothInThePreview();
    // The layers arrive as an edit of their own, as from the transform tool.
    model_.setRenderParamsAt({ model_.index(0, 0), model_.index(1, 0) }, QStringLiteral("Transform;;Applied"), true);
    PicklistWidget* versions = window_.processVersionPicklist();
    ASSERT_NE(versions, nullptr);
    // The user is asked before a layer goes; declining changes nothing.
    QStringList asked;
    bool agree = false;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.text();
        box.button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    const int shown = versions->currentIndex();
    const int steps = undoer_.undoCount();
    versions->editCurrentIndex(versions->findData(2));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("removed"))) << asked.first().toStdString();
    EXPECT_EQ(versions->currentIndex(), shown);
    EXPECT_EQ(undoer_.undoCount(), steps);
    for (const auto& item : items_) {
        EXPECT_EQ(item->params().findLayerWithKey(transform), 1);
        EXPECT_NE(item->params().value(fourCharCode("DPve")).toInt(), 2);
    }
    agree = true;
    versions->editCurrentIndex(versions->findData(2));
    EXPECT_EQ(asked.size(), 2);
    for (const auto& item : items_) {
        EXPECT_EQ(item->params().findLayerWithKey(transform), -1);
        EXPECT_EQ(item->params().value(fourCharCode("DPve")).toInt(), 2);
        EXPECT_EQ(item->params().value(fourCharCode("DPbv")).toInt(), 0);
    }
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    window_.Undo();
    for (const auto& item : items_) {
        EXPECT_EQ(item->params().findLayerWithKey(transform), 1);
        EXPECT_EQ(item->params().value(fourCharCode("DPve")).toInt(), 0);
    }
    LvMessageBox::setAnswerer({});
}

TEST_F(LumivaneWindowOverAFolder, CtrlWOpensTheBasicPanelAndPicksWhiteBalanceInThePreview)
{
    openBothInThePreview();
    BasicPanel* basic = window_.basicPanel();
    basic->setExpanded(false, false);
    ASSERT_NE(window_.pixelPickHandler(), nullptr);
    QAction* picker = window_.whiteBalancePickerAction();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->shortcut(), QKeySequence("Ctrl+W"));
    picker->trigger();
    EXPECT_TRUE(basic->isExpanded());
    EXPECT_TRUE(window_.pixelPickHandler()->isPicking());
    // Escape ends the pick with the pointer given back.
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_FALSE(window_.pixelPickHandler()->isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Escape goes back to the grid from the preview whichever of the window's
// views holds the keyboard focus.
TEST_F(LumivaneWindowOverAFolder, EscapeFromAFocusedViewGoesBackToTheGrid)
{
    openBothInThePreview();
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    QGraphicsView* view = window_.previewArea()->mainView()->graphicsView();
    // Two images in the preview bring the several-images notice; the
    // offscreen platform activates every window it shows, so the window
    // is made active again before its view takes the keys.
    QApplication::setActiveWindow(&window_);
    view->setFocus();
    ASSERT_TRUE(waitFor([&] { return view->hasFocus() || view->viewport()->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));

    // And from the grid itself, where a plug-in run cancels with it.
    ThumbnailGroupView* grid = window_.gridView();
    QApplication::setActiveWindow(&window_);
    grid->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid || QApplication::focusWidget() == grid->viewport(); }));
    QAction* backOut = window_.findChild<QAction*>(QStringLiteral("backOut"));
    ASSERT_NE(backOut, nullptr);
    QSignalSpy escapes(backOut, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
}

// The developer switch brings the Strips panel in after Tone Curve; the
// shared "Disable Grain" leaves the Grain panel built but unavailable.
TEST(LumivaneWindowSwitches, StripsWithTheDeveloperSwitchAndGrainUnavailableWhenDisabled)
{
    registerEditParameters();
    QSettings().setValue(QStringLiteral("Debug/ShowStripTab"), true);
    SharedSettings().setValue(QStringLiteral("FilterDialog/Lumivane/Disable Grain"), true);
    {
        SimpleMediaItemsModel model;
        LumivaneWindow window(nullptr, nullptr);
        window.setMediaItemsModel(&model);
        window.Init();
        // A window never shown makes its later panels when asked.
        window.buildPendingPanels();
        const QStringList panels = window.builtPanels();
        ASSERT_TRUE(panels.contains("Strips"));
        // In its catalogue place: after the LUT panel, before Vignette.
        EXPECT_EQ(panels.indexOf("Strips"), panels.indexOf("LUT") + 1);
        EXPECT_EQ(panels.indexOf("Vignette"), panels.indexOf("Strips") + 1);
        auto* range = window.findChild<QSlider*>(QStringLiteral("parameterRangeSlider"));
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->value(), 100);
        EXPECT_EQ(range->minimum(), 20);
        // At 40 % the Basic panel's exposure spans -2..2.
        ASSERT_NE(window.basicPanel(), nullptr);
        SliderControl* exposure = window.basicPanel()->sliderForKey(fourCharCode("CFex"));
        ASSERT_NE(exposure, nullptr);
        range->setValue(40);
        EXPECT_DOUBLE_EQ(exposure->maximum(), 2.0);
        EXPECT_DOUBLE_EQ(exposure->minimum(), -2.0);
        range->setValue(100);
        EXPECT_DOUBLE_EQ(exposure->maximum(), 5.0);
        EXPECT_FALSE(window.controlsForKey(fourCharCode("CCf2")).isEmpty());
        // Three dye strips: a switch, a colour and six colour sliders each.
        for (const char* strip : { "1", "2", "3" })
            for (const char* prefix : { "CFs", "CFd", "CFr", "CFy", "CFg", "CFc", "CFb", "CFm" }) {
                const QByteArray key = QByteArray(prefix) + strip;
                EXPECT_EQ(window.controlsForKey(LumivaneWindow::parameterKey(key.constData())).size(), 1)
                    << key.constData();
            }
        EXPECT_EQ(window.panel("Strips")->findChildren<ColorControl*>().size(), 3);
        window.panel("Strips")->setExpanded(true, false);
        window.panel("Strips")->resize(320, 1900);
        UiGrab::of(*window.panel("Strips"), QStringLiteral("strips-panel"));
        ASSERT_NE(window.panel("Grain"), nullptr);
        EXPECT_FALSE(window.panel("Grain")->isAvailable());
        EXPECT_FALSE(window.isGrainEnabled());
    }
    QSettings().remove(QStringLiteral("Debug/ShowStripTab"));
    SharedSettings().remove(QStringLiteral("FilterDialog/Lumivane/Disable Grain"));
    SimpleMediaItemsModel model;
    LumivaneWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model);
    window.Init();
    EXPECT_FALSE(window.builtPanels().contains("Strips"));
    EXPECT_TRUE(window.controlsForKey(fourCharCode("CCf2")).isEmpty());
    EXPECT_TRUE(window.panel("Grain")->isAvailable());
}

// The test panel is always built, and offered only with its developer switch.
TEST(LumivaneWindowSwitches, TheTestPanelIsOfferedOnlyWithItsDeveloperSwitch)
{
    registerEditParameters();
    if (!TestParameters::instance())
        TestParameters::create();
    for (const bool shown : { false, true }) {
        SCOPED_TRACE(shown);
        QSettings().setValue(QStringLiteral("Debug/ShowTestPanel"), shown);
        SimpleMediaItemsModel model;
        LumivaneWindow window(nullptr, nullptr);
        window.setMediaItemsModel(&model);
        window.Init();
        ControlPanel* panel = window.panel("Test");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isAvailable(), shown);
        EXPECT_EQ(window.builtPanels().last(), "Test");
        // Its controls are the window's: the first numbered parameter is edited there.
        EXPECT_FALSE(window.controlsForKey(fourCharCode("TEn0")).isEmpty());
        EXPECT_FALSE(window.controlsForKey(fourCharCode("TEen")).isEmpty());
        // Every slider's label is as wide as the longest name's.
        const QList<SliderControl*> sliders = panel->findChildren<SliderControl*>();
        ASSERT_EQ(sliders.size(), 20);
        for (SliderControl* slider : sliders)
            EXPECT_EQ(slider->label()->minimumWidth(), sliders.first()->label()->minimumWidth())
                << slider->labelText().toStdString();
        EXPECT_GT(sliders.first()->label()->minimumWidth(), 0);
    }
    QSettings().remove(QStringLiteral("Debug/ShowTestPanel"));
}

TEST_F(LumivaneWindowOverAFolder, TheGridExtendsWithShiftTogglesWithCtrlAndKnowsNoImagePointBesideItsCells)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
    // The background activity window reports on the grid's renderer.
    ASSERT_NE(window_.performanceReporter(), nullptr);
    QItemSelectionModel* selection = model_.selectionModel();
    const struct
    {
        int position;
        Qt::KeyboardModifiers modifiers;
        int selected;
        int current;
    } clicks[] = {
        // Shift ranges from the current image, which stays; Ctrl on the
        // current image takes it out and the current moves to the one left;
        // Ctrl adds without moving the current; a plain click inside the
        // selection only moves the current.
        { 1, Qt::NoModifier, 1, 1 },      { 0, Qt::ShiftModifier, 2, 1 }, { 1, Qt::ControlModifier, 1, 0 },
        { 1, Qt::ControlModifier, 2, 0 }, { 1, Qt::NoModifier, 2, 1 },  { 0, Qt::NoModifier, 2, 0 },
    };
    int step = 0;
    for (const auto& click : clicks) {
        SCOPED_TRACE(step++);
        clickCell(grid, click.position, click.modifiers);
        EXPECT_EQ(selection->selectedIndexes().size(), click.selected);
        EXPECT_EQ(selection->currentIndex().row(), click.current);
        EXPECT_EQ(grid->cellAt(click.current)->model()->isCurrent(), true);
    }
    // Below the two cells no thumbnail lies.
    const QPoint below = grid->viewport()->mapToGlobal(QPoint(5, grid->viewport()->height() - 5));
    EXPECT_EQ(grid->imagePointAt(false, below.x(), below.y()), qMakePair(-1.0, -1.0));
    const QPoint onFirst =
        grid->viewport()->mapToGlobal(grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    const auto middle = grid->imagePointAt(false, onFirst.x(), onFirst.y());
    EXPECT_NEAR(middle.first, 0.5, 0.05);
    EXPECT_NEAR(middle.second, 0.5, 0.05);
}

// A window closed while its thumbnails still render goes without a crash,
// and the renders it left are dropped.
TEST(LumivaneWindowLife, AWindowClosedWithThumbnailsInFlightGoesCleanly)
{
    registerEditParameters();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<std::shared_ptr<ImageMediaItem>> items;
    const QString first = folder.filePath(QStringLiteral("p0.jpg"));
    ASSERT_EQ(QProcess::execute("convert", { "-size", "1200x800", "gradient:#204060-#e0c080", first }), 0);
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        if (i > 0) {
            ASSERT_TRUE(QFile::copy(first, folder.filePath(name)));
        }
        items << jpegItem(folder.path(), name, QSize(1200, 800));
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SimpleMediaItemsModel model;
        Undoer undoer;
        for (const auto& item : items)
            model.appendMediaItem(std::make_shared<ImageMediaItem>(*item));
        {
            LumivaneWindow window(nullptr, nullptr);
            attachWindow(window, model, undoer);
            window.Init();
            window.resize(1400, 900);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(5 * round);
        }
        // What the cache finishes later has nobody to go to.
        QTest::qWait(300);
    }
}

TEST(VignetteCentreText, FractionsInTheShortestFormOfSixDigits)
{
    EXPECT_EQ(VignetteCenterControl::pointText(1.0 / 6, 0.5), "0.166667 0.5");
    EXPECT_EQ(VignetteCenterControl::pointText(0.00001, 1), "1e-05 1");
}

TEST_F(LumivaneWindowOverAFolder, ThePanelsStandInCatalogueOrderAndAbsentOnesAreSaidOnce)
{
    // The panels whose classes are built, in the catalogue's order.
    EXPECT_EQ(window_.builtPanels(),
              (QStringList { "Overall Intensity", "Toolbar", "Basic", "Sharpening", "Noise Reduction", "Color",
                             "Tone Curve", "LUT", "Vignette", "Overlays", "Focus", "Grain", "IR", "Bokeh",
                             "Lens Correction", "Defringe", "Transform", "Test" }));
    // Every identifier stands in the catalogue, in its order.
    int last = -1;
    for (const QString& identifier : window_.builtPanels()) {
        const int at = LumivaneWindow::panelCatalogue().indexOf(identifier);
        EXPECT_GT(at, last) << identifier.toStdString();
        last = at;
    }
    const QStringList skipped = window_.passedOverSteps();
    // Every panel of the catalogue is built now: none is said to be absent.
    for (const char* panelClass : { "OverlayPanel", "TransformPanel", "BokehRegionsControl" })
        EXPECT_EQ(skipped.count(QLatin1String(panelClass)), 0) << panelClass;
    for (const char* identifier : { "Tone Curve", "Focus", "Grain", "IR", "Bokeh" })
        EXPECT_NE(window_.findChild<QWidget*>(QStringLiteral("RollUpControl") + identifier), nullptr) << identifier;
    // No Strips panel without the developer switch.
    EXPECT_EQ(window_.panel("Strips"), nullptr);
    // The Overall Intensity panel stays open: it has no expander, and
    // Collapse All of its group passes it by.
    ControlPanel* intensity = window_.panel(QStringLiteral("Overall Intensity"));
    ASSERT_NE(intensity, nullptr);
    EXPECT_FALSE(intensity->isCollapsible());
    ASSERT_NE(intensity->panelGroup(), nullptr);
    intensity->panelGroup()->collapseAll();
    EXPECT_TRUE(intensity->expanded());
    // An image never edited takes the latest version.
    ASSERT_NE(window_.processVersionPicklist(), nullptr);
    ASSERT_TRUE(model_.selectionModel()->currentIndex().isValid());
    EXPECT_EQ(window_.processVersionPicklist()->currentText(), "2021 (v4)");
    EXPECT_TRUE(window_.grayToneCurveControl()->isHidden());
    EXPECT_FALSE(window_.colorToneCurveControl()->isHidden());
}

TEST_F(LumivaneWindowOverAFolder, GroupsOfARollUpAreSetApartByRulesAndARescanListsEveryPresetGroupAgain)
{
    PresetGroupbox* tone = nullptr;
    PresetGroupbox* split = nullptr;
    for (PresetGroupbox* box : window_.presetGroupboxes()) {
        if (box->set() == QLatin1String("Tone"))
            tone = box;
        else if (box->set() == QLatin1String("SplitToning"))
            split = box;
    }
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(split, nullptr);
    auto* rollUp = window_.findChild<BFRollUpControl*>(QStringLiteral("RollUpControlTone Curve"));
    ASSERT_NE(rollUp, nullptr);
    QBoxLayout* content = rollUp->contentLayout();
    const auto ruleBefore = [content](QWidget* box) -> QWidget* {
        const int at = content->indexOf(box);
        QWidget* before = at > 0 ? content->itemAt(at - 1)->widget() : nullptr;
        for (QWidget* child : before ? before->findChildren<QWidget*>() : QList<QWidget*>())
            if (child->property("HorizontalDivider").toBool())
                return before;
        return nullptr;
    };
    // The first group has none; the one after the tone group has its rule,
    // which shows and hides with it.
    EXPECT_EQ(ruleBefore(tone), nullptr);
    QWidget* rule = ruleBefore(split);
    ASSERT_NE(rule, nullptr);
    window_.panel(QStringLiteral("Tone Curve"))->setExpanded(true, false);
    ASSERT_TRUE(waitFor([&] { return split->isVisible(); }, 3000));
    EXPECT_TRUE(rule->isVisible());
    // The Focus panel: its preset row, then the Sharpen and Blur sections,
    // each after a rule.
    auto* focus = window_.findChild<BFRollUpControl*>(QStringLiteral("RollUpControlFocus"));
    ASSERT_NE(focus, nullptr);
    QStringList sequence;
    for (int at = 0; at < focus->contentLayout()->count(); ++at) {
        QWidget* item = focus->contentLayout()->itemAt(at)->widget();
        if (!item)
            continue;
        if (qobject_cast<PresetGroupbox*>(item))
            sequence << QStringLiteral("presets");
        else if (auto* box = qobject_cast<QGroupBox*>(item))
            sequence << box->objectName() + QStringLiteral(" ") + box->title()
                    + (box->isCheckable() ? QStringLiteral(" checkable") : QString());
        else if (item->findChild<QWidget*>() && item->findChild<QWidget*>()->property("HorizontalDivider").toBool())
            sequence << QStringLiteral("rule");
    }
    EXPECT_EQ(sequence,
              (QStringList { "presets", "rule", "SharpenGroupBox Sharpen", "rule", "BlurGroupBox Blur" }));

    // Presets an import brought in: every panel group lists its set again.
    ASSERT_TRUE(waitFor([&] {
        for (PresetGroupbox* box : window_.presetGroupboxes())
            if (box->isScanning())
                return false;
        return true;
    }));
    QStringList sets;
    for (PresetGroupbox* box : window_.presetGroupboxes())
        sets << box->set();
    // The panels that build their own group are among them.
    EXPECT_TRUE(sets.contains(QStringLiteral("Vignette"))) << sets.join(QLatin1Char(' ')).toStdString();
    window_.scanForImportedPartialPresets();
    for (PresetGroupbox* box : window_.presetGroupboxes())
        EXPECT_TRUE(box->isScanning()) << box->set().toStdString();
    EXPECT_TRUE(waitFor([&] { return !split->isScanning(); }));
}

TEST_F(LumivaneWindowOverAFolder, AGroupsPresetMenuClosedUnchosenLeavesTheEditAsItWas)
{
    const int amount = fourCharCode("EXva");
    // The edit a preset left: a vignette, not changed by hand since.
    for (const auto& item : items_) {
        MediaParams edit;
        edit.setValue(amount, -30);
        edit.setValue(EditKey::SettingModified, false);
        item->setParams(edit);
    }
    SettingsManager* library = SettingsManager::instance();
    ASSERT_NE(library, nullptr);
    MediaParams soft;
    soft.setValue(amount, 40);
    soft.setSettingInfo(QStringLiteral("Soft"), QString(), QString());
    ASSERT_TRUE(soft.saveToFile(library->userSettingsFolder() + QStringLiteral("/Vignette/Soft.r1o"),
                                QStringLiteral("Vignette")));
    PresetGroupbox* box = PresetGroupbox::find(QStringLiteral("Vignette"));
    ASSERT_NE(box, nullptr);
    window_.scanForImportedPartialPresets();
    ASSERT_TRUE(waitFor([&] { return !box->isScanning(); }));
    openBothInThePreview();
    window_.panel(QStringLiteral("Vignette"))->setExpanded(true, false);
    ASSERT_TRUE(waitFor([&] { return box->comboBox()->isVisible(); }, 3000));
    ASSERT_FALSE(window_.isSettingModified());

    QTest::mouseClick(box->comboBox(), Qt::LeftButton);
    QMenu* menu = box->presetsMenu();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 3000));
    QAction* hovered = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Soft"))
            hovered = action;
    ASSERT_NE(hovered, nullptr);
    const QPoint over = menu->actionGeometry(hovered).center();
    for (const QPoint& at : { over - QPoint(2, 0), over })
        UiInput::mouse(menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(waitFor([&] { return window_.currentParameters().value(amount).toInt() == 40; }, 3000));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }, 3000));

    EXPECT_FALSE(window_.isSettingModified());
    EXPECT_FALSE(window_.currentParameters().value(EditKey::SettingModified).toBool());
    EXPECT_EQ(window_.currentParameters().value(amount).toInt(), -30);
    for (const auto& item : items_) {
        EXPECT_FALSE(item->params().value(EditKey::SettingModified).toBool());
        EXPECT_EQ(item->params().value(amount).toInt(), -30);
    }
}

TEST_F(LumivaneWindowOverAFolder, HidingTheToolbarOrTheBokehPanelWhileOpenClosesIt)
{
    for (const char* identifier : { "Toolbar", "Bokeh" }) {
        SCOPED_TRACE(identifier);
        ControlPanel* panel = window_.panel(QLatin1String(identifier));
        ASSERT_NE(panel, nullptr);
        panel->setExpanded(true, false);
        ASSERT_TRUE(panel->isExpanded());
        panel->setShown(false, true);
        EXPECT_FALSE(panel->isExpanded());
        panel->setShown(true, false);
        EXPECT_FALSE(panel->isExpanded());
    }
}

TEST_F(LumivaneWindowOverAFolder, ThePresetGroupsOfGrainAndBokehFollowExactlyTheirControls)
{
    const struct
    {
        const char* set;
        QStringList keys;
    } cases[] = {
        { "Grain",
          { "CGst", "CGsh", "CGmi", "CGhi", "CGgo", "CGgc", "BWpu", "CGau", "CGff", "CGsr", "CGsa", "GrMi", "GrHi" } },
        { "BokehLens", { "BKmb", "BKsf", "BKtw", "BKcr", "BKbc", "BKro", "BKas", "BKht", "BKea" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        PresetGroupbox* box = nullptr;
        for (PresetGroupbox* candidate : window_.presetGroupboxes())
            if (candidate->set() == QLatin1String(c.set))
                box = candidate;
        ASSERT_NE(box, nullptr);
        QStringList keys;
        for (int key : box->controlledKeys()) {
            const unsigned code = unsigned(key);
            const char text[] = { char(code >> 24), char(code >> 16 & 0xff), char(code >> 8 & 0xff), char(code & 0xff) };
            keys << QString::fromLatin1(text, 4);
        }
        keys.sort();
        QStringList expected = c.keys;
        expected.sort();
        EXPECT_EQ(keys, expected);
    }
}

struct DependentCase
{
    const char* key;
    QVariant value;
    const char* dependent;
    bool enabled;
};

TEST_F(LumivaneWindowOverAFolder, ControlsFollowTheValuesTheyDependOn)
{
    const DependentCase cases[] = {
        { "CFbo", 0, "CFbr", false },   { "CFbo", 10, "CFbr", true },  { "CFbo", 0, "CFlb", false },
        { "CFsa", 0.0, "CFsr", false }, { "CFsa", 5.0, "CFst", true }, { "CFsa", 0.0, "CFsl", false },
        { "IRho", 0, "IRhg", false },   { "IRho", 30, "IRhg", true },  { "CFdg", 0, "CFdr", false },
        { "CFdg", 40, "CFda", true },   { "EXva", 0, "EXvs", false },  { "EXva", -20, "EXrn", true },
        { "CGst", 0.0, "CGsh", false }, { "CGst", 25.0, "CGgo", true },
    };
    for (const DependentCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " -> " + c.dependent);
        window_.updateDependentControls(LumivaneWindow::parameterKey(c.key), c.value);
        const QList<ParameterControl*> controls =
            window_.controlsForKey(LumivaneWindow::parameterKey(c.dependent));
        ASSERT_FALSE(controls.isEmpty());
        EXPECT_EQ(controls.first()->isEnabled(), c.enabled);
    }
    // Black and white swaps the tone curves and hides the colour-only controls.
    window_.updateDependentControls(fourCharCode("FiMO"), fourCharCode("e4bw"));
    EXPECT_FALSE(window_.grayToneCurveControl()->isHidden());
    EXPECT_TRUE(window_.colorToneCurveControl()->isHidden());
    EXPECT_TRUE(window_.sharpenBrightnessOnlyControl()->isHidden());
    EXPECT_TRUE(window_.grainColorVariationControl()->isHidden());
    window_.updateDependentControls(fourCharCode("FiMO"), fourCharCode("e4cf"));
    EXPECT_TRUE(window_.grayToneCurveControl()->isHidden());
    EXPECT_FALSE(window_.sharpenBrightnessOnlyControl()->isHidden());
}

// "Paste Settings from Previous" takes the adjustments its preferences page
// chose from the image that was current before, and nothing else.
TEST_F(LumivaneWindowOverAFolder, PasteSettingsFromPreviousTakesOnlyTheChosenAdjustments)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }));
    auto* manager = window_.findChild<PastePreviousManager*>();
    ASSERT_NE(manager, nullptr);
    // The layer category of the choice that holds the exposure.
    int basic = -1;
    for (const AdjustmentCategory* category : SelectAdjustmentsSettings::categories())
        if (!category->isBase() && category->keys().contains(Exposure))
            basic = category->id();
    ASSERT_NE(basic, -1);
    QAction* paste = window_.actions()->action("pasteSettingsFromPrevious");
    ASSERT_NE(paste, nullptr);

    clickCell(grid, 0);
    BasicPanel* panel = window_.basicPanel();
    ASSERT_NE(panel, nullptr);
    panel->setExpanded(true, false);
    panel->activateWindow();
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_F);
    ASSERT_DOUBLE_EQ(items_.at(0)->params().value(Exposure).toDouble(), 0.1);
    clickCell(grid, 1);

    // The basic adjustments left out: the exposure stays.
    manager->selectAdjustmentsSettings()->setLayerAdjustments({ SelectLayerAdjustments(true, { { basic, false } }) });
    paste->trigger();
    EXPECT_DOUBLE_EQ(items_.at(1)->params().value(Exposure).toDouble(), 0.0);
    // The default choice takes the layer's adjustments.
    manager->resetToDefaults();
    paste->trigger();
    EXPECT_DOUBLE_EQ(items_.at(1)->params().value(Exposure).toDouble(), 0.1);
}

// The Color panel opened, and its colour editor.
ColorEditorWidget* expandedColourEditor(LumivaneWindow& window)
{
    auto* color = qobject_cast<ColorPanel*>(window.panel(QStringLiteral("Color")));
    if (!color)
        return nullptr;
    color->setExpanded(true, false);
    QCoreApplication::processEvents();
    return color->colorEditor();
}

} // namespace

// The LUT panel's Browse opens the LUT browser over the current image; a
// cancelled browser with no LUT in use changes no edit.
TEST_F(LumivaneWindowOverAFolder, TheLutPanelsBrowseOpensTheLutBrowserOnTheCurrentImage)
{
    auto* lut = qobject_cast<LUTPanel*>(window_.panel(QStringLiteral("LUT")));
    ASSERT_NE(lut, nullptr);
    lut->setExpanded(true, false);
    ASSERT_TRUE(model_.selectionModel()->currentIndex().isValid());
    QTRY_VERIFY(lut->browseButton()->isVisibleTo(lut));
    EXPECT_TRUE(lut->browseButton()->isEnabled());
    const int steps = undoer_.undoCount();
    QString shownTitle;
    whenModal<LUTBrowser>([&](LUTBrowser* browser) {
        shownTitle = browser->windowTitle();
        browser->reject();
    });
    lut->browseButton()->click();
    EXPECT_FALSE(shownTitle.isNull());
    EXPECT_EQ(undoer_.undoCount(), steps);
}

// The Overlays panel stands in the window with Ctrl+8; its switch turns the
// overlay stage off for the current image in one undo step.
TEST_F(LumivaneWindowOverAFolder, TheOverlaysSwitchTurnsTheOverlayStageOffInOneStep)
{
    auto* overlays = qobject_cast<OverlayPanel*>(window_.panel(QStringLiteral("Overlays")));
    ASSERT_NE(overlays, nullptr);
    ASSERT_NE(overlays->shortcutAction(), nullptr);
    EXPECT_EQ(overlays->shortcutAction()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_8));
    overlays->setExpanded(true, false);
    ASSERT_TRUE(model_.selectionModel()->currentIndex().isValid());
    const int row = model_.selectionModel()->currentIndex().row();
    CheckboxControl* control = overlays->rollUp()->toggle();
    QAbstractButton* toggle = control->checkBox() ? static_cast<QAbstractButton*>(control->checkBox())
                                                  : static_cast<QAbstractButton*>(control->toolButton());
    ASSERT_NE(toggle, nullptr);
    QTRY_VERIFY(toggle->isVisible());
    ASSERT_TRUE(toggle->isChecked());
    const int steps = undoer_.undoCount();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() / 2, toggle->height() / 2));
    EXPECT_FALSE(items_.at(row)->params().value(fourCharCode("TXen")).toBool());
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    window_.Undo();
    EXPECT_TRUE(items_.at(row)->params().value(fourCharCode("TXen")).toBool());
}

// An overlay switched on below the transform layer asks for a layer of its
// own: the window makes it on top, named for the overlays.
TEST_F(LumivaneWindowOverAFolder, TheLayerMadeForAnOverlayIsNamedOverlays)
{
    auto* overlays = qobject_cast<OverlayPanel*>(window_.panel(QStringLiteral("Overlays")));
    ASSERT_NE(overlays, nullptr);
    LayersTableModel* layers = window_.layersModel();
    ASSERT_NE(layers, nullptr);
    ASSERT_TRUE(model_.selectionModel()->currentIndex().isValid());
    const int row = model_.selectionModel()->currentIndex().row();
    const int before = layers->layerCount();
    QTest::qWait(10); // the connection is made once the layers panel exists
    ASSERT_TRUE(QMetaObject::invokeMethod(overlays, "appendLayer"));
    ASSERT_TRUE(waitFor([&] { return layers->layerCount() == before + 1; }, 5000));
    const MediaParams& edit = items_.at(row)->params();
    ASSERT_GT(edit.layerCount(), 0);
    EXPECT_EQ(edit.layer(edit.layerCount() - 1).displayName(), QStringLiteral("Overlays"));
}

// The colour editor in the window has its presets, and its Show Overlay
// puts the preview into the colour-edit display and back.
TEST_F(LumivaneWindowOverAFolder, TheColourEditorsOverlayTurnsThePreviewsColourEditDisplayOnAndOff)
{
    ColorEditorWidget* editor = expandedColourEditor(window_);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isActive());
    EXPECT_TRUE(editor->presetButton()->isEnabled());
    ASSERT_TRUE(model_.selectionModel()->currentIndex().isValid());
    const int steps = undoer_.undoCount();
    editor->showOverlayBox()->click();
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0x8000);
    // What the render reads is the colour-edit display.
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayParamsRole)
                  .value<DisplayParams>()
                  .value(fourCharCode("BKpm"))
                  .toInt(),
              fourCharCode("PVce"));
    editor->showOverlayBox()->click();
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0);
    // Display only: nothing for the undo stack.
    EXPECT_EQ(undoer_.undoCount(), steps);
}

TEST_F(LumivaneWindowOverAFolder, TheColourEditorHasTheRangeStripsAndDrawsItsOverlayAsItsOwnOptionsSay)
{
    ColorEditorWidget* editor = expandedColourEditor(window_);
    ASSERT_NE(editor, nullptr);
    // A strip with every range control of both sides, under its label.
    for (const char* side : { "from", "to" })
        for (const char* axis : { "Luminance", "Saturation", "Hue" }) {
            const QString name = QLatin1String(side) + QLatin1String(axis) + QStringLiteral("RangeTools");
            auto* strip = editor->findChild<QWidget*>(name);
            ASSERT_NE(strip, nullptr) << name.toStdString();
            auto* control = editor->findChild<QuadParameterControl*>(QString::fromLatin1(axis).toLower()
                                                                    + (*side == 'f' ? "FromRange" : "ToRange"));
            ASSERT_NE(control, nullptr) << name.toStdString();
            EXPECT_TRUE(control->isAncestorOf(strip)) << name.toStdString();
        }
    editor->resize(708, 450);
    UiGrab::of(*editor, QStringLiteral("colour-editor"));
    // The edits are swatches: the plus adds one, the cell menu matches it
    // on cumulative values.
    auto* swatches = qobject_cast<ConstraintChooserWidget*>(editor->chooser());
    ASSERT_NE(swatches, nullptr);
    const int before = editor->colorEdits().numEdits();
    QTest::mouseClick(swatches->addButton(), Qt::LeftButton);
    ASSERT_EQ(editor->colorEdits().numEdits(), std::max(before, 1) + 1);
    const int added = editor->colorEdits().numEdits();
    EXPECT_EQ(editor->activeIndex(), added);
    EXPECT_NE(swatches->swatch(added), nullptr);
    std::unique_ptr<QMenu> menu(swatches->buildMenu(added));
    QAction* cumulative = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Match on cumulative values"))
            cumulative = action;
    ASSERT_NE(cumulative, nullptr);
    EXPECT_FALSE(cumulative->isChecked());
    cumulative->trigger();
    ColorEdit edit;
    editor->colorEdits().colorEditAt(added - 1, edit);
    EXPECT_EQ(edit.compositingMode, 1);
    menu.reset();
    editor->resize(editor->minimumSize());
    editor->grab().save(UiGrab::keptPath(QStringLiteral("colour-editor-with-mask-tools")));
    // The brush button is the window's Brush action.
    ASSERT_NE(editor->brushButton(), nullptr);
    EXPECT_EQ(editor->brushButton()->defaultAction(), window_.brushPanelAction());
    // The overlay's own options, not the brush mask's, colour the overlay.
    auto* options = editor->findChild<MaskTools*>(QStringLiteral("overlayMaskTools"));
    ASSERT_NE(options, nullptr);
    // The display options are the user's settings: put back for later tests.
    struct Restore
    {
        float mask = MaskDisplaySettings(false).hue();
        float overlay = MaskDisplaySettings(true).hue();
        ~Restore()
        {
            MaskDisplaySettings(false).setHue(mask);
            MaskDisplaySettings(true).setHue(overlay);
        }
    } restore;
    options->settings().setHue(0.5f);
    MaskDisplaySettings(false).setHue(0.25f);
    editor->showOverlayBox()->click();
    ASSERT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0x8000);
    MainScene* scene = window_.previewArea() ? window_.previewArea()->mainView()->scene() : nullptr;
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().hue, 0.5f);
    // A change of the options reaches the preview at once.
    options->settings().setHue(0.75f);
    emit options->optionsChanged();
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().hue, 0.75f);
    editor->showOverlayBox()->click();
}

// The window's own overlay colour setters (as the histogram and the mask
// tools call them) reach the colour-edit display the preview draws, at once.
TEST_F(LumivaneWindowOverAFolder, TheWindowsOverlayColourSettersRepaintTheColourEditDisplay)
{
    openBothInThePreview();
    ColorEditorWidget* editor = expandedColourEditor(window_);
    ASSERT_NE(editor, nullptr);
    // The display options are the user's settings: put back for later tests.
    struct Restore
    {
        DisplayParams::ColorRangeOverlay overlay = MaskDisplaySettings(true).overlay();
        ~Restore()
        {
            MaskDisplaySettings options(true);
            options.setHue(overlay.hue);
            options.setMode(overlay.mode);
            options.setGreyscale(overlay.greySwitch);
            options.setHueOpacity(overlay.colorOpacity);
        }
    } restore;
    window_.setOverlayMode(0);
    window_.setOverlayIsGreyscale(false);
    window_.setOverlayHueOpacity(1.0f);
    window_.setOverlayHue(0.0f);
    editor->showOverlayBox()->click();
    ASSERT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0x8000);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().hue, 0.0f);
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().colorOpacity, 1.0f);
    const QByteArray redHash = scene->displayParams().hashBytes();
    // Blue: the preview's display and its render key follow, so the overlay
    // is rendered again rather than found under the red one.
    window_.setOverlayHue(2.0f / 3.0f);
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().hue, 2.0f / 3.0f);
    EXPECT_NE(scene->displayParams().hashBytes(), redHash);
    // Painted with that colour: the overlay composite of the shown options.
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(qRgb(208, 208, 208));
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(MaskOverlay::composite(image, mask, QPoint(), scene->displayParams().colorRangeOverlay()));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(208, 208, 208));
    // Refused values leave the display as it is.
    window_.setOverlayHue(1.5f);
    EXPECT_FLOAT_EQ(scene->displayParams().colorRangeOverlay().hue, 2.0f / 3.0f);
    editor->showOverlayBox()->click();
}

// The current image's thumbnail as the page shown draws it: the grid's cell,
// then the filmstrip's once the preview is open.
TEST_F(LumivaneWindowOverAFolder, TheCurrentViewsPictureIsTheThumbnailOfThePageShown)
{
    waitForBothThumbnails();
    ThumbnailGroupView* grid = window_.gridView();
    clickCell(grid, 1);
    ASSERT_EQ(window_.centralPage(), FilterWindow::GridPage);
    ASSERT_TRUE(waitFor([&] { return !window_.currentViewPixmap().isNull(); }));
    EXPECT_EQ(window_.currentViewPixmap().toImage(), grid->currentThumbnailPixmap().toImage());
    openBothInThePreview();
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    ASSERT_TRUE(window_.filmstripDock() && window_.filmstripDock()->filmstrip());
    ThumbnailGroupView* strip = window_.filmstripDock()->filmstrip();
    ASSERT_TRUE(waitFor([&] { return !strip->currentThumbnailPixmap().isNull(); }));
    EXPECT_EQ(window_.currentViewPixmap().toImage(), strip->currentThumbnailPixmap().toImage());
}
