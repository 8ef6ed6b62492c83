// The brush in the assembled editing window over a real JPEG with an
// adjustment layer: F5 opens the Brush panel over the preview, a drag paints
// the layer's mask, Show Mask shows it on the preview, the eraser takes part
// of it away, undo brings the painted mask back in one step, and the mask is
// what the image's sidecar carries when the image is read again.
#include "ActionCatalogue.h"
#include "BFXmpPathInfo.h"
#include "BaseGraphicsApplication.h"
#include "GraphicsBrushCursorItem.h"
#include "BrushManager.h"
#include "BrushStroke.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEditorMaskTools.h"
#include "CoordinatePolygon.h"
#include "CustomSlider.h"
#include "DrawingTool.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "MediaCacheActiveItems.h"
#include "DoubleSliderControl.h"
#include "InPreviewRegionsControl.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaItemsModel.h"
#include "MetaDataIO.h"
#include "PicklistWidget.h"
#include "PolygonPreviewControl.h"
#include "PreviewItem.h"
#include "RangePresetManager.h"
#include "SegmentationModel.h"
#include "SegmentationPanel.h"
#include "SegmentationRegion.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "StrokeList.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "Undoer.h"
#include "VirtualMediaItem.h"
#include "WindowPresets.h"
#include "XMPLibInitContainer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <string>

#include <gtest/gtest.h>

namespace {

const int kStrokes = fourCharCode("BRst");

StrokeList maskOf(const MediaParams& edit, int layer)
{
    return StrokeList::fromVariant(edit.value(kStrokes, layer));
}

class LumivaneWindowMasks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerEditParameters();
        // As the program does at start: masks are stroke lists in every edit.
        StrokeList::installEditServices();
        static XMPLibInitContainer xmp;
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("harbour.jpg"));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "gradient:#c08040-#4060c0", path_ }), 0);
        item_ = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
        item_->setMasterId(item_->id());
        MediaFile file(FilePathString(folder_.path() + QLatin1Char('/'), QStringLiteral("harbour.jpg")));
        file.setFileType(3);
        item_->setMediaFile(file);
        item_->setFilePath(FilePathString(path_));
        item_->mediaFile().setHash(QUuid::createUuid());
        item_->setFolder(folder_.path() + QLatin1Char('/'));
        item_->setFileName(QStringLiteral("harbour.jpg"));
        item_->setFilled(true);
        // A brightening layer over the base, not yet masked.
        MediaParams edit;
        edit.appendLayer();
        edit.setCurrentLayer(1);
        edit.setValue(1, fourCharCode("CFex"), 1.5);
        item_->setParams(edit);
        model_.appendMediaItem(item_);
        // The preview opens fitted, as in a fresh home: every window of the
        // run shares one, and the scene brings back the zoom the last
        // window closed with.
        QSettings settings;
        for (const QString& group : settings.childGroups())
            if (group.startsWith(QLatin1String("MainScene-")))
                settings.remove(group);
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // The image opened from the grid into the preview, as a user does.
        ThumbnailGroupView* grid = window_.gridView();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->cellAt(0) != nullptr; }, 20000));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
        // Fitted, as it was left (Return would open it at 1:1).
        window_.ensurePreview();
        ASSERT_TRUE(QTest::qWaitFor([&] { return image() && !image()->backgroundFittedPixmap().isNull(); }, 20000));
    }

    // Renders in flight end before the window goes.
    void TearDown() override
    {
        ThumbnailGroupView* grid = window_.gridView();
        (void)QTest::qWaitFor([&] {
            ThumbnailGraphicsWidget* cell = grid ? grid->cellAt(0) : nullptr;
            return !cell || !cell->model() || !cell->model()->isRenderPending();
        }, 20000);
        QTest::qWait(50);
    }

    QGraphicsView* view() const { return window_.previewArea()->mainView()->graphicsView(); }
    PreviewItem* image() const { return window_.previewArea()->mainView()->scene()->previewItem(); }

    // Where a point of the image, in fractions of it, is on the view.
    QPoint onView(double fx, double fy) const
    {
        const QRectF shown = image()->mapRectToScene(image()->boundingRect());
        return view()->mapFromScene(shown.topLeft() + QPointF(shown.width() * fx, shown.height() * fy));
    }

    // The Brush panel opened from its action: its control, or null.
    // A closed selection triangle drawn with the polygon tool, point by
    // point as the user clicks it; false when the tool did not open.
    bool drawSelectionTriangle(InPreviewBrushControl* brush)
    {
        brush->onToolClicked(DrawingTool::PolygonIncludeTool);
        if (!brush->selectionSubPanelAction()->isChecked())
            return false;
        for (const QPointF& p : { QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.5, 0.7), QPointF(0.3, 0.3) })
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, onView(p.x(), p.y()));
        return true;
    }

    InPreviewBrushControl* openBrushPanel()
    {
        InPreviewBrushControl* brush = window_.brushControl();
        if (brush)
            window_.brushPanelAction()->trigger();
        return brush && InPreviewBrushControl::isBrushPanelActive() ? brush : nullptr;
    }

    // A look at the window for the record, then the panel closes.
    void grabAndClose(const QString& path)
    {
        QTest::qWait(300);
        window_.grab().save(path);
        window_.brushPanelAction()->trigger();
    }

    // A lasso dragged round a box of the image, in fractions of it, and
    // let go a little short of its start.
    void dragLasso(double left, double top, double right, double bottom)
    {
        QWidget* viewport = view()->viewport();
        const QList<QPointF> corners { { left, top }, { right, top }, { right, bottom }, { left, bottom },
                                       { left, top + 0.02 } };
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(left, top));
        for (int c = 1; c < corners.size(); ++c)
            for (int i = 1; i <= 10; ++i) {
                const QPointF p = corners[c - 1] + (corners[c] - corners[c - 1]) * (i / 10.0);
                QMouseEvent move(QEvent::MouseMove, onView(p.x(), p.y()), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(viewport, &move);
            }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(left, top + 0.02));
    }

    void drag(double fromX, double toX, double y)
    {
        QWidget* viewport = view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(fromX, y));
        for (int i = 1; i <= 10; ++i) {
            QMouseEvent move(QEvent::MouseMove, onView(fromX + (toX - fromX) * i / 10.0, y), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(toX, y));
    }

    QTemporaryDir folder_;
    QString path_;
    std::shared_ptr<ImageMediaItem> item_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

} // namespace

TEST_F(LumivaneWindowMasks, APaintedMaskShowsErasesUndoesAndComesBackFromTheSidecar)
{
    InPreviewBrushControl* brush = window_.brushControl();
    ASSERT_NE(brush, nullptr);
    QAction* panel = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("brushPanel"));
    ASSERT_EQ(panel, window_.brushPanelAction());
    EXPECT_EQ(panel->shortcut(), QKeySequence(Qt::Key_F5));

    // F5 opens the panel; the brush lies over the preview image.
    QTest::keyClick(&window_, Qt::Key_F5);
    if (!panel->isChecked())
        panel->trigger(); // the offscreen platform may not route the key to the window's shortcut
    ASSERT_TRUE(panel->isChecked());
    EXPECT_TRUE(InPreviewBrushControl::isBrushPanelActive());
    // The media cache keeps the image's stage results while the brush is open.
    EXPECT_TRUE(MediaCacheActiveItems::brushToolActive());
    ASSERT_TRUE(image());
    EXPECT_EQ(brush->parentItem(), image());
    EXPECT_TRUE(brush->QWidget::isVisible());
    QTest::qWait(500);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-brush-panel")));
    brush->grab().save(UiGrab::keptPath(QStringLiteral("masks-brushing-panel")));
    // The colour constraints, unfolded and folded again.
    auto* constraints = brush->findChild<QToolButton*>(QStringLiteral("colorConstraintsDisclosureButton"));
    ASSERT_NE(constraints, nullptr);
    const bool wasOpen = constraints->isChecked();
    if (!wasOpen)
        QTest::mouseClick(constraints, Qt::LeftButton);
    // The Selection sub-panel, and back to the brush.
    brush->selectionSubPanelAction()->trigger();
    QTest::qWait(100);
    brush->grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-panel")));
    brush->brushSubPanelAction()->trigger();
    QTest::qWait(100);
    brush->grab().save(UiGrab::keptPath(QStringLiteral("masks-brushing-panel-constraints")));
    if (!wasOpen)
        QTest::mouseClick(constraints, Qt::LeftButton);
    // The Selection sub-panel, and back to the brush.
    brush->selectionSubPanelAction()->trigger();
    QTest::qWait(100);
    brush->grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-panel")));
    brush->brushSubPanelAction()->trigger();

    // A stroke across the middle: one undo step, the layer's mask in the edit.
    const int steps = undoer_.undoCount();
    brush->brushManager()->setWidth(8);
    brush->brushManager()->setFeathering(0);
    brush->brushManager()->setPressure(100);
    drag(0.2, 0.8, 0.5);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    StrokeList painted = maskOf(item_->params(), 1);
    ASSERT_EQ(painted.count(), 1);
    ASSERT_EQ(painted.strokes().at(0)->type(), int(Stroke::BrushKind));
    const auto* stroke = static_cast<const BrushStroke*>(painted.strokes().at(0));
    EXPECT_FALSE(stroke->isErasing());
    EXPECT_NEAR(stroke->points().first().x(), 0.2, 0.01);
    EXPECT_NEAR(stroke->points().first().y(), 0.5, 0.01);
    EXPECT_GT(stroke->points().size(), 5);
    // The base layer's mask is untouched.
    EXPECT_TRUE(maskOf(item_->params(), 0).isEmpty());

    // The preview brightens along the stroke only: the same row of the
    // vertical gradient, painted and not.
    const auto brightness = [&](double fx, double fy) {
        const QImage shown = view()->viewport()->grab().toImage();
        return qGray(shown.pixel(onView(fx, fy)));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness(0.5, 0.5) > brightness(0.1, 0.5) + 10; }, 20000))
        << brightness(0.5, 0.5) << " " << brightness(0.1, 0.5);
    EXPECT_NEAR(brightness(0.5, 0.2), brightness(0.1, 0.2), 3);

    // Show Mask: the render brings the layer's mask and the preview tints
    // the stroke (the mask options' default, red at 30 %), nothing else.
    const auto shownAt = [&](double fx, double fy) {
        return view()->viewport()->grab().toImage().pixel(onView(fx, fy));
    };
    const QRgb plainOn = shownAt(0.5, 0.5);
    const QRgb plainOff = shownAt(0.5, 0.2);
    brush->showMaskAction()->trigger();
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::LayerToShowRole).toInt(), 1);
    EXPECT_TRUE(model_.displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return qRed(shownAt(0.5, 0.5)) > qRed(plainOn) + 8 && qBlue(shownAt(0.5, 0.5)) < qBlue(plainOn) - 20; },
        20000))
        << qRed(shownAt(0.5, 0.5)) << " " << qRed(plainOn);
    EXPECT_NEAR(qRed(shownAt(0.5, 0.2)), qRed(plainOff), 4);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-mask-shown")));
    brush->showMaskAction()->trigger();

    // The eraser takes the right half away again: a second step.
    QTest::mouseClick(brush->eraserButton(), Qt::LeftButton);
    EXPECT_TRUE(brush->brushManager()->eraser());
    drag(0.5, 0.8, 0.5);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
    const StrokeList erased = maskOf(item_->params(), 1);
    ASSERT_EQ(erased.count(), 2);
    EXPECT_TRUE(erased.strokes().at(1)->isErasing());

    // Undo: the painted mask is back, in the edit and in the panel.
    window_.Undo();
    EXPECT_EQ(maskOf(item_->params(), 1), painted);
    EXPECT_EQ(brush->strokeList(), painted);

    // The sidecar carries it: an image read from it has the same mask.
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList { item_ }), nullptr), MetaDataIO::SideCarWritten);
    auto reopened = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
    reopened->setFilePath(FilePathString(path_));
    BFXmpPathInfo info { FilePathString(path_) };
    info.setXmpPath(MetaDataIO::SideCarWritePath(*item_).toString(), BFXmpPathInfo::XmpCurrentVersion);
    VirtualMediaItem read(MediaList { reopened });
    MetaDataIO().PushMetaData(read, info);
    ASSERT_EQ(reopened->params().layerCount(), 2);
    EXPECT_EQ(maskOf(reopened->params(), 1).toString(), painted.toString());

    // F5 again closes the panel and the mask display with it.
    brush->showMaskAction()->trigger();
    panel->trigger();
    EXPECT_FALSE(InPreviewBrushControl::isBrushPanelActive());
    EXPECT_FALSE(MediaCacheActiveItems::brushToolActive());
    EXPECT_FALSE(model_.displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool());
    EXPECT_FALSE(brush->QGraphicsItem::isVisible());
}

TEST_F(LumivaneWindowMasks, AGradientRegionClickedOnThePreviewBrightensAroundItInOneStep)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    // The layers panel's model came with the opening.
    if (window_.layersPanel()) {
        EXPECT_EQ(brush->layersModel(), window_.layersPanel()->layersModel());
    }
    brush->gradientSubPanelAction()->trigger();
    const int steps = undoer_.undoCount();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, onView(0.3, 0.5));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    const StrokeList mask = maskOf(item_->params(), 1);
    ASSERT_EQ(mask.count(), 1);
    EXPECT_EQ(mask.strokes().at(0)->type(), int(Stroke::RadialKind));
    EXPECT_FALSE(mask.isInverted());

    const auto brightness = [&](double fx, double fy) {
        const QImage shown = view()->viewport()->grab().toImage();
        return qGray(shown.pixel(onView(fx, fy)));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness(0.3, 0.5) > brightness(0.9, 0.5) + 10; }, 20000))
        << brightness(0.3, 0.5) << " " << brightness(0.9, 0.5);
    QTest::qWait(300);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-gradient")));

    // One undo takes the region away, from the edit and from the preview's handles.
    window_.Undo();
    EXPECT_TRUE(maskOf(item_->params(), 1).isEmpty());
    EXPECT_EQ(brush->regionsControl()->regionList().count(), 0);
    window_.brushPanelAction()->trigger();
}

TEST_F(LumivaneWindowMasks, APaintedMaskConvertsToOneSelectionPolygonThroughARealRender)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    // The panel comes back on the sub-panel it was left on.
    if (!brush->brushSubPanelAction()->isChecked())
        brush->brushSubPanelAction()->trigger();
    brush->brushManager()->setWidth(20);
    brush->brushManager()->setFeathering(0);
    brush->brushManager()->setPressure(100);
    drag(0.3, 0.7, 0.5);
    const int steps = undoer_.undoCount();
    brush->maskToPolygonAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return maskOf(item_->params(), 1).indexOfFirst(Stroke::SegmentationKind) == 0; },
                                20000));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    const StrokeList converted = maskOf(item_->params(), 1);
    ASSERT_EQ(converted.count(), 1);
    const auto* region = static_cast<const SegmentationRegion*>(converted.strokes().at(0));
    ASSERT_EQ(region->polygons().size(), 1);
    // The traced outline lies round the stroke: across its length, near the middle row.
    double left = 1;
    double right = -1;
    for (const CoordinateData& c : region->polygons().first()->coordinateData()) {
        left = std::min(left, c._coordinate.x());
        right = std::max(right, c._coordinate.x());
        EXPECT_NEAR(c._coordinate.y(), 0.0, 0.3);
    }
    EXPECT_NEAR(left, -0.4, 0.15);
    EXPECT_NEAR(right, 0.4, 0.15);
    EXPECT_TRUE(brush->selectionSubPanelAction()->isChecked());
    grabAndClose(UiGrab::keptPath(QStringLiteral("masks-window-converted")));
}

TEST_F(LumivaneWindowMasks, ALassoIsTracedIntoAPolygonThroughARealRender)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->onToolClicked(DrawingTool::LassoTool);
    ASSERT_TRUE(brush->selectionSubPanelAction()->isChecked());
    // A box-shaped lasso round the image's middle.
    QWidget* viewport = view()->viewport();
    const QList<QPointF> corners { { 0.3, 0.3 }, { 0.7, 0.3 }, { 0.7, 0.7 }, { 0.3, 0.7 }, { 0.3, 0.32 } };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.3, 0.3));
    for (int c = 1; c < corners.size(); ++c)
        for (int i = 1; i <= 10; ++i) {
            const QPointF p = corners[c - 1] + (corners[c] - corners[c - 1]) * (i / 10.0);
            QMouseEvent move(QEvent::MouseMove, onView(p.x(), p.y()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.3, 0.32));
    const auto marks = [&] {
        const StrokeList mask = brush->strokeList();
        const int at = mask.indexOfFirst(Stroke::SegmentationKind);
        return at < 0 ? 0 : static_cast<const SegmentationRegion*>(mask.strokes().at(at))->polygons().size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == 2; }, 20000));
    const StrokeList mask = brush->strokeList();
    const auto* region =
        static_cast<const SegmentationRegion*>(mask.strokes().at(mask.indexOfFirst(Stroke::SegmentationKind)));
    const CoordinatePolygon* traced = region->polygons().at(1);
    EXPECT_EQ(traced->type(), int(CoordinatePolygon::PolygonType));
    // The traced outline lies within the lasso (its box runs from -0.4 to 0.4).
    ASSERT_GE(traced->coordinateCount(), 3);
    for (const CoordinateData& c : traced->coordinateData()) {
        EXPECT_LE(std::abs(c._coordinate.x()), 0.45);
        EXPECT_LE(std::abs(c._coordinate.y()), 0.45);
    }
    // Undone and redone, the lasso comes back as it was, not traced again.
    ASSERT_LT(brush->pendingConversion(), 0);
    const int done = undoer_.undoCount();
    window_.Undo();
    EXPECT_LT(brush->pendingConversion(), 0);
    window_.Redo();
    EXPECT_LT(brush->pendingConversion(), 0);
    EXPECT_EQ(undoer_.undoCount(), done);
    ASSERT_EQ(marks(), 2);
    // The lasso's Sensitivity is the layer's "BRls": shown while the lasso
    // stands, written to the current layer with one undo step.
    SegmentationPanel* selection = brush->selectionPanel();
    DoubleSliderControl* sensitivity = selection->sensitivitySlider();
    EXPECT_TRUE(sensitivity->isVisibleTo(selection));
    EXPECT_DOUBLE_EQ(sensitivity->sliderValue(), 50.0);
    const int steps = undoer_.undoCount();
    emit sensitivity->ValueChanged(fourCharCode("BRls"), 80.0);
    emit sensitivity->AddUndoStep(QStringLiteral("Lasso Sensitivity"));
    EXPECT_DOUBLE_EQ(item_->params().value(fourCharCode("BRls"), 1).toDouble(), 80.0);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    EXPECT_FALSE(selection->isScrubbing());
    grabAndClose(UiGrab::keptPath(QStringLiteral("masks-window-lasso")));
}

// The brush hears every change the window takes from its controls: a new
// Sensitivity on the lasso's slider, a key the brush shares with it, traces
// the standing lasso again.
TEST_F(LumivaneWindowMasks, TheBrushHearsEveryChangeAndANewLassoSensitivityTracesTheLassoAgain)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(window_.isBroadcastControl(brush));
    brush->onToolClicked(DrawingTool::LassoTool);
    dragLasso(0.3, 0.3, 0.7, 0.7);
    const auto marks = [&] {
        const StrokeList mask = brush->strokeList();
        const int at = mask.indexOfFirst(Stroke::SegmentationKind);
        return at < 0 ? 0 : static_cast<const SegmentationRegion*>(mask.strokes().at(at))->polygons().size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == 2 && brush->pendingConversion() < 0; }, 20000));
    DoubleSliderControl* sensitivity = brush->selectionPanel()->sensitivitySlider();
    emit sensitivity->ValueChanged(fourCharCode("BRls"), 80.0);
    EXPECT_GE(brush->pendingConversion(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return brush->pendingConversion() < 0; }, 20000));
    window_.brushPanelAction()->trigger();
}

// A colour range saved in the colour editor goes where the brush's ranges are
// kept, the window's loaded store with its folders.
TEST_F(LumivaneWindowMasks, TheColourEditorSavesItsRangesInTheBrushsStore)
{
    auto* tools = dynamic_cast<ColorEditorMaskTools*>(ColorEditorTools::installed());
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(window_.presets(), nullptr);
    RangePresetManager* windowRanges = window_.presets()->managerOf<RangePresetManager>();
    ASSERT_NE(windowRanges, nullptr);
    EXPECT_EQ(tools->rangePresets(), windowRanges);
}

namespace {

// The layer's selection region in an edit, or null.
const SegmentationRegion* selectionOf(const StrokeList& mask)
{
    const int at = mask.indexOfFirst(Stroke::SegmentationKind);
    return at < 0 ? nullptr : static_cast<const SegmentationRegion*>(mask.strokes().at(at));
}

} // namespace

TEST_F(LumivaneWindowMasks, ASelectionPolygonsPointsAreDraggedDeletedAndUndoneOneStepEach)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    // The window's colour-constraint presets fill the constraint gear menu.
    ASSERT_NE(brush->colorPresetManager(), nullptr);
    emit brush->colorPresetsMenu()->aboutToShow();
    const QList<QAction*> entries = brush->colorPresetsMenu()->actions();
    EXPECT_TRUE(entries.contains(brush->colorPresetManager()->saveNewAction()));
    EXPECT_TRUE(entries.contains(brush->convertToColorEditAction()));
    EXPECT_TRUE(entries.contains(brush->copyToColorEditAction()));
    emit brush->colorPresetsMenu()->aboutToHide();
    ASSERT_TRUE(drawSelectionTriangle(brush));
    QWidget* viewport = view()->viewport();
    const StrokeList drawn = maskOf(item_->params(), 1);
    const SegmentationRegion* region = selectionOf(drawn);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->polygons().size(), 1);
    ASSERT_TRUE(region->polygons().first()->polygonComplete());
    const QPointF corner = region->polygons().first()->coordinateAt(1)._coordinate;
    EXPECT_NEAR(corner.x(), 0.4, 0.02);
    EXPECT_NEAR(corner.y(), -0.4, 0.02);

    StrokeList mask;
    // The right corner dragged up and out: one step.
    const int steps = undoer_.undoCount();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.7, 0.3));
    for (int i = 1; i <= 10; ++i) {
        QMouseEvent move(QEvent::MouseMove, onView(0.7 + 0.01 * i, 0.3 - 0.01 * i), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.8, 0.2));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    mask = maskOf(item_->params(), 1);
    region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->polygons().first()->coordinateAt(1)._coordinate.x(), 0.6, 0.02);
    EXPECT_NEAR(region->polygons().first()->coordinateAt(1)._coordinate.y(), -0.6, 0.02);

    // Delete takes the dragged point, and only it: a second step; the image stays.
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
    mask = maskOf(item_->params(), 1);
    region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->polygons().first()->coordinateCount(), 2);
    EXPECT_EQ(model_.rowCount(), 1);

    // Undo brings the point back, then its old place; the polygon stays the one edited.
    window_.Undo();
    mask = maskOf(item_->params(), 1);
    region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->polygons().first()->coordinateCount(), 3);
    window_.Undo();
    EXPECT_EQ(maskOf(item_->params(), 1), drawn);
    PolygonPreviewControl* polygons = brush->polygonControl();
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    EXPECT_NEAR(polygons->region().polygons().first()->coordinateAt(1)._coordinate.x(), 0.4, 0.02);
    EXPECT_EQ(polygons->currentRow(), 0);

    // A marker from the palette: the tool readies an empty marker (a step),
    // the stroke paints into it (a step), the panel's button removes it.
    brush->onToolClicked(DrawingTool::MarkerIncludeTool);
    EXPECT_TRUE(polygons->isMarkerTool());
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    drag(0.2, 0.4, 0.85);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
    mask = maskOf(item_->params(), 1);
    region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->polygons().size(), 2);
    EXPECT_EQ(region->polygons().at(1)->type(), int(CoordinatePolygon::MarkerType));
    EXPECT_EQ(region->polygons().at(1)->subType(), int(CoordinatePolygon::Include));
    QTest::qWait(200);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-polygon-editing")));
    QTest::mouseClick(brush->selectionPanel()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(undoer_.undoCount(), steps + 3);
    mask = maskOf(item_->params(), 1);
    region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->polygons().size(), 1);
    grabAndClose(UiGrab::keptPath(QStringLiteral("masks-window-polygon-closed")));
}

TEST_F(LumivaneWindowMasks, ALayerLinkedToTheMaskBelowAdjustsOnlyWhereThatMaskIsPainted)
{
    // The section is behind its debugging switch.
    QSettings().setValue(QStringLiteral("Debug/ShowLinkedMaskOptions"), true);
    // A second, darkening layer over the brightening one, its mask full.
    MediaParams edit = item_->params();
    edit.appendLayer();
    edit.setValue(2, fourCharCode("CFex"), -1.5);
    const QString brightening = QUuid::createUuid().toString();
    edit.setValue(1, EditKey::LayerUuid, brightening);
    edit.setValue(2, EditKey::LayerUuid, QUuid::createUuid().toString());
    edit.setCurrentLayer(1);
    // Through the items model, as the window's own edits go.
    model_.setData(model_.index(0, 0), QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    ASSERT_EQ(item_->params().layerCount(), 3);
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(window_.layersPanel(), nullptr);
    LayersTableModel* layers = window_.layersPanel()->layersModel();
    ASSERT_NE(layers, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->rowCount() == 3; }, 5000));
    // The sub-panel last chosen comes back: the brush, here.
    brush->brushSubPanelAction()->trigger();
    layers->setCurrentLayer(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return brush->loadedParams().currentLayerIndex() == 1 && !brush->isLayerSwitchPending(); }, 5000));
    brush->brushManager()->setWidth(8);
    brush->brushManager()->setFeathering(0);
    brush->brushManager()->setPressure(100);
    drag(0.2, 0.8, 0.5);
    ASSERT_EQ(maskOf(item_->params(), 1).count(), 1);

    const auto brightness = [&](double fx, double fy) {
        return qGray(view()->viewport()->grab().toImage().pixel(onView(fx, fy)));
    };
    // The darkening layer covers everything, so away from the stroke the image is darker.
    layers->setCurrentLayer(2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return brush->loadedParams().currentLayerIndex() == 2 && !brush->isLayerSwitchPending(); }, 5000));
    // Measured once the render has both layers: along the stroke the two
    // cancel out, beside it only the darkening acts (a fixed wait lost
    // that race on a busy machine).
    ASSERT_TRUE(QTest::qWaitFor([&] { return brightness(0.5, 0.5) > brightness(0.1, 0.5) + 10; }, 20000))
        << brightness(0.5, 0.5) << " " << brightness(0.1, 0.5);
    QTest::qWait(300);
    const int darkened = brightness(0.1, 0.5);
    QCheckBox* link = brush->linkedMaskCheckBox();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisibleTo(brush));
    EXPECT_TRUE(link->isEnabled());
    EXPECT_FALSE(link->isChecked());
    ASSERT_EQ(brush->linkedMaskPicklist()->count(), 2);
    EXPECT_EQ(brush->linkedMaskPicklist()->currentData().toString(), brightening);

    // Linked to the brightening layer's mask: one step, and the darkening
    // now acts only along the stroke, so the rest comes back.
    const int steps = undoer_.undoCount();
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    EXPECT_EQ(item_->params().value(EditKey::LinkedMask, 2).toString(), brightening);
    EXPECT_TRUE(brush->linkedMaskPicklist()->isVisibleTo(brush));
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness(0.1, 0.5) > darkened + 10; }, 20000))
        << brightness(0.1, 0.5) << " " << darkened;
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-linked-mask")));

    // Inverted: the darkening is everywhere but the stroke.
    QTest::mouseClick(brush->linkedMaskInvertedCheckBox(), Qt::LeftButton);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
    EXPECT_TRUE(item_->params().value(EditKey::LinkedMaskInverted, 2).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(brightness(0.1, 0.5) - darkened) <= 3; }, 20000))
        << brightness(0.1, 0.5) << " " << darkened;

    // Undo twice: unlinked again, and the section shows it.
    window_.Undo();
    window_.Undo();
    EXPECT_EQ(item_->params().value(EditKey::LinkedMask, 2).toString(), QString());
    EXPECT_FALSE(brush->linkedMaskCheckBox()->isChecked());
    QSettings().remove(QStringLiteral("Debug/ShowLinkedMaskOptions"));
    grabAndClose(UiGrab::keptPath(QStringLiteral("masks-window-linked-mask-undone")));
}

namespace {

// The click that closes a menu over the preview lands on the brush too: it
// paints nothing, and the same stroke a moment later paints.
// A reset takes the layers away, and with them the mask the preview showed:
// the display goes back to the plain image. A clipping display stays.
TEST_F(LumivaneWindowMasks, AResetEndsTheMaskDisplayButKeepsTheClippingDisplay)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->showMaskAction()->trigger();
    ASSERT_TRUE(model_.displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool());
    ASSERT_EQ(model_.displayParamValue(MediaItemsModel::LayerToShowRole).toInt(), 1);
    QTest::keyClick(&window_, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(item_->params().layerCount(), 1);
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0);
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::LayerToShowRole).toInt(), 0);
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::ItemToShowRole).toInt(), 0);
    EXPECT_FALSE(brush->showMaskAction()->isChecked());

    ASSERT_TRUE(window_.setClipOverlays(true, false));
    const int clipping = model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt();
    ASSERT_NE(clipping, 0);
    QTest::keyClick(&window_, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), clipping);
}

// While a stroke is painted the window takes only the strokes from the
// image's changes, leaves the controls alone, and Space shows no original.
TEST_F(LumivaneWindowMasks, MidStrokeTheWindowTakesOnlyTheStrokesAndSpaceShowsNoOriginal)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(image());
    ASSERT_EQ(brush->parentItem(), image());
    brush->brushManager()->setWidth(8);
    brush->brushManager()->setPressure(100);
    const int exposure = fourCharCode("CFex");
    QWidget* viewport = view()->viewport();
    const auto moveTo = [&](double fx) {
        QMouseEvent move(QEvent::MouseMove, onView(fx, 0.5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.2, 0.5));
    for (int i = 1; i <= 4; ++i)
        moveTo(0.2 + 0.05 * i);
    ASSERT_TRUE(brush->isStrokeInProgress());
    // Meanwhile the image's exposure changes from elsewhere (its sidecar
    // read again, say).
    MediaParams changed = item_->params();
    changed.setValue(1, exposure, 2.5);
    ASSERT_TRUE(model_.setData(model_.index(0, 0), QVariant::fromValue(changed), MediaItemsModel::ReplaceParamsRole));
    moveTo(0.5);
    const auto pointsOf = [](const StrokeList& mask) {
        return mask.isEmpty() ? 0 : static_cast<const BrushStroke*>(mask.strokes().last())->points().size();
    };
    const MediaParams held = window_.currentParameters();
    EXPECT_DOUBLE_EQ(held.value(exposure, 1).toDouble(), 1.5);
    EXPECT_GT(pointsOf(maskOf(held, 1)), 5);
    EXPECT_EQ(pointsOf(maskOf(held, 1)), pointsOf(maskOf(item_->params(), 1)));

    auto* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window_, &space);
    EXPECT_FALSE(app->isShowOriginalActivated());
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window_, &spaceUp);

    // The stroke's end brings the whole edit back, the outside change with it.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.5, 0.5));
    EXPECT_FALSE(brush->isStrokeInProgress());
    EXPECT_DOUBLE_EQ(window_.currentParameters().value(exposure, 1).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(item_->params().value(exposure, 1).toDouble(), 2.5);
    EXPECT_EQ(maskOf(item_->params(), 1).count(), 1);
}

TEST_F(LumivaneWindowMasks, AStrokeRightAfterAMenuClosedPaintsNothing)
{
    InPreviewBrushControl* brush = window_.brushControl();
    ASSERT_NE(brush, nullptr);
    QAction* panel = window_.brushPanelAction();
    ASSERT_NE(panel, nullptr);
    if (!panel->isChecked())
        panel->trigger();
    ASSERT_TRUE(panel->isChecked());
    ASSERT_TRUE(image());
    ASSERT_EQ(brush->parentItem(), image());
    brush->brushManager()->setWidth(8);
    brush->brushManager()->setPressure(100);
    const int steps = undoer_.undoCount();

    emit window_.menuHidden();
    ASSERT_TRUE(window_.isClickGuardActive());
    drag(0.2, 0.8, 0.5);
    EXPECT_EQ(undoer_.undoCount(), steps);
    EXPECT_TRUE(maskOf(item_->params(), 1).isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.isClickGuardActive(); }, 1000));
    drag(0.2, 0.8, 0.5);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    EXPECT_EQ(maskOf(item_->params(), 1).count(), 1);
}

// With the pointer away from the preview the selection's polygons are not
// drawn ("Auto" pins), except while a width of the Selection panel is dragged:
// the user then sees the width change as the slider moves.
TEST_F(LumivaneWindowMasks, AwayFromThePreviewThePolygonsShowOnlyWhileAWidthIsDragged)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->setShowPinsPolicy(0);
    brush->onToolClicked(DrawingTool::PolygonIncludeTool);
    ASSERT_TRUE(brush->selectionSubPanelAction()->isChecked());
    PolygonPreviewControl* polygons = brush->polygonControl();
    QWidget* viewport = view()->viewport();
    QTest::mouseMove(viewport, onView(0.5, 0.5));
    EXPECT_TRUE(brush->isPreviewHovered());
    EXPECT_TRUE(polygons->QGraphicsItem::isVisible());
    for (const QPointF& p : { QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.5, 0.7), QPointF(0.3, 0.3) })
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onView(p.x(), p.y()));
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    const double width = polygons->region().polygons().first()->baseWidth();

    // The pointer leaves the preview: the polygons stay half a second.
    UiInput::leave(window_.previewArea()->mainView());
    EXPECT_TRUE(polygons->QGraphicsItem::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !polygons->QGraphicsItem::isVisible(); }, 2000));
    EXPECT_FALSE(brush->isPreviewHovered());

    // A drag of Base Width on the panel: shown from its first move to its
    // undo step, hidden again after.
    DoubleSliderControl* base = brush->selectionPanel()->widthSlider();
    ASSERT_TRUE(base->isVisible());
    QSlider* slider = base->slider();
    const int steps = undoer_.undoCount();
    // The polygon's width, 1, stands at the middle of the travel: the handle.
    ASSERT_EQ(slider->sliderPosition(), (slider->minimum() + slider->maximum()) / 2);
    const QPoint start = slider->rect().center();
    UiInput::mouse(slider, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int dx = 10; dx <= 40; dx += 10) {
        UiInput::mouse(slider, QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(polygons->QGraphicsItem::isVisible()) << dx;
        EXPECT_TRUE(brush->selectionPanel()->isScrubbing());
    }
    window_.grab().save(UiGrab::keptPath(QStringLiteral("masks-window-width-scrub")));
    UiInput::mouse(slider, QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !brush->selectionPanel()->isScrubbing(); }, 2000));
    EXPECT_FALSE(polygons->QGraphicsItem::isVisible());
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    const StrokeList mask = maskOf(item_->params(), 1);
    const SegmentationRegion* region = selectionOf(mask);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->polygons().size(), 1);
    EXPECT_GT(region->polygons().first()->baseWidth(), width);

    // "Always": they show wherever the pointer is.
    brush->setShowPinsPolicy(1);
    EXPECT_TRUE(polygons->QGraphicsItem::isVisible());
    brush->setShowPinsPolicy(0);
    EXPECT_FALSE(polygons->QGraphicsItem::isVisible());
    // Back over the preview, at once.
    QTest::mouseMove(viewport, onView(0.6, 0.6));
    EXPECT_TRUE(polygons->QGraphicsItem::isVisible());
    window_.brushPanelAction()->trigger();
}


// The brush works on the preview: switching to the grid closes its panel,
// and with it the mask display and the brush over the image.
TEST_F(LumivaneWindowMasks, TheBrushOverlayFollowsTheBrushSwitchOnlyWhileItsPanelIsOpen)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    const struct
    {
        bool panelOpen;
        bool on;
        bool shown;
    } cases[] = { { true, false, false }, { true, true, true }, { false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelOpen) + std::to_string(c.on));
        if (window_.brushPanelAction()->isChecked() != c.panelOpen)
            window_.brushPanelAction()->trigger();
        window_.updateDependentControls(fourCharCode("BRen"), c.on);
        EXPECT_EQ(brush->QGraphicsItem::isVisible(), c.shown);
    }
}

TEST_F(LumivaneWindowMasks, SwitchingToTheGridClosesTheBrushPanel)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->showMaskAction()->trigger();
    ASSERT_TRUE(brush->showMaskAction()->isChecked());
    QAction* grid = window_.gridAction();
    ASSERT_NE(grid, nullptr);
    ASSERT_FALSE(window_.isGrid());
    grid->trigger();
    ASSERT_TRUE(window_.isGrid());
    EXPECT_FALSE(window_.brushPanelAction()->isChecked());
    EXPECT_FALSE(InPreviewBrushControl::isBrushPanelActive());
    EXPECT_FALSE(brush->showMaskAction()->isChecked());
    EXPECT_FALSE(brush->QGraphicsItem::isVisible());
    EXPECT_FALSE(model_.displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool());
}

// The brush lies on the preview item, which gives way to a new one when the
// grid comes and goes: the brush outlives it (it was deleted with it) and
// paints on the image opened again.
TEST_F(LumivaneWindowMasks, TheBrushOutlivesTheGridAndPaintsOnTheImageOpenedAgain)
{
    QPointer<InPreviewBrushControl> brush = openBrushPanel();
    ASSERT_TRUE(brush);
    QPointer<PolygonPreviewControl> polygons = brush->polygonControl();
    QPointer<InPreviewRegionsControl> regions = brush->regionsControl();
    window_.gridAction()->trigger();
    ASSERT_TRUE(window_.isGrid());
    ASSERT_TRUE(brush);
    EXPECT_TRUE(polygons);
    EXPECT_TRUE(regions);
    EXPECT_EQ(window_.brushControl(), brush.data());

    // Back to the image, as a user does, and a stroke.
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->cellAt(0) != nullptr; }, 20000));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image() && !image()->backgroundFittedPixmap().isNull(); }, 20000));
    ASSERT_EQ(openBrushPanel(), brush.data());
    EXPECT_EQ(brush->parentItem(), image());
    EXPECT_EQ(polygons->parentItem(), image());
    // The sub-panel last chosen comes back: the brush, here.
    if (!brush->brushSubPanelAction()->isChecked())
        brush->brushSubPanelAction()->trigger();
    const int steps = undoer_.undoCount();
    brush->brushManager()->setWidth(8);
    brush->brushManager()->setPressure(100);
    drag(0.2, 0.8, 0.5);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    EXPECT_EQ(maskOf(item_->params(), 1).count(), 1);
    window_.brushPanelAction()->trigger();
}

} // namespace

namespace {

// While the polygon tool runs in the Brush panel, Edit's "Select All"
// selects the polygon's points (Delete then takes them all), not the images,
// as Ctrl+A over the preview does.
TEST_F(LumivaneWindowMasks, SelectAllWhileThePolygonToolRunsSelectsItsPoints)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(drawSelectionTriangle(brush));
    const StrokeList strokes = maskOf(item_->params(), 1);
    const SegmentationRegion* drawn = selectionOf(strokes);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->polygons().size(), 1);
    ASSERT_EQ(drawn->polygons().first()->coordinateCount(), 3);
    const QModelIndexList imagesSelected = model_.selectionModel()->selectedRows();

    ASSERT_NE(window_.actions(), nullptr);
    QAction* selectAll = window_.actions()->action(QStringLiteral("selectAll"));
    ASSERT_NE(selectAll, nullptr);
    // Chosen from the menu: the preview has no key to catch.
    selectAll->trigger();
    EXPECT_EQ(model_.selectionModel()->selectedRows(), imagesSelected);
    QTest::keyClick(view(), Qt::Key_Delete);
    const StrokeList mask = maskOf(item_->params(), 1);
    const SegmentationRegion* left = selectionOf(mask);
    const int points = left && !left->polygons().isEmpty() ? left->polygons().first()->coordinateCount() : 0;
    EXPECT_EQ(points, 0);
    EXPECT_EQ(model_.rowCount(), 1);
}

} // namespace

namespace {

// While a lasso waits for what it traces, the preview shows the picture
// without the mask (with the Lasso tool only). A second lasso redraws the
// one standing instead of adding another, and its trace replaces the first.
TEST_F(LumivaneWindowMasks, ASecondLassoRedrawsTheOneStandingAndThePreviewIsPlainWhileItTraces)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->onToolClicked(DrawingTool::LassoTool);
    ASSERT_TRUE(brush->selectionSubPanelAction()->isChecked());
    const auto region = [&] { return selectionOf(brush->strokeList()); };
    dragLasso(0.3, 0.3, 0.7, 0.7);
    // Let go: the lasso is the last mark until its trace comes back.
    EXPECT_TRUE(image()->plainRequested());
    EXPECT_TRUE(image()->showsPlain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return region() && region()->polygons().size() == 2; }, 20000));
    EXPECT_FALSE(image()->plainRequested());
    EXPECT_FALSE(image()->showsPlain());

    // A smaller lasso: still one lasso and one traced polygon, both inside
    // the new box (its box runs from -0.2 to 0.2 across the image).
    dragLasso(0.4, 0.4, 0.6, 0.6);
    EXPECT_TRUE(image()->showsPlain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return region() && region()->polygons().size() == 2
                                             && region()->polygons().at(1)->type() == CoordinatePolygon::PolygonType
                                             && !image()->plainRequested(); },
                                20000));
    ASSERT_EQ(region()->polygons().size(), 2);
    const CoordinatePolygon* lasso = region()->polygons().at(0);
    const CoordinatePolygon* traced = region()->polygons().at(1);
    EXPECT_EQ(lasso->subType(), int(CoordinatePolygon::Lasso));
    EXPECT_EQ(traced->identifier(), lasso->identifier());
    for (const CoordinatePolygon* mark : { lasso, traced }) {
        ASSERT_GE(mark->coordinateCount(), 3);
        for (const CoordinateData& c : mark->coordinateData()) {
            EXPECT_LE(std::abs(c._coordinate.x()), 0.25);
            EXPECT_LE(std::abs(c._coordinate.y()), 0.25);
        }
    }
    // Another tool: the pending lasso no longer changes the preview.
    dragLasso(0.35, 0.35, 0.65, 0.65);
    EXPECT_TRUE(image()->showsPlain());
    brush->onToolClicked(DrawingTool::MarkerBorderTool);
    EXPECT_FALSE(image()->showsPlain());
    grabAndClose(UiGrab::keptPath(QStringLiteral("masks-window-lasso-redrawn")));
}

// While the Selection sub-panel is in use the arrows and Delete are the
// polygons', never the photograph's: with the pointer away and the polygons
// hidden ("Auto" pins) they change nothing the user cannot see; shown, they
// move the selected point and delete it. With the Brush sub-panel they are
// the window's again.
TEST_F(LumivaneWindowMasks, AwayFromThePreviewTheArrowsAndDeleteLeaveTheHiddenPointsAlone)
{
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->setShowPinsPolicy(0);
    PolygonPreviewControl* polygons = brush->polygonControl();
    // The panel remembers its sub-panel: the Brush one first.
    brush->onToolClicked(DrawingTool::BrushTool);
    ASSERT_FALSE(polygons->isRunning());
    QSignalSpy running(polygons, &PolygonPreviewControl::runningChanged);
    QWidget* viewport = view()->viewport();
    QTest::mouseMove(viewport, onView(0.5, 0.5));
    ASSERT_TRUE(drawSelectionTriangle(brush));
    ASSERT_TRUE(polygons->isRunning());
    ASSERT_EQ(running.count(), 1);
    EXPECT_TRUE(running.first().at(0).toBool());
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    // The right corner, clicked: the one selected point.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.7, 0.3));
    QItemSelectionModel* points = polygons->model()->coordinateSelectionModel();
    ASSERT_EQ(points->selectedIndexes().size(), 1);
    ASSERT_EQ(points->currentIndex().row(), 1);
    const QPointF before = polygons->region().polygons().first()->coordinateAt(1)._coordinate;

    UiInput::leave(window_.previewArea()->mainView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !polygons->QGraphicsItem::isVisible(); }, 2000));
    EXPECT_TRUE(polygons->isRunning());
    const auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), k);
    };
    const QPersistentModelIndex shown = model_.selectionModel()->currentIndex();
    const int steps = undoer_.undoCount();
    // The floating palette takes the activation: the keys are the window's.
    if (brush->drawingToolPopOutButton()->isChecked())
        brush->drawingToolPopOutButton()->click();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window_; }, 2000));
    // Hidden, the polygons change nothing: no point moves or goes, and the
    // keys are not the photograph's either.
    key(Qt::Key_Right);
    key(Qt::Key_Delete);
    QTest::qWait(100);
    EXPECT_EQ(QModelIndex(shown), model_.selectionModel()->currentIndex());
    EXPECT_EQ(polygons->region().polygons().first()->coordinateAt(1)._coordinate, before);
    EXPECT_EQ(polygons->region().polygons().first()->coordinateCount(), 3);
    EXPECT_EQ(undoer_.undoCount(), steps);
    EXPECT_EQ(model_.rowCount(), 1);

    // Shown again under the pointer, they move the selected point and delete it.
    QTest::mouseMove(viewport, onView(0.5, 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return polygons->QGraphicsItem::isVisible(); }, 10000));
    key(Qt::Key_Right);
    EXPECT_EQ(QModelIndex(shown), model_.selectionModel()->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return polygons->region().polygons().first()->coordinateAt(1)._coordinate.x() > before.x(); }, 10000));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    key(Qt::Key_Delete);
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    EXPECT_EQ(polygons->region().polygons().first()->coordinateCount(), 2);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
    EXPECT_EQ(model_.rowCount(), 1);

    // The Brush sub-panel: stopped, and the keys go back to the window.
    brush->onToolClicked(DrawingTool::BrushTool);
    EXPECT_FALSE(polygons->isRunning());
    ASSERT_EQ(running.count(), 2);
    EXPECT_FALSE(running.last().at(0).toBool());
    const QObject* arrows = ContextGrabberTable::instance().grabber(QStringLiteral("Arrows"));
    EXPECT_NE(arrows ? arrows->parent() : nullptr, static_cast<QObject*>(polygons));
    window_.brushPanelAction()->trigger();
}

} // namespace

// With the Brush panel open the Delete key is the mask's: pressed over the
// preview with nothing painted, the adjustment layer goes (one undo step) and
// the photograph stays where it is, never asked about or moved to the Trash.
TEST_F(LumivaneWindowMasks, DeleteWithTheBrushPanelOpenTakesTheLayerNeverThePhotograph)
{
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QStringList asked;
    model_.setMessageAsker([&asked](const MediaItemsModel::MessageRequest& request) {
        asked << request.title;
        return 0;
    });
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->onToolClicked(DrawingTool::BrushTool);
    if (brush->drawingToolPopOutButton()->isChecked())
        brush->drawingToolPopOutButton()->click();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window_; }, 2000));
    QTest::mouseMove(view()->viewport(), onView(0.5, 0.5));
    view()->setFocus();
    ASSERT_EQ(item_->params().layerCount(), 2);
    const int steps = undoer_.undoCount();

    QTest::keyClick(view()->viewport(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item_->params().layerCount() == 1; }, 3000));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // The only layer left is the base: Delete does nothing more.
    QTest::keyClick(view()->viewport(), Qt::Key_Delete);
    QTest::qWait(200);
    EXPECT_EQ(item_->params().layerCount(), 1);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(model_.rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(path_));
    window_.brushPanelAction()->trigger();
}

// Several images selected, the brush panel opened: each of them that lacks the
// layer being brushed gets a copy of it with an empty mask, as its current
// layer, in one "Layer Synchronized" step.
TEST_F(LumivaneWindowMasks, OpeningTheBrushPanelGivesEverySelectedImageTheLayerBrushedOn)
{
    const QString otherPath = folder_.filePath(QStringLiteral("quay.jpg"));
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#708090", otherPath }), 0);
    auto other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    other->setMasterId(other->id());
    MediaFile file(FilePathString(folder_.path() + QLatin1Char('/'), QStringLiteral("quay.jpg")));
    file.setFileType(3);
    other->setMediaFile(file);
    other->setFilePath(FilePathString(otherPath));
    other->mediaFile().setHash(QUuid::createUuid());
    other->setFolder(folder_.path() + QLatin1Char('/'));
    other->setFileName(QStringLiteral("quay.jpg"));
    other->setFilled(true);
    // Its only layer is one of its own.
    MediaParams own;
    own.setValue(0, EditKey::LayerUuid, QStringLiteral("{00000000-0000-0000-0000-0000000000b2}"));
    other->setParams(own);
    model_.appendMediaItem(other);
    const QModelIndex first = model_.selectionModel()->currentIndex();
    ASSERT_TRUE(first.isValid());
    model_.selectionModel()->select(model_.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(model_.selectionModel()->currentIndex(), first);
    const MediaParams::Layer brushed = item_->params().currentLayer();

    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->params().layerCount() == 2; }, 3000));
    const MediaParams after = other->params();
    EXPECT_EQ(after.currentLayerIndex(), 1);
    EXPECT_EQ(after.layer(0).uuid, QStringLiteral("{00000000-0000-0000-0000-0000000000b2}"));
    EXPECT_EQ(after.layer(1).uuid, brushed.uuid);
    EXPECT_EQ(after.value(fourCharCode("CFex"), 1), QVariant(1.5));
    EXPECT_TRUE(maskOf(after, 1).isEmpty());
    EXPECT_EQ(other->history().description(), QStringLiteral("Layer Synchronized"));
    window_.brushPanelAction()->trigger();
}

// A menu over the preview closes with the pointer elsewhere: the pins'
// hover state is asked again, and the pins go half a second later.
TEST_F(LumivaneWindowMasks, AMenuClosedWithThePointerAwayLetsThePinsGo)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->setShowPinsPolicy(0);
    QWidget* main = window_.previewArea()->mainView();
    QCursor::setPos(main->mapToGlobal(main->rect().center()));
    if (QCursor::pos() != main->mapToGlobal(main->rect().center()))
        GTEST_SKIP() << "this platform does not move the pointer";
    emit window_.menuHidden();
    EXPECT_TRUE(brush->isPreviewHovered());
    QCursor::setPos(main->mapToGlobal(QPoint(-50, -50)));
    emit window_.menuHidden();
    EXPECT_TRUE(brush->isPreviewHovered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !brush->isPreviewHovered(); }, 2000));
    window_.brushPanelAction()->trigger();
}

// While the before view shows the original, a drag over the preview paints
// nothing; back on the edit it paints again.
TEST_F(LumivaneWindowMasks, NothingIsPaintedWhileTheOriginalIsShown)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    brush->onToolClicked(DrawingTool::BrushTool);
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    app->setShowOriginalActivated(true);
    drag(0.3, 0.6, 0.5);
    app->setShowOriginalActivated(false);
    EXPECT_EQ(maskOf(item_->params(), 1).count(), 0);
    drag(0.3, 0.6, 0.5);
    EXPECT_EQ(maskOf(item_->params(), 1).count(), 1);
    window_.brushPanelAction()->trigger();
}

// The before view (Space held) hides the brush circle; let go, the circle is
// back under the pointer without waiting for it to move.
TEST_F(LumivaneWindowMasks, TheBrushCircleComesBackWhenTheOriginalIsNoLongerShown)
{
    InPreviewBrushControl* brush = openBrushPanel();
    ASSERT_NE(brush, nullptr);
    auto* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    QWidget* viewport = view()->viewport();
    QCursor::setPos(viewport->mapToGlobal(onView(0.5, 0.5)));
    QTest::mouseMove(viewport, onView(0.5, 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return brush->brushCursor()->isVisible(); }, 20000));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window_, &space);
    ASSERT_TRUE(app->isShowOriginalActivated());
    EXPECT_FALSE(brush->brushCursor()->isVisible());
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window_, &spaceUp);
    ASSERT_FALSE(app->isShowOriginalActivated());
    EXPECT_TRUE(brush->brushCursor()->isVisible());
    window_.brushPanelAction()->trigger();
}

// Opening and closing the Brush panel shows the current image's edit anew in
// the controls, whatever changed it meanwhile.
TEST_F(LumivaneWindowMasks, TogglingTheBrushPanelShowsTheCurrentEditInTheControls)
{
    const QList<ParameterControl*> exposure = window_.controlsForKey(fourCharCode("CFex"));
    SliderControl* slider = nullptr;
    for (ParameterControl* control : exposure)
        if (auto* found = qobject_cast<SliderControl*>(control))
            slider = found;
    ASSERT_NE(slider, nullptr);
    for (const bool open : { true, false }) {
        const double value = open ? 0.5 : -0.75;
        MediaParams edit = item_->params();
        edit.setValue(1, fourCharCode("CFex"), value);
        item_->setParams(edit);
        window_.brushPanelAction()->trigger();
        ASSERT_EQ(InPreviewBrushControl::isBrushPanelActive(), open);
        EXPECT_DOUBLE_EQ(slider->currentValue(), value) << (open ? "opened" : "closed");
    }
}
