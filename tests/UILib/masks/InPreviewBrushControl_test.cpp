// The brush control over a real preview scene: a 400 x 300 image item in a
// MainScene shown by a view, painted on with real mouse events. Strokes,
// steps and mask commands are read back from what the control reports.
#include "InPreviewBrushControl.h"
#include "IsLayerMaskEmpty.h"

#include "Analytics.h"
#include "BrushManager.h"
#include "BrushPin.h"
#include "BrushTestView.h"
#include "BrushStroke.h"
#include "ColorConstraintPreset.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEdit.h"
#include "ConstraintChooserWidget.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "CoordinatePolygon.h"
#include "DrawingTool.h"
#include "PolygonPreviewControl.h"
#include "SegmentationPanel.h"
#include "SegmentationRegion.h"
#include "QuadParameterControl.h"
#include "QuadValues.h"
#include "EditParameterTable.h"
#include "FillMaskSolid.h"
#include "FourCharCode.h"
#include "GraphicsBrushCursorItem.h"
#include "ImageMediaItem.h"
#include "NoEditWindow.h"
#include "ColorRangeTools.h"
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "SliderControl.h"
#include <QSettings>
#include "LCHpod.h"
#include "DoubleSliderControl.h"
#include "IntSliderControl.h"
#include "LayersTableModel.h"
#include "LayerMaskMap.h"
#include "MediaCacheRequest.h"
#include "FakeRequestServer.h"
#include "SingleChannelImage.h"
#include "InPreviewRegionsControl.h"
#include "SingleRegion.h"
#include "Picklist.h"
#include "BrushPreset.h"
#include "BrushPresetManager.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "MainScene.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"
#include "UiInput.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>
#include <QtMath>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const int kStrokes = fourCharCode("BRst");

StrokeList reported(const QSignalSpy& spy, int i = -1)
{
    for (int at = i < 0 ? spy.count() - 1 : i; at >= 0; --at)
        if (spy.at(at).at(0).toInt() == kStrokes)
            return spy.at(at).at(1).value<StrokeList>();
    return StrokeList();
}

// A rendered mask of layer 1, as the media cache answers a conversion.
QVariant maskAnswer();

int strokeReports(const QSignalSpy& spy)
{
    int n = 0;
    for (const auto& call : spy)
        n += call.at(0).toInt() == kStrokes;
    return n;
}

class InPreviewBrushControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerEditParameters();
        StrokeList::registerMetaType();
    }

    void SetUp() override
    {
        SharedSettings().remove(QStringLiteral("BrushManager"));
        // Each test starts from the pins' default ("Auto"), whatever an
        // earlier one chose and the control kept.
        SharedSettings().remove(QStringLiteral("InPreviewBrushControl/showPinsPolicy"));
        // One image with an adjustment layer over its base, the layer current.
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
        item->setMasterId(item->id());
        MediaParams edit;
        edit.appendLayer();
        edit.setCurrentLayer(1);
        edit.setValue(1, fourCharCode("Expo"), 1.0);
        item->setParams(edit);
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);

        scene.setSceneRect(0, 0, 400, 300);
        image = new QGraphicsRectItem(0, 0, 400, 300);
        image->setPen(Qt::NoPen);
        scene.addItem(image);
        control = new InPreviewBrushControl(&model, nullptr, nullptr);
        control->setParentItem(image);
        // The window's part: a reported mask becomes the current layer's.
        QObject::connect(control, &ParameterControl::ValueChanged, [this](int key, const QVariant& value) {
            if (key != kStrokes)
                return;
            MediaParams edit = item->params();
            edit.setValue(edit.currentLayerIndex(), key, value);
            item->setParams(edit);
        });
        control->QGraphicsItem::setVisible(true);
        view.setScene(&scene);
        setUpBrushTestView(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        control->setPanelActive(true);
        // A known brush: width 10, feathering 50, flow 50.
        control->brushManager()->setWidth(10);
        control->brushManager()->setFeathering(50);
        control->brushManager()->setPressure(50);
    }

    void TearDown() override
    {
        control->setPanelActive(false);
        delete control;
        SharedSettings().remove(QStringLiteral("BrushManager"));
    }

    QPoint at(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }

    // Conversions render through a recording stand-in for the media cache.
    void renderThroughFake()
    {
        InPreviewBrushControl::WindowHooks hooks;
        hooks.requestServer = &renders;
        control->setWindowHooks(hooks);
    }

    // The floating palette, shown.
    DrawingTool* shownPalette()
    {
        DrawingTool* palette = control->drawingTool();
        if (!palette->isVisible())
            QTest::mouseClick(control->drawingToolPopOutButton(), Qt::LeftButton);
        return palette;
    }

    void drag(const QList<QPointF>& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, at(points.first().x(), points.first().y()));
        for (int i = 1; i < points.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, at(points[i].x(), points[i].y()), Qt::NoButton, Qt::LeftButton,
                             modifiers);
            QCoreApplication::sendEvent(view.viewport(), &move);
        }
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, at(points.last().x(), points.last().y()));
    }

    // The selection region of a mask (a default one when it holds none).
    static SegmentationRegion selectionIn(const StrokeList& list)
    {
        const int at = list.indexOfFirst(Stroke::SegmentationKind);
        return at < 0 ? SegmentationRegion() : *static_cast<const SegmentationRegion*>(list.strokes().at(at));
    }

    // A lasso round the middle, traced by the stand-in render.
    void lassoAndTrace()
    {
        drag({ { 120, 80 }, { 280, 80 }, { 280, 220 }, { 120, 220 }, { 125, 90 } });
        control->requestFinished(QVariant(), QVariant(renders.submitted.last().id), maskAnswer());
    }

    std::shared_ptr<ImageMediaItem> item;
    SimpleMediaItemsModel model;
    MainScene scene { QStringLiteral("brush-test") };
    QGraphicsRectItem* image = nullptr;
    QGraphicsView view;
    InPreviewBrushControl* control = nullptr;
    FakeRequestServer renders;
};

} // namespace

TEST_F(InPreviewBrushControlTest, AStrokeIsNormalisedSpacedAndOneUndoStep)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QSignalSpy progress(control, &InPreviewBrushControl::strokeInProgressChanged);
    drag({ { 100, 100 }, { 150, 100 }, { 200, 100 } });

    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Brushing;;Stroke Added"));
    // Press, two moves and the release each report the list.
    EXPECT_EQ(strokeReports(values), 4);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_TRUE(progress.at(0).at(0).toBool());
    EXPECT_FALSE(progress.at(1).at(0).toBool());

    const StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 1);
    EXPECT_FALSE(list.isInverted());
    ASSERT_EQ(list.strokes().at(0)->type(), int(Stroke::BrushKind));
    const auto* stroke = static_cast<const BrushStroke*>(list.strokes().at(0));
    EXPECT_FALSE(stroke->points().isEmpty());
    EXPECT_DOUBLE_EQ(stroke->points().first().x(), 0.25);
    EXPECT_NEAR(stroke->points().first().y(), 1.0 / 3.0, 1e-9);
    // Feathering 50 and flow 50 after their curves.
    EXPECT_EQ(stroke->feathering(), 70);
    EXPECT_EQ(stroke->pressure(), 20);
    // Width: the brush diameter over the image's diagonal (500 here).
    const double diameter = control->brushDiameterInPreview(10);
    EXPECT_NEAR(stroke->width(), diameter / 500.0, 1e-6);
    // Points every `spacing` pixels along the 100 px drag.
    const float spacing = InPreviewBrushControl::strokeSpacing(400, 300, stroke->width(), 20);
    ASSERT_GT(spacing, 0);
    const double gap = 200.0 - stroke->points().last().x() * 400;
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, spacing);
    for (int i = 1; i < stroke->points().size(); ++i)
        EXPECT_NEAR((stroke->points()[i].x() - stroke->points()[i - 1].x()) * 400, spacing, 1e-3) << i;
    // The working copy is what was reported, and the release wrote it.
    EXPECT_EQ(control->strokeList(), list);
}

TEST_F(InPreviewBrushControlTest, TheEraserOnAnEmptyMaskStartsFromAFullOne)
{
    control->brushManager()->forceEraser();
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    drag({ { 50, 50 }, { 60, 60 } });
    const StrokeList list = reported(values);
    EXPECT_TRUE(list.isInverted());
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.strokes().at(0)->isErasing());
}

TEST_F(InPreviewBrushControlTest, ShiftLocksTheAxisOnceTheDragIsLongEnough)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(100, 100));
    const int afterPress = strokeReports(values);
    // A wobble shorter than twice the spacing adds and reports nothing.
    QMouseEvent wobble(QEvent::MouseMove, at(101, 101), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.viewport(), &wobble);
    EXPECT_EQ(strokeReports(values), afterPress);
    // Mostly sideways: the stroke stays on the press's row.
    QMouseEvent far(QEvent::MouseMove, at(200, 130), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.viewport(), &far);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(200, 130));
    // The list owns its strokes: it is kept while the stroke is read.
    const StrokeList list = reported(values);
    const auto* stroke = static_cast<const BrushStroke*>(list.strokes().last());
    ASSERT_GT(stroke->points().size(), 2);
    for (const QPointF& p : stroke->points())
        EXPECT_NEAR(p.y(), 100.0 / 300.0, 1e-9);
}

TEST_F(InPreviewBrushControlTest, ShiftClickDrawsOnFromWhereTheLastStrokeEnded)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    drag({ { 100, 100 }, { 120, 100 } });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(220, 100));
    const StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 2);
    const auto* second = static_cast<const BrushStroke*>(list.strokes().at(1));
    // From the press point to the end of the first stroke, spaced.
    EXPECT_GT(second->points().size(), 3);
    EXPECT_DOUBLE_EQ(second->points().first().x(), 220.0 / 400.0);
}

TEST_F(InPreviewBrushControlTest, NoImageUnderTheControlMeansNoStroke)
{
    // The image item has nothing to show yet.
    image->setRect(0, 0, 0, 0);
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    drag({ { 10, 10 }, { 30, 30 } });
    EXPECT_EQ(strokeReports(values), 0);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_TRUE(control->strokeList().isEmpty());
}

TEST_F(InPreviewBrushControlTest, ValuesFromElsewhereReloadAndEndAStrokeButNotWhileClosed)
{
    QSignalSpy progress(control, &InPreviewBrushControl::strokeInProgressChanged);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 100));
    ASSERT_TRUE(control->isStrokeInProgress());
    // An undo lands mid-stroke: the stroke ends, the image's mask is loaded.
    MediaParams before = item->params();
    before.removeValue(kStrokes, 1);
    item->setParams(before);
    control->blockSignals(true);
    control->SetValueWithKey(kStrokes, QVariant());
    control->blockSignals(false);
    EXPECT_FALSE(control->isStrokeInProgress());
    ASSERT_EQ(progress.count(), 2);
    EXPECT_TRUE(control->strokeList().isEmpty());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 100));

    // Closed, it takes no value.
    MediaParams edit = item->params();
    StrokeList painted;
    FillMaskSolid fill;
    painted.addStroke(fill);
    edit.setValue(1, kStrokes, QVariant::fromValue(painted));
    item->setParams(edit);
    control->setPanelActive(false);
    control->SetValueWithKey(kStrokes, QVariant());
    EXPECT_TRUE(control->strokeList().isEmpty());
    control->setPanelActive(true);
    EXPECT_EQ(control->strokeList().count(), 1);
}

TEST_F(InPreviewBrushControlTest, OpeningTwiceIsOneActivation)
{
    QSignalSpy active(control, &InPreviewParameterControl::activeChanged);
    control->setPanelActive(true);
    EXPECT_EQ(active.count(), 0);
    EXPECT_TRUE(InPreviewBrushControl::isBrushPanelActive());
    control->setPanelActive(false);
    control->setPanelActive(false);
    EXPECT_EQ(active.count(), 1);
    EXPECT_FALSE(InPreviewBrushControl::isBrushPanelActive());
    EXPECT_FALSE(control->showMaskAction()->isEnabled());
    control->setPanelActive(true);
}

TEST_F(InPreviewBrushControlTest, BrushStepsMoveByOneWithinTheRange)
{
    BrushManager* brush = control->brushManager();
    const struct
    {
        double width;
        bool up;
        double expected;
    } widths[] = { { 15.5, false, 14.5 }, { 15.5, true, 16.5 }, { 99.5, true, 100 }, { 0.4, false, 0 },
                   { 100, true, 100 } };
    for (const auto& c : widths) {
        brush->setWidth(c.width);
        c.up ? control->increaseBrushSize() : control->decreaseBrushSize();
        EXPECT_DOUBLE_EQ(brush->width(), c.expected) << c.width;
    }
    brush->setFeathering(100);
    QSignalSpy feathering(brush, &BrushManager::featheringChanged);
    ASSERT_TRUE(feathering.isValid());
    control->increaseBrushFeathering();
    EXPECT_EQ(feathering.count(), 0);
    brush->setPressure(0);
    control->decreaseBrushPressure();
    control->increaseBrushPressure();
    EXPECT_EQ(brush->pressure(), 1);
    // The cursor follows.
    EXPECT_EQ(control->brushCursor()->pressure(), 1);
    EXPECT_EQ(control->flowControl()->currentValue(), 1);
}

TEST_F(InPreviewBrushControlTest, ResetClearsTheLinkThenTheMaskInOneStep)
{
    drag({ { 100, 100 }, { 150, 150 } });
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->resetMaskAction()->trigger();
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(values.at(0).at(0).toInt(), fourCharCode("BRlm"));
    EXPECT_EQ(values.at(1).at(0).toInt(), fourCharCode("BRli"));
    EXPECT_EQ(values.at(2).at(0).toInt(), kStrokes);
    EXPECT_TRUE(reported(values).isEmpty());
    EXPECT_TRUE(reported(values).isInverted());
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Brushing;;Reset"));
}

TEST_F(InPreviewBrushControlTest, FillThenEraseAndInvert)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->fillMaskAction()->trigger();
    StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.strokes().at(0)->type(), int(Stroke::FillKind));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Brushing;;Fill Mask"));
    // After a fill the brush erases.
    EXPECT_TRUE(control->brushManager()->eraser());
    EXPECT_TRUE(control->eraserButton()->isChecked());
    EXPECT_FALSE(control->brushButton()->isChecked());

    // Inverting is the layers' (below); without them it changes nothing.
    const int reports = values.count();
    control->invertMaskAction()->trigger();
    EXPECT_EQ(values.count(), reports);
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(InPreviewBrushControlTest, HoldingMShowsTheMaskAndRepeatsAreIgnored)
{
    QWidget window;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.window = &window;
    control->setPanelActive(false);
    control->setWindowHooks(hooks);
    control->setPanelActive(true);
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_TRUE(control->showMaskAction()->isChecked());
    // Auto-repeat pairs while held change nothing.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &up);
        QCoreApplication::sendEvent(&window, &down);
        EXPECT_TRUE(control->showMaskAction()->isChecked()) << i;
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_FALSE(control->showMaskAction()->isChecked());
    // Shown: the layer, then the mask mode; hidden: the plain mode.
    ASSERT_GE(values.count(), 2);
    EXPECT_EQ(values.at(0).at(0).toInt(), fourCharCode("PDls"));
    EXPECT_EQ(values.at(0).at(1).toInt(), 1);
    EXPECT_EQ(values.at(1).at(0).toInt(), fourCharCode("BKpm"));
    EXPECT_EQ(values.at(1).at(1).toInt(), MediaItemsModel::LayerMaskDisplayMode);

    // Alt toggles to the eraser once while held, and back on release.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent altAgain(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, QString(), true);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &alt);
    QCoreApplication::sendEvent(&window, &altAgain);
    EXPECT_TRUE(control->brushManager()->eraser());
    QCoreApplication::sendEvent(&window, &altUp);
    EXPECT_FALSE(control->brushManager()->eraser());
}

TEST(InPreviewBrushControlRules, WheelStepsDiameterAndLayerMasks)
{
    const struct
    {
        int delta;
        int lines;
        bool natural;
        int steps;
    } wheel[] = { { 120, 3, false, 3 }, { 10, 3, false, 3 }, { -120, 3, false, -3 }, { 120, 3, true, -3 },
                  { 240, 1, false, 2 } };
    for (const auto& c : wheel)
        EXPECT_EQ(InPreviewBrushControl::wheelSteps(c.delta, c.lines, c.natural), c.steps) << c.delta;

    registerEditParameters();
    SimpleMediaItemsModel model;
    InPreviewBrushControl loose(&model, nullptr, nullptr);
    // No scene: 1000 x 800 stands in.
    EXPECT_NEAR(loose.brushDiameterInPreview(0), 8.45, 0.01);
    EXPECT_NEAR(loose.brushDiameterInPreview(100), 836.76, 0.01);
    EXPECT_EQ(loose.GetParameterKeys(), (QVector<int> { fourCharCode("BRst"), fourCharCode("BRls"),
                                                         fourCharCode("BRlm"), fourCharCode("BRli") }));

    MediaParams edit;
    edit.appendLayer();
    EXPECT_FALSE(IsLayerMaskEmpty(1, edit));
    EXPECT_FALSE(IsLayerMaskEmpty(5, edit));
    edit.setValue(1, kStrokes, QVariant::fromValue(StrokeList(false)));
    EXPECT_TRUE(IsLayerMaskEmpty(1, edit));
    edit.setValue(1, kStrokes, QVariant::fromValue(StrokeList(true)));
    EXPECT_FALSE(IsLayerMaskEmpty(1, edit));
}

// A preset from the visual browser that leaves the layer's mask covering
// the whole image hands the brush over as the eraser; one that brings a
// painted mask leaves the brush and the strokes alone.
TEST_F(InPreviewBrushControlTest, APresetLeavingTheMaskWholeTurnsTheBrushIntoTheEraser)
{
    drag({ { 50, 50 }, { 60, 60 } });
    const StrokeList painted = StrokeList::fromVariant(item->params().value(kStrokes, 1));
    ASSERT_EQ(painted.count(), 1);
    control->onSettingSelectedInVisualBrowser();
    EXPECT_FALSE(control->brushManager()->eraser());
    EXPECT_EQ(control->strokeList().count(), 1);

    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(StrokeList(true)));
    item->setParams(edit);
    control->onSettingSelectedInVisualBrowser();
    EXPECT_TRUE(control->brushManager()->eraser());
    EXPECT_TRUE(control->eraserButton()->isChecked());
    EXPECT_EQ(control->strokeList().count(), 0);
    EXPECT_TRUE(control->strokeList().isInverted());

    // With the panel closed nothing changes.
    control->brushManager()->forceBrush();
    control->setPanelActive(false);
    control->onSettingSelectedInVisualBrowser();
    EXPECT_FALSE(control->brushManager()->eraser());
    control->setPanelActive(true);
}

TEST_F(InPreviewBrushControlTest, TheCursorFollowsThePointerAndShowsTheEraser)
{
    control->brushManager()->setWidth(30);
    control->brushManager()->setFeathering(40);
    QTest::mouseMove(view.viewport(), at(200, 150));
    QTest::qWait(80);
    GraphicsBrushCursorItem* cursor = control->brushCursor();
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_EQ(cursor->pos(), QPointF(200, 150));
    EXPECT_FLOAT_EQ(cursor->diameter(), control->brushDiameterInPreview(30));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    // Alt held while hovering: the eraser, shown by its minus.
    QTest::mouseMove(view.viewport(), at(210, 150));
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(QPointF(210, 150));
    hover.setModifiers(Qt::AltModifier);
    scene.sendEvent(control, &hover);
    EXPECT_TRUE(control->brushManager()->eraser());
    EXPECT_TRUE(cursor->isEraser());
    QTest::qWait(80);
    image->setBrush(QColor(120, 140, 110));
    view.viewport()->grab().save(UiGrab::keptPath(QStringLiteral("masks-brush-cursor")));

    EXPECT_TRUE(control->QWidget::isEnabled());
    EXPECT_TRUE(control->eraserButton()->isChecked());
}

TEST_F(InPreviewBrushControlTest, AColourEditLimitsTheMaskAndASecondOneAddsAConstraint)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QSignalSpy edits(control, &InPreviewBrushControl::addColorEdit);
    ColorEdit oranges;
    oranges.from.hue.setDisplayPoints(20, 30, 50, 60);
    control->brushManager()->forceEraser();
    control->addColorConstraint(oranges.toJson());
    StrokeList list = reported(values);
    // The untouched mask is filled for the constraint, which holds the hues.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.strokes().at(0)->type(), int(Stroke::FillKind));
    EXPECT_EQ(list.strokes().at(0)->podIndex(), 1);
    EXPECT_TRUE(list.colorConstraints().constraint(1).hue.isRestricting());
    EXPECT_FLOAT_EQ(list.colorConstraints().constraint(1).hue.fullStart(), oranges.from.hue.fullStart());
    EXPECT_NEAR(oranges.from.hue.fullStart(), qDegreesToRadians(30.0), 1e-4);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Color Constraint;;Added"));
    EXPECT_FALSE(control->brushManager()->eraser());

    // A second: its own constraint and fill; new strokes belong to it.
    ColorEdit blues;
    blues.from.hue.setDisplayPoints(200, 210, 240, 250);
    control->addColorConstraint(blues.toJson());
    list = reported(values);
    EXPECT_EQ(list.colorConstraints().ids(), (QList<int> { 1, 2 }));
    EXPECT_EQ(control->currentConstraintId(), 2);
    EXPECT_EQ(list.count(), 2);
    drag({ { 100, 100 }, { 150, 100 } });
    EXPECT_EQ(reported(values).strokes().last()->podIndex(), 2);

    // The active constraint goes back to the colour editor as an edit.
    control->onCopyToColorEdit();
    ASSERT_EQ(edits.count(), 1);
    ColorEdit back;
    back.fromJson(edits.at(0).at(0).toString());
    EXPECT_FLOAT_EQ(back.from.hue.fullStart(), blues.from.hue.fullStart());
}

TEST_F(InPreviewBrushControlTest, PinsStandForEachLayersConstraintsAndADragMovesTheStrokes)
{
    // Layer 0 has one constraint and no stroke; layer 1 two, the first painted.
    MediaParams edit = item->params();
    StrokeList base(true);
    StrokeList painted(false);
    BrushStroke stroke(false, 50, 50, QPointF(0.25, 0.5), 1, 0.05);
    stroke.addPoint(QPointF(0.3, 0.5));
    painted.addStroke(stroke);
    ColorEdit blues;
    blues.from.hue.setDisplayPoints(200, 210, 240, 250);
    painted.colorConstraints().addConstraint(std::make_shared<LCHpod>(blues.from));
    edit.setValue(0, kStrokes, QVariant::fromValue(base));
    edit.setValue(1, kStrokes, QVariant::fromValue(painted));
    item->setParams(edit);
    control->setPanelActive(false);
    control->setPanelActive(true);
    ASSERT_EQ(control->pins().size(), 2);
    EXPECT_EQ(control->pins().at(0).size(), 1);
    ASSERT_EQ(control->pins().at(1).size(), 2);
    EXPECT_FALSE(control->pins().at(0).value(1)->isActive());
    BrushPin* pin = control->pins().at(1).value(1);
    EXPECT_TRUE(pin->isActive());
    EXPECT_EQ(pin->pos(), QPointF(100, 150));
    // No stroke of constraint 2: no place, hidden.
    EXPECT_EQ(control->pins().at(1).value(2)->pos(), QPointF(-1, -1));
    EXPECT_FALSE(control->pins().at(1).value(2)->isVisible());
    // "Always" shows the current layer's pins only.
    control->setShowPinsPolicy(1);
    EXPECT_TRUE(pin->isVisible());
    EXPECT_FALSE(control->pins().at(0).value(1)->isVisible());

    // Dragged 40 px right: the constraint's strokes move by 0.1 of the width.
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 150));
    for (int x = 105; x <= 140; x += 5) {
        QMouseEvent move(QEvent::MouseMove, at(x, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(140, 150));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Brushing;;Moved"));
    const StrokeList moved = reported(values);
    ASSERT_EQ(moved.count(), 1);
    const auto* after = static_cast<const BrushStroke*>(moved.strokes().at(0));
    EXPECT_NEAR(after->points().at(0).x(), 0.35, 1e-6);
    EXPECT_NEAR(after->points().at(1).x(), 0.4, 1e-6);
    EXPECT_NEAR(after->points().at(0).y(), 0.5, 1e-6);
    // No stroke was painted by the drag.
    EXPECT_EQ(moved.strokes().size(), 1);
}

// A pin let go after another layer became current moves the strokes of its
// own layer: written into the item model as one step, not reported as the
// current layer's mask.
TEST_F(InPreviewBrushControlTest, APinDroppedAfterAnotherLayerBecameCurrentMovesItsOwnLayer)
{
    MediaParams edit = item->params();
    StrokeList painted(false);
    BrushStroke stroke(false, 50, 50, QPointF(0.25, 0.5), 1, 0.05);
    stroke.addPoint(QPointF(0.3, 0.5));
    painted.addStroke(stroke);
    edit.setValue(0, kStrokes, QVariant::fromValue(StrokeList(true)));
    edit.setValue(1, kStrokes, QVariant::fromValue(painted));
    item->setParams(edit);
    // Read in whole, as the catalog's images are: the model writes its edit.
    item->setFilled(true);
    control->setPanelActive(false);
    control->setPanelActive(true);
    control->setShowPinsPolicy(1);
    ASSERT_EQ(control->pins().size(), 2);
    BrushPin* pin = control->pins().at(1).value(1);
    ASSERT_NE(pin, nullptr);
    ASSERT_EQ(pin->pos(), QPointF(100, 150));
    const int steps = item->history().stepCount();

    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 150));
    for (int x = 105; x <= 140; x += 5) {
        QMouseEvent move(QEvent::MouseMove, at(x, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    }
    // Layer 0 made current while the pin is held.
    MediaParams switched = item->params();
    switched.setCurrentLayer(0);
    item->setParams(switched);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(140, 150));

    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(undo.isEmpty());
    const MediaParams after = item->params();
    EXPECT_EQ(after.currentLayerIndex(), 0);
    const StrokeList moved = StrokeList::fromVariant(after.value(kStrokes, 1));
    ASSERT_EQ(moved.strokes().size(), 1);
    const auto* points = static_cast<const BrushStroke*>(moved.strokes().at(0));
    EXPECT_NEAR(points->points().at(0).x(), 0.35, 1e-6);
    EXPECT_NEAR(points->points().at(1).x(), 0.4, 1e-6);
    EXPECT_TRUE(StrokeList::fromVariant(after.value(kStrokes, 0)).isEmpty());
    EXPECT_EQ(item->history().stepCount(), steps + 1);
}

TEST_F(InPreviewBrushControlTest, TheFirstStrokeOfAConstraintPlacesItsPin)
{
    control->setShowPinsPolicy(1);
    drag({ { 100, 100 }, { 150, 100 } });
    ASSERT_EQ(control->pins().size(), 2);
    BrushPin* pin = control->pins().at(1).value(1);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->pos(), QPointF(100, 100));
    EXPECT_TRUE(pin->isVisible());
    // A later stroke, away from the pin, leaves it where it is.
    drag({ { 300, 200 }, { 350, 200 } });
    EXPECT_EQ(control->pins().at(1).value(1)->pos(), QPointF(100, 100));
}

TEST_F(InPreviewBrushControlTest, ConstraintsAreAddedChosenAndRemovedThroughTheChooser)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    drag({ { 100, 100 }, { 150, 100 } });
    emit control->constraintChooser()->addConstraint();
    EXPECT_EQ(reported(values).colorConstraints().ids(), (QList<int> { 1, 2 }));
    EXPECT_EQ(control->currentConstraintId(), 2);
    EXPECT_EQ(control->constraintChooser()->activeKey(), 2);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Color Constraint;;Added"));
    drag({ { 200, 200 }, { 250, 200 } });
    EXPECT_EQ(reported(values).strokes().last()->podIndex(), 2);
    // Choosing makes no step, and the colour preset checked for the other
    // constraint is no longer checked.
    ColorConstraintPresetManager presets;
    Preset* warm = presets.createPreset(true);
    ASSERT_NE(warm, nullptr);
    control->setColorPresetManager(&presets);
    presets.selectPreset(warm->uuid());
    const int steps = undo.count();
    emit control->constraintChooser()->changeActiveConstraint(1);
    EXPECT_EQ(control->currentConstraintId(), 1);
    EXPECT_EQ(undo.count(), steps);
    EXPECT_EQ(presets.selectedPreset(), nullptr);
    control->setColorPresetManager(nullptr);
    // Removing takes the constraint's strokes along; the last one stays.
    emit control->constraintChooser()->removeConstraint(2);
    const StrokeList left = reported(values);
    EXPECT_EQ(left.colorConstraints().ids(), (QList<int> { 1 }));
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Color Constraint;;Removed"));
    const int before = undo.count();
    emit control->constraintChooser()->removeConstraint(1);
    EXPECT_EQ(undo.count(), before);
}

TEST_F(InPreviewBrushControlTest, ARangeAloneDefinesTheMaskOfItsConstraint)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    // Lightness 20 to 60 on an untouched mask: filled, then limited.
    QuadValues mid;
    mid.leftFeather = 10;
    mid.left = 20;
    mid.right = 60;
    mid.rightFeather = 70;
    emit control->rangeControl(0)->updateValues(mid);
    const StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 1) << list.toString().toStdString() << " reports " << values.count();
    EXPECT_EQ(list.strokes().at(0)->type(), int(Stroke::FillKind));
    const LCHpod constraint = list.colorConstraints().constraint(1);
    EXPECT_TRUE(constraint.lum.isRestricting());
    EXPECT_NEAR(constraint.lum.low(), 0.2, 1e-6);
    EXPECT_NEAR(constraint.lum.high(), 0.6, 1e-6);
    EXPECT_FALSE(constraint.hue.isRestricting());
    // The same values again change nothing.
    const int reports = values.count();
    emit control->rangeControl(0)->updateValues(mid);
    EXPECT_EQ(values.count(), reports);
}

TEST_F(InPreviewBrushControlTest, ThePalettesToolsSwitchTheBrushAndItReturnsWithThePanel)
{
    DrawingTool* palette = control->drawingTool();
    ASSERT_NE(palette, nullptr);
    if (!palette->isVisible())
        QTest::mouseClick(control->drawingToolPopOutButton(), Qt::LeftButton);
    ASSERT_TRUE(palette->isVisible());
    QTest::mouseClick(palette->toolButton(DrawingTool::EraserTool), Qt::LeftButton);
    EXPECT_TRUE(control->brushManager()->eraser());
    EXPECT_EQ(palette->tool(), DrawingTool::EraserTool);
    // The debugging difference brush (its button shown only with its
    // setting) is the Selection sub-panel's difference tool.
    emit palette->toolClicked(DrawingTool::DifferenceTool);
    EXPECT_EQ(palette->tool(), DrawingTool::DifferenceTool);
    EXPECT_TRUE(control->selectionSubPanelAction()->isChecked());
    EXPECT_EQ(control->selectionPanel()->currentTool(), DrawingTool::DifferenceTool - DrawingTool::PolygonIncludeTool);
    // The brush's own switch shows on the palette.
    control->brushManager()->forceBrush();
    EXPECT_EQ(palette->tool(), DrawingTool::BrushTool);

    control->setPanelActive(false);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(control->drawingToolPopOutButton()->isChecked());
    control->setPanelActive(true);
    EXPECT_TRUE(palette->isVisible());
}

// Alt swaps the marker's kind for the strokes drawn while it is held; the
// panel and the palette follow the swapped marker and come back with Alt.
TEST_F(InPreviewBrushControlTest, AnAltMarkerStrokeLeavesTheChosenMarkerToolInForce)
{
    struct Case
    {
        DrawingTool::DrawingToolType tool;
        CoordinatePolygon::MarkerSubType chosen;
        CoordinatePolygon::MarkerSubType swapped;
    };
    const Case cases[] = {
        { DrawingTool::MarkerIncludeTool, CoordinatePolygon::Include, CoordinatePolygon::Exclude },
        { DrawingTool::MarkerExcludeTool, CoordinatePolygon::Exclude, CoordinatePolygon::Include },
    };
    DrawingTool* palette = shownPalette();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.chosen);
        control->selectionPanel()->clearButton()->click();
        QTest::mouseClick(palette->toolButton(test.tool), Qt::LeftButton);
        drag({ QPointF(100, 100), QPointF(110, 100), QPointF(120, 100) });
        QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
        drag({ QPointF(200, 100), QPointF(210, 100), QPointF(220, 100) }, Qt::AltModifier);
        QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(palette->tool(), test.tool);
        EXPECT_TRUE(control->selectionPanel()->markerButton(test.chosen)->isChecked());
        drag({ QPointF(100, 200), QPointF(110, 200), QPointF(120, 200) });
        const QList<CoordinatePolygon*>& markers = control->polygonControl()->region().polygons();
        ASSERT_EQ(markers.size(), 3);
        EXPECT_EQ(markers.at(0)->subType(), int(test.chosen));
        EXPECT_EQ(markers.at(1)->subType(), int(test.swapped));
        EXPECT_EQ(markers.at(2)->subType(), int(test.chosen));
        EXPECT_EQ(palette->tool(), test.tool);
    }
}

TEST_F(InPreviewBrushControlTest, APolygonDrawnInTheSelectionSubPanelBecomesTheMasksSelection)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->selectionSubPanelAction()->trigger();
    PolygonPreviewControl* polygons = control->polygonControl();
    ASSERT_EQ(polygons->parentItem(), image);
    // Shown once the pointer is over the preview (pins "Auto").
    QTest::mouseMove(view.viewport(), at(200, 150));
    EXPECT_TRUE(polygons->QGraphicsItem::isVisible());
    EXPECT_TRUE(control->selectionPanel()->isVisibleTo(control));
    // Three corners, then a click on the first closes it. The first point
    // shows the mask it starts.
    ASSERT_FALSE(control->showMaskAction()->isChecked());
    for (const QPointF& p : { QPointF(100, 75), QPointF(300, 75), QPointF(200, 225) })
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    EXPECT_TRUE(control->showMaskAction()->isChecked());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(102, 76));
    ASSERT_EQ(undo.count(), 4);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Point added"));
    EXPECT_EQ(undo.at(3).at(0).toString(), QStringLiteral("Completed"));
    StrokeList list = reported(values);
    const int at = list.indexOfFirst(Stroke::SegmentationKind);
    ASSERT_GE(at, 0);
    const auto* region = static_cast<const SegmentationRegion*>(list.strokes().at(at));
    ASSERT_EQ(region->polygons().size(), 1);
    const CoordinatePolygon* polygon = region->polygons().first();
    EXPECT_TRUE(polygon->polygonComplete());
    EXPECT_TRUE(polygon->isInclude());
    ASSERT_EQ(polygon->coordinateCount(), 3);
    // -1..1 across the image.
    EXPECT_NEAR(polygon->coordinateAt(0)._coordinate.x(), -0.5, 1e-9);
    EXPECT_NEAR(polygon->coordinateAt(0)._coordinate.y(), -0.5, 1e-9);
    EXPECT_NEAR(polygon->coordinateAt(2)._coordinate.y(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(list.colorConstraints().sensitivity(), 1.5);
    view.viewport()->grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-polygon")));
    control->resize(360, control->sizeHint().height());

    // Clear: no selection left, one step.
    // (The panel is not shown here, so its rows are not laid out: a click
    // by position would miss the second row.)
    control->selectionPanel()->clearButton()->click();
    list = reported(values);
    EXPECT_EQ(list.indexOfFirst(Stroke::SegmentationKind), -1);
    EXPECT_DOUBLE_EQ(list.colorConstraints().sensitivity(), 0);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Polygon;;Clear"));
    // Back to the brush: the polygons go from the preview.
    control->brushSubPanelAction()->trigger();
    EXPECT_FALSE(polygons->QGraphicsItem::isVisible());
}

// The window's Delete goes to whoever holds the "Delete" context, else to the
// browser's Trash. With the panel open that is the brush: the active
// constraint's strokes go, then, with nothing painted, the current layer;
// never a file. A text being typed keeps its key.
TEST_F(InPreviewBrushControlTest, DeleteTakesTheBrushStrokesThenTheLayerAndNeverTheFiles)
{
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    ASSERT_EQ(layers.rowCount(), 2);
    QWidget window;
    auto* field = new QLineEdit(&window);
    int trashed = 0;
    auto* deleteCommand = new QAction(&window);
    deleteCommand->setShortcut(QKeySequence(Qt::Key_Delete));
    window.addAction(deleteCommand);
    QObject::connect(deleteCommand, &QAction::triggered, [&trashed] {
        if (ContextGrabber* holder = ContextGrabberTable::instance().grabber(QStringLiteral("Delete")))
            holder->requestAction(-1, Qt::NoModifier);
        else
            ++trashed;
    });
    InPreviewBrushControl::WindowHooks hooks;
    hooks.window = &window;
    control->setPanelActive(false);
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), nullptr);
    control->setWindowHooks(hooks);
    control->setLayersModel(&layers);
    control->setPanelActive(true);
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), control->deleteContextGrabber());
    drag({ { 100, 100 }, { 150, 100 } });
    control->fillMaskAction()->trigger();
    control->brushManager()->forceBrush();
    drag({ { 100, 200 }, { 150, 200 } });
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Typing in a field: the key is the field's.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(undo.count(), 0);

    field->clearFocus();
    QTest::keyClick(&window, Qt::Key_Delete);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Brushing;;Cleared"));
    // The fill stays; no brush stroke is left; the layer is still there.
    const StrokeList list = reported(values);
    EXPECT_EQ(list.indexOfFirst(Stroke::BrushKind), -1);
    EXPECT_NE(list.indexOfFirst(Stroke::FillKind), -1);
    EXPECT_EQ(layers.rowCount(), 2);

    // Nothing painted is left: the layer goes, the base stays.
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(layers.rowCount(), 1);
    EXPECT_EQ(item->params().layerCount(), 1);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(layers.rowCount(), 1);
    EXPECT_EQ(trashed, 0);

    // Closed, the panel gives the key back.
    control->setPanelActive(false);
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), nullptr);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(trashed, 1);
}

TEST_F(InPreviewBrushControlTest, AHostileStoredMaskIsLoadedWithoutHarmAndLeftAsItIs)
{
    // Points that are not numbers, a negative width, an unknown constraint.
    MediaParams edit = item->params();
    const QString hostile = QStringLiteral(
        "[false,[[[nan,inf],[0.1,0.2]],-5,50,10,0,7],[[[0.3,0.3]],0.05,50,10,0,1]]]");
    edit.setValue(1, kStrokes, hostile);
    item->setParams(edit);
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    control->setPanelActive(false);
    control->setPanelActive(true);
    EXPECT_EQ(strokeReports(values), 0);
    EXPECT_EQ(item->params().value(kStrokes, 1).toString(), hostile);
    for (const Stroke* stroke : control->strokeList().strokes()) {
        if (stroke->type() == Stroke::BrushKind) {
            for (const QPointF& p : static_cast<const BrushStroke*>(stroke)->points()) {
                EXPECT_TRUE(qIsFinite(p.x()) && qIsFinite(p.y()));
            }
        }
    }
}

namespace {

QStringList undoTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const auto& call : spy)
        texts << call.at(0).toString();
    return texts;
}

const RadialRegion* regionAt(const StrokeList& list, int i)
{
    const Stroke* stroke = i >= 0 && i < list.count() ? list.strokes().at(i) : nullptr;
    const int kind = stroke ? stroke->type() : 0;
    return kind >= Stroke::RadialKind && kind <= Stroke::HalfPlanarKind ? static_cast<const RadialRegion*>(stroke)
                                                                        : nullptr;
}

// A stored mask: brush strokes with gradient regions at indexes 2, 5 and 7.
StrokeList maskWithRegionsAt257()
{
    StrokeList list(false);
    for (int i = 0; i < 8; ++i) {
        if (i == 2 || i == 5 || i == 7) {
            RadialRegion region;
            region.setCenter(QPointF(-0.2 + 0.1 * i / 2, 0));
            region.regionNumber = i;
            list.addStroke(region);
        } else {
            BrushStroke stroke;
            stroke.addPoint(QPointF(0.1 * i, 0.5));
            stroke.setPodIndex(1);
            list.addStroke(stroke);
        }
    }
    return list;
}

} // namespace

TEST_F(InPreviewBrushControlTest, AClickOnAFreshLayerPlacesARadialRegionThere)
{
    control->gradientSubPanelAction()->trigger();
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    EXPECT_EQ(control->activeGradientPicklist()->fixedText(), QStringLiteral("None"));
    EXPECT_FALSE(control->activeRegionOptions()->isVisibleTo(control));
    EXPECT_EQ(control->regionOpacitySlider()->sliderValue(), 100);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    StrokeList list = reported(values);
    // The untouched mask covered everything; now the region alone is the mask.
    EXPECT_FALSE(list.isInverted());
    ASSERT_EQ(list.count(), 1);
    const RadialRegion* region = regionAt(list, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->type(), int(Stroke::RadialKind));
    EXPECT_NEAR(region->center().x(), 0.0, 1e-9);
    EXPECT_NEAR(region->center().y(), 0.0, 1e-9);
    EXPECT_FLOAT_EQ(region->radiusX, 0.2f);
    EXPECT_FLOAT_EQ(region->radiusY, 0.2f);
    EXPECT_FLOAT_EQ(region->feather, 0.4f);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region;;Added") });
    EXPECT_TRUE(control->isRegionActive());
    EXPECT_EQ(control->activeGradientPicklist()->fixedText(), QStringLiteral("Radial 1"));
    EXPECT_TRUE(control->activeRegionOptions()->isVisibleTo(control));

    // While a region is active a click beside it creates nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(2, 2));
    EXPECT_EQ(control->strokeList().count(), 1);
    // Collapsed, the next click adds a region at the top-left corner:
    // (-200, -150) over the diagonal of 500.
    control->collapseGradientAction()->trigger();
    EXPECT_FALSE(control->isRegionActive());
    QGraphicsSceneMouseEvent corner(QEvent::GraphicsSceneMousePress);
    corner.setPos(QPointF(0, 0));
    control->gradientMousePressEvent(&corner);
    control->gradientMouseReleaseEvent(&corner);
    list = reported(values);
    ASSERT_EQ(list.count(), 2);
    ASSERT_NE(regionAt(list, 1), nullptr);
    EXPECT_NEAR(regionAt(list, 1)->center().x(), -0.4, 1e-9);
    EXPECT_NEAR(regionAt(list, 1)->center().y(), -0.3, 1e-9);
    EXPECT_EQ(control->activeGradientPicklist()->fixedText(), QStringLiteral("Radial 2"));
}

TEST_F(InPreviewBrushControlTest, APlanarTypeAndThePalettesToolMakePlanarRegions)
{
    DrawingTool* palette = shownPalette();
    QTest::mouseClick(palette->toolButton(DrawingTool::HalfPlanarTool), Qt::LeftButton);
    EXPECT_TRUE(control->gradientSubPanelAction()->isChecked());
    EXPECT_EQ(palette->tool(), DrawingTool::HalfPlanarTool);
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 100));
    const StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.strokes().at(0)->type(), int(Stroke::HalfPlanarKind));
    EXPECT_EQ(control->activeGradientPicklist()->fixedText(), QStringLiteral("Half Planar 1"));
    // Back to the brush, the regions stay in the mask but take no clicks.
    QTest::mouseClick(palette->toolButton(DrawingTool::BrushTool), Qt::LeftButton);
    EXPECT_FALSE(control->regionsControl()->QGraphicsItem::isVisible());
    EXPECT_EQ(control->strokeList().count(), 1);
}

// Pins "Auto": the gradient regions show while the pointer is over the
// preview and go half a second after it leaves; "Always" keeps them; "Never"
// shows them (never the pins) only while the pointer is there.
TEST_F(InPreviewBrushControlTest, TheRegionsShowWhileThePointerIsOverThePreview)
{
    control->setShowPinsPolicy(0);
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    InPreviewRegionsControl* regions = control->regionsControl();
    ASSERT_EQ(control->strokeList().count(), 1);
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    UiInput::leave(view.viewport());
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !regions->QGraphicsItem::isVisible(); }, 2000));
    // Back within the half second: they stay.
    UiInput::enter(view.viewport());
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    UiInput::leave(view.viewport());
    QTest::qWait(200);
    UiInput::enter(view.viewport());
    QTest::qWait(500);
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    UiInput::leave(view.viewport());
    for (int policy : { 1, 2 }) {
        control->setShowPinsPolicy(policy);
        QTest::qWait(600);
        EXPECT_TRUE(regions->QGraphicsItem::isVisible()) << policy;
    }
    control->setShowPinsPolicy(3);
    EXPECT_FALSE(regions->QGraphicsItem::isVisible());
    QTest::mouseMove(view.viewport(), at(100, 100));
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    control->setShowPinsPolicy(0);
}

TEST_F(InPreviewBrushControlTest, DraggingARegionReportsEachStepAndOneUndoStepAtTheEnd)
{
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    // Inside the active region: the drag moves it.
    drag({ { 210, 150 }, { 230, 160 }, { 250, 170 } });
    EXPECT_GE(strokeReports(values), 2);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region;;Moved") });
    const StrokeList list = reported(values);
    const RadialRegion* region = regionAt(list, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->center().x(), 40.0 / 500.0, 1e-6);
    EXPECT_NEAR(region->center().y(), 20.0 / 500.0, 1e-6);
    EXPECT_EQ(control->strokeList().count(), 1);
}

TEST_F(InPreviewBrushControlTest, DeletingTheMiddleRegionRenumbersTheOthers)
{
    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(maskWithRegionsAt257()));
    item->setParams(edit);
    control->setPanelActive(false);
    control->setPanelActive(true);
    control->gradientSubPanelAction()->trigger();
    QList<int> indexes;
    for (const auto& entry : control->regionStrokeEntries())
        indexes << entry.strokeIndex;
    std::sort(indexes.begin(), indexes.end());
    ASSERT_EQ(indexes, (QList<int>{ 2, 5, 7 }));

    MultipleRegions& regions = control->regionsControl()->regionList();
    ASSERT_EQ(regions.count(), 3);
    regions.setActiveRegion(1, true);
    EXPECT_TRUE(control->isRegionActive());
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->deleteGradientAction()->trigger();
    const StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 7);
    EXPECT_EQ(regionAt(list, 5), nullptr);
    ASSERT_NE(regionAt(list, 2), nullptr);
    ASSERT_NE(regionAt(list, 6), nullptr);
    EXPECT_EQ(regionAt(list, 6)->regionNumber, 7);
    indexes.clear();
    for (const auto& entry : control->regionStrokeEntries())
        indexes << entry.strokeIndex;
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<int>{ 2, 6 }));
    // The mask's step, then the regions control's own.
    EXPECT_EQ(undoTexts(undo), (QStringList{ QStringLiteral("Region Deleted"), QStringLiteral("Region;;Deleted") }));

    // Delete with a region active takes that region only.
    ASSERT_TRUE(control->isRegionActive());
    control->deleteActiveLayer();
    EXPECT_EQ(control->strokeList().count(), 6);
    EXPECT_EQ(control->strokeList().indexOfFirst(Stroke::BrushKind), 0);
}

TEST_F(InPreviewBrushControlTest, RegionOpacityDragsMakeOneStepAndTypedValuesTheirOwn)
{
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->onRegionOpacitySliderMousePressed();
    control->onRegionOpacitySliderChanged(0, 90);
    control->onRegionOpacitySliderChanged(0, 75);
    control->onRegionOpacitySliderMouseReleased();
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region Opacity;-25;75") });
    EXPECT_FLOAT_EQ(regionAt(reported(values), 0)->opacity, 0.75f);

    undo.clear();
    control->onRegionOpacitySliderChanged(0, 60);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region Opacity;;Changed") });
    EXPECT_FLOAT_EQ(regionAt(reported(values), 0)->opacity, 0.6f);

    // With no region active the slider changes nothing.
    control->collapseGradientAction()->trigger();
    undo.clear();
    const int reports = strokeReports(values);
    control->onRegionOpacitySliderChanged(0, 20);
    EXPECT_EQ(strokeReports(values), reports);
    EXPECT_TRUE(undo.isEmpty());
}

TEST_F(InPreviewBrushControlTest, EraseInvertsALoneRegionsMaskOrTogglesTheRegion)
{
    // The mask is inverted through the layers, as in the window.
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    // One adding region on an uninverted list: the whole mask inverts, so
    // the region now erases from a full mask.
    control->eraseRegionCheckBox()->click();
    StrokeList list = StrokeList::fromVariant(item->params().value(kStrokes, 1));
    EXPECT_TRUE(list.isInverted());
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.strokes().at(0)->isErasing());
    EXPECT_TRUE(control->strokeList().isInverted());

    // With a brush stroke beside it the region's own flag turns.
    control->brushSubPanelAction()->trigger();
    drag({ { 50, 50 }, { 80, 50 } });
    control->gradientSubPanelAction()->trigger();
    control->regionsControl()->regionList().setActiveRegion(0, true);
    undo.clear();
    control->eraseRegionCheckBox()->click();
    list = reported(values);
    ASSERT_EQ(list.count(), 2);
    ASSERT_NE(regionAt(list, 0), nullptr);
    EXPECT_FALSE(regionAt(list, 0)->isErasing());
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region;;Inverted") });
}

TEST_F(InPreviewBrushControlTest, RegionsComeBackFromAnUndoneMask)
{
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    const StrokeList before = control->strokeList();
    control->collapseGradientAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(300, 200));
    ASSERT_EQ(control->regionsControl()->regionList().count(), 2);
    // The window puts the older mask back, as an undo does.
    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(before));
    item->setParams(edit);
    control->SetValueWithKey(kStrokes, QVariant::fromValue(before));
    EXPECT_EQ(control->regionsControl()->regionList().count(), 1);
    ASSERT_EQ(control->regionStrokeEntries().size(), 1);
    EXPECT_EQ(control->regionStrokeEntries().first().strokeIndex, 0);
}

TEST_F(InPreviewBrushControlTest, TheBrushPaintsTheLayersModelsCurrentLayer)
{
    // A second adjustment layer; the layers model follows the current image.
    MediaParams edit = item->params();
    edit.appendLayer();
    edit.setValue(2, fourCharCode("Expo"), -1.0);
    edit.setCurrentLayer(2);
    item->setParams(edit);
    // Read from its file, as the grid's items are: the models may write it.
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    ASSERT_EQ(layers.currentLayer(), 2);
    QWidget window;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.window = &window;
    control->setWindowHooks(hooks);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);

    // The switch holds the window's updates until the new layer is loaded.
    layers.setCurrentLayer(1);
    EXPECT_TRUE(control->isLayerSwitchPending());
    EXPECT_FALSE(window.updatesEnabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->isLayerSwitchPending());
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_EQ(control->loadedParams().currentLayerIndex(), 1);

    drag({ { 100, 100 }, { 150, 100 } });
    EXPECT_EQ(StrokeList::fromVariant(item->params().value(kStrokes, 1)).count(), 1);
    EXPECT_TRUE(StrokeList::fromVariant(item->params().value(kStrokes, 2)).isEmpty());

    // Closed between the two halves, the window is not left frozen.
    layers.setCurrentLayer(2);
    EXPECT_FALSE(window.updatesEnabled());
    control->setPanelActive(false);
    EXPECT_TRUE(window.updatesEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.updatesEnabled());
}

TEST_F(InPreviewBrushControlTest, GradientRegionsAreDrawnOverTheImage)
{
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(70, 110, 160));
    sky.setColorAt(1, QColor(180, 150, 90));
    image->setBrush(sky);
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(260, 140));
    control->collapseGradientAction()->trigger();
    control->gradientTypes()->actions().at(1)->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(120, 200));
    ASSERT_EQ(control->regionsControl()->regionList().count(), 2);

    QImage shot(400, 300, QImage::Format_ARGB32);
    shot.fill(Qt::black);
    {
        QPainter painter(&shot);
        scene.render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    }
    shot.save(UiGrab::keptPath(QStringLiteral("brush-gradient-regions")));
    control->QWidget::resize(300, control->QWidget::sizeHint().height());
    control->QWidget::grab().save(UiGrab::keptPath(QStringLiteral("brush-gradient-panel")));
    // The inactive radial region shows its marker at its centre; the active
    // planar one its centre line across the image.
    const QColor marker = shot.pixelColor(260, 140);
    EXPECT_NE(marker, QColor(sky.stops().first().second)) << marker.name().toStdString();
    int lighter = 0;
    for (int x = 0; x < 400; ++x)
        lighter += std::max({ qGray(shot.pixel(x, 199)), qGray(shot.pixel(x, 200)), qGray(shot.pixel(x, 201)) })
            > qGray(shot.pixel(x, 206)) + 15;
    EXPECT_GT(lighter, 300);
}

TEST_F(InPreviewBrushControlTest, ANewActiveRegionGrowsWhileTheOneBeforeShrinksAway)
{
    image->setBrush(QColor(90, 90, 90));
    InPreviewRegionsControl* regions = control->regionsControl();
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(260, 140));
    ASSERT_EQ(regions->regionList().count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->fadeProgress() == 1.0; }, 2000));
    EXPECT_EQ(regions->fadingOutRegion(), nullptr);
    const SingleRegion* first = regions->regionList().region(0).get();
    const auto render = [&] { return view.viewport()->grab().toImage(); };
    const auto changedPixels = [](const QImage& a, const QImage& b) {
        int changed = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed;
    };
    // A second region added: it starts from nothing, the first shrinks away.
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "onAddRadial"));
    ASSERT_EQ(regions->regionList().count(), 2);
    const SingleRegion* second = regions->regionList().region(1).get();
    EXPECT_EQ(regions->fadingOutRegion(), first);
    EXPECT_LT(regions->fadeProgress(), 0.5);
    const QImage growing = render();
    // Over in its 200 ms (a loaded machine gets some slack).
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->fadingOutRegion() == nullptr; }, 2000));
    EXPECT_DOUBLE_EQ(regions->fadeProgress(), 1.0);
    EXPECT_GT(changedPixels(growing, render()), 200);
    // A press on the first one's marker makes it active: the second fades.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(260, 140));
    EXPECT_EQ(regions->regionList().activeRegionIndex, 0);
    EXPECT_EQ(regions->fadingOutRegion(), second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->fadingOutRegion() == nullptr; }, 2000));
}

TEST_F(InPreviewBrushControlTest, ThePalettesPolygonToolsOpenTheSelectionWithTheirKind)
{
    DrawingTool* palette = shownPalette();
    QTest::mouseClick(palette->toolButton(DrawingTool::PolygonExcludeTool), Qt::LeftButton);
    EXPECT_TRUE(control->selectionSubPanelAction()->isChecked());
    EXPECT_FALSE(control->polygonControl()->includes());
    EXPECT_EQ(palette->tool(), DrawingTool::PolygonExcludeTool);
    QTest::mouseClick(palette->toolButton(DrawingTool::PolygonIncludeTool), Qt::LeftButton);
    EXPECT_TRUE(control->polygonControl()->includes());
    EXPECT_EQ(palette->tool(), DrawingTool::PolygonIncludeTool);
    // The marker tools, from the palette and from the panel alike.
    QTest::mouseClick(palette->toolButton(DrawingTool::MarkerExcludeTool), Qt::LeftButton);
    EXPECT_TRUE(control->polygonControl()->isMarkerTool());
    EXPECT_EQ(control->polygonControl()->markerSubType(), int(CoordinatePolygon::Exclude));
    EXPECT_TRUE(control->selectionPanel()->markerButton(CoordinatePolygon::Exclude)->isChecked());
    control->selectionPanel()->markerButton(CoordinatePolygon::Border)->click();
    EXPECT_EQ(palette->tool(), DrawingTool::MarkerBorderTool);
    EXPECT_EQ(control->polygonControl()->markerSubType(), int(CoordinatePolygon::Border));
}

TEST_F(InPreviewBrushControlTest, ProcessingOptionsSetTheMasksSensitivityAndFeatheringWithOneStepEach)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->onSensitivityValueChanged(0, 2.5);
    control->onSensitivityValueChanged(0, 12.0); // the set stops at 10
    EXPECT_DOUBLE_EQ(reported(values).colorConstraints().sensitivity(), 10.0);
    EXPECT_TRUE(undo.isEmpty());
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    control->onSensitivityAddUndoStep();
    control->onFeatheringValueChanged(0, 3.25);
    control->onFeatheringAddUndoStep();
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events.at(0), (QVariantList { "Color Constraints", "Mask Sensitivity Changed" }));
    EXPECT_EQ(events.at(1), (QVariantList { "Color Constraints", "Mask Feathering Changed" }));
    Analytics::destroyInstance();
    EXPECT_DOUBLE_EQ(reported(values).colorConstraints().feathering(), 3.25);
    EXPECT_EQ(undoTexts(undo), (QStringList{ QStringLiteral("Mask Sensitivity;;Changed"),
                                             QStringLiteral("Mask Feathering;;Changed") }));
    // A stored mask's values show on the sliders when it loads.
    control->setPanelActive(false);
    control->setPanelActive(true);
    EXPECT_DOUBLE_EQ(control->sensitivityControl()->sliderValue(), 10.0);
    EXPECT_DOUBLE_EQ(control->maskFeatheringControl()->sliderValue(), 3.25);
}

TEST_F(InPreviewBrushControlTest, ArrowsNudgeTheActiveRegionWithOneStepAfterTheLast)
{
    QWidget window;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.window = &window;
    control->setWindowHooks(hooks);
    control->setPanelActive(false);
    control->setPanelActive(true);
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Down, Qt::ShiftModifier);
    // Five times 3 pixels right and 30 down, over the diagonal of 500.
    const RadialRegion* region = regionAt(control->strokeList(), 0);
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->center().x(), 15.0 / 500.0, 1e-6);
    EXPECT_NEAR(region->center().y(), 30.0 / 500.0, 1e-6);
    EXPECT_TRUE(undo.isEmpty());
    // Alt turns it by a degree.
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    EXPECT_NEAR(regionAt(control->strokeList(), 0)->angle, 0.017453292f, 1e-6);
    // One step once the keys rest, or at once when the panel closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return undo.count() == 1; }, 3000));
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Region;;Moved") });
    QTest::keyClick(&window, Qt::Key_Left);
    control->setPanelActive(false);
    EXPECT_EQ(undo.count(), 2);
}

namespace {

// A rendered mask of layer 1: a filled 40 x 30 block in a 100 x 75 frame.
QVariant maskAnswer()
{
    auto mask = std::make_shared<SingleChannelImage<unsigned short>>(IntRect(0, 0, 100, 75));
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 100; ++x)
            *mask->SampleAt(x, y) = x >= 30 && x < 70 && y >= 20 && y < 50 ? 32768 : 0;
    QMap<int, QVariant> facts;
    facts.insert(1, QVariant::fromValue(LayerMaskMap{ { 1, mask } }));
    return QVariant::fromValue(facts);
}

} // namespace

TEST_F(InPreviewBrushControlTest, ConvertingTheMaskTracesItsRenderIntoOnePolygonInPlaceOfTheWholeMask)
{
    renderThroughFake();
    drag({ { 150, 120 }, { 250, 120 } });
    // A colour range (id 2, the current one) narrows the mask being traced.
    StrokeList withConstraint = control->strokeList();
    ColorEdit oranges;
    oranges.from.hue.setDisplayPoints(20, 30, 50, 60);
    ASSERT_EQ(withConstraint.colorConstraints().addConstraint(std::make_shared<LCHpod>(oranges.from)), 2);
    withConstraint.colorConstraints().setFeathering(4);
    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(withConstraint));
    item->setParams(edit);
    control->SetValueWithKey(kStrokes, QVariant::fromValue(withConstraint));
    control->onChangeActiveConstraint(2);

    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->maskToPolygonAction()->trigger();
    ASSERT_EQ(renders.submitted.size(), 1);
    EXPECT_EQ(renders.submitted.first().request.options.value(1).value<QSet<int>>(), QSet<int>{ 1 });
    EXPECT_FALSE(renders.submitted.first().request.toImage);
    // A second conversion drops the first: only the latest answer counts.
    control->maskToPolygonAction()->trigger();
    ASSERT_EQ(renders.submitted.size(), 2);
    control->requestFinished(QVariant(), QVariant(renders.submitted.first().id), maskAnswer());
    EXPECT_TRUE(undo.isEmpty());
    control->requestFinished(QVariant(), QVariant(renders.submitted.last().id), maskAnswer());

    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Convert;;To Polygon") });
    const StrokeList converted = control->strokeList();
    ASSERT_EQ(converted.count(), 1);
    EXPECT_FALSE(converted.isInverted());
    ASSERT_EQ(converted.strokes().at(0)->type(), int(Stroke::SegmentationKind));
    const auto* region = static_cast<const SegmentationRegion*>(converted.strokes().at(0));
    ASSERT_EQ(region->polygons().size(), 1);
    const CoordinatePolygon* polygon = region->polygons().first();
    EXPECT_TRUE(polygon->polygonComplete());
    ASSERT_GE(polygon->coordinateCount(), 3);
    // The outline runs round the block: -0.4..0.4 across, -0.47..0.33 down.
    for (const CoordinateData& c : polygon->coordinateData()) {
        EXPECT_GE(c._coordinate.x(), -0.45);
        EXPECT_LE(c._coordinate.x(), 0.45);
        EXPECT_GE(c._coordinate.y(), -0.52);
        EXPECT_LE(c._coordinate.y(), 0.37);
    }
    // The traced outline already holds what the range let through: the
    // ranges go with the mask, and the region is under the one left.
    EXPECT_EQ(converted.colorConstraints().ids(), QList<int>{ 1 });
    EXPECT_FALSE(converted.colorConstraints().constraint(1).hue.isRestricting());
    EXPECT_EQ(region->podIndex(), 1);
    EXPECT_EQ(control->currentConstraintId(), 1);
    EXPECT_DOUBLE_EQ(converted.colorConstraints().feathering(), 0.0);
    EXPECT_DOUBLE_EQ(converted.colorConstraints().sensitivity(), 1.5);
    EXPECT_TRUE(control->selectionSubPanelAction()->isChecked());
}

TEST_F(InPreviewBrushControlTest, AMaskRenderArrivingAfterALayerOrImageChangeIsDropped)
{
    renderThroughFake();
    drag({ { 150, 120 }, { 250, 120 } });
    const StrokeList painted = control->strokeList();
    control->maskToPolygonAction()->trigger();
    ASSERT_EQ(renders.submitted.size(), 1);
    // The base layer became current meanwhile.
    MediaParams edit = item->params();
    edit.setCurrentLayer(0);
    item->setParams(edit);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->requestFinished(QVariant(), QVariant(renders.submitted.first().id), maskAnswer());
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_EQ(StrokeList::fromVariant(item->params().value(kStrokes, 1)), painted);
    EXPECT_EQ(control->pendingConversion(), -1);
}

TEST_F(InPreviewBrushControlTest, ALassoDrawnOnThePreviewIsFollowedByThePolygonTracedFromItsMask)
{
    renderThroughFake();
    DrawingTool* palette = shownPalette();
    QTest::mouseClick(palette->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    EXPECT_TRUE(control->selectionSubPanelAction()->isChecked());
    EXPECT_TRUE(control->polygonControl()->isLassoMode());
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    drag({ { 120, 80 }, { 280, 80 }, { 280, 220 }, { 120, 220 }, { 125, 90 } });
    // The lasso is in the mask, and its mask was asked for.
    StrokeList list = control->strokeList();
    int at = list.indexOfFirst(Stroke::SegmentationKind);
    ASSERT_GE(at, 0);
    const auto* region = static_cast<const SegmentationRegion*>(list.strokes().at(at));
    ASSERT_EQ(region->polygons().size(), 1);
    EXPECT_EQ(region->polygons().first()->subType(), int(CoordinatePolygon::Lasso));
    ASSERT_EQ(renders.submitted.size(), 1);
    EXPECT_EQ(renders.submitted.first().request.options.value(3).value<QSet<int>>(), QSet<int>{ 1 });
    EXPECT_EQ(renders.submitted.first().request.options.value(1).value<QSet<int>>(), QSet<int>{ 1 });

    undo.clear();
    control->requestFinished(QVariant(), QVariant(renders.submitted.last().id), maskAnswer());
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Lasso;;To Polygon") });
    list = control->strokeList();
    at = list.indexOfFirst(Stroke::SegmentationKind);
    ASSERT_GE(at, 0);
    region = static_cast<const SegmentationRegion*>(list.strokes().at(at));
    ASSERT_EQ(region->polygons().size(), 2);
    const CoordinatePolygon* traced = region->polygons().at(1);
    EXPECT_EQ(traced->type(), int(CoordinatePolygon::PolygonType));
    EXPECT_EQ(traced->identifier(), region->polygons().at(0)->identifier());
    EXPECT_TRUE(traced->polygonComplete());
    EXPECT_GE(traced->coordinateCount(), 3);
    EXPECT_GT(traced->baseWidth(), 0.0);
}

TEST_F(InPreviewBrushControlTest, ALassoResultWithoutItsLassoIsDropped)
{
    renderThroughFake();
    QTest::mouseClick(shownPalette()->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    drag({ { 120, 80 }, { 280, 80 }, { 280, 220 }, { 120, 220 } });
    ASSERT_EQ(renders.submitted.size(), 1);
    // The lasso is undone before its mask comes back.
    StrokeList without = control->strokeList();
    without.removeStrokes(Stroke::SegmentationKind);
    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(without));
    item->setParams(edit);
    control->SetValueWithKey(kStrokes, QVariant::fromValue(without));
    const QVariant identifier = QVariant(renders.submitted.first().id);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->requestFinished(QVariant(), identifier, maskAnswer());
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_EQ(control->strokeList().indexOfFirst(Stroke::SegmentationKind), -1);
}

namespace {

QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(InPreviewBrushControlTest, AColourPresetLimitsTheActiveConstraintAndTheConstraintSavesAsAPreset)
{
    ColorConstraintPresetManager presets;
    auto* warm = qobject_cast<ColorConstraintPreset*>(presets.createPreset(true));
    ASSERT_NE(warm, nullptr);
    warm->setPresetName(QStringLiteral("Warm Tones"));
    LCHpod warmRange;
    warmRange.sat.setDisplayPoints(10, 20, 50, 60);
    warmRange.lum.setDisplayPoints(20, 30, 80, 90);
    warm->setConstraint(warmRange);
    control->setColorPresetManager(&presets);
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QSignalSpy colourEdits(control, &InPreviewBrushControl::addColorEdit);

    // A full-range constraint has nothing to hand to the colour editor.
    QMenu* menu = control->colorPresetsMenu();
    emit menu->aboutToShow();
    EXPECT_FALSE(control->convertToColorEditAction()->isEnabled());
    EXPECT_FALSE(control->copyToColorEditAction()->isEnabled());
    QAction* entry = menuAction(menu, QStringLiteral("Warm Tones"));
    ASSERT_NE(entry, nullptr);

    // Applied to a mask without strokes: the preset alone defines it.
    entry->trigger();
    emit menu->aboutToHide();
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Warm Tones") });
    StrokeList list = reported(values);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.strokes().first()->type(), int(Stroke::FillKind));
    const LCHpod applied = list.colorConstraints().constraint(1);
    EXPECT_NEAR(applied.sat.low(), 0.2, 1e-6);
    EXPECT_NEAR(applied.sat.high(), 0.5, 1e-6);
    EXPECT_NEAR(applied.lum.max(), 0.9, 1e-6);
    EXPECT_FALSE(applied.hue.isRestricting());
    EXPECT_TRUE(control->brushManager()->eraser());

    // The limited constraint now goes to the colour editor.
    emit menu->aboutToShow();
    EXPECT_TRUE(control->copyToColorEditAction()->isEnabled());
    control->copyToColorEditAction()->trigger();
    ASSERT_EQ(colourEdits.count(), 1);
    ColorEdit handed;
    handed.fromJson(colourEdits.at(0).at(0).toString());
    EXPECT_EQ(handed.from, applied);

    // Saved as a new preset from the preset editor's request, for this store only.
    const int before = presets.presets().size();
    control->saveNewColorPreset(QStringLiteral("BrushPreset"), QStringLiteral("Wrong store"), {}, {});
    EXPECT_EQ(presets.presets().size(), before);
    control->saveNewColorPreset(presets.name(), QStringLiteral("Mine"), {}, {});
    ASSERT_EQ(presets.presets().size(), before + 1);
    auto* mine = qobject_cast<ColorConstraintPreset*>(presets.presets().last());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->presetName(), QStringLiteral("Mine"));
    EXPECT_EQ(mine->constraint(), applied);

    // Convert with one constraint: the strokes stay, the limits go to the editor.
    values.clear();
    control->convertToColorEditAction()->trigger();
    EXPECT_EQ(colourEdits.count(), 2);
    list = reported(values);
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.colorConstraints().constraint(1).sat.isRestricting());
    EXPECT_FALSE(list.colorConstraints().constraint(1).lum.isRestricting());
    emit menu->aboutToHide();
}

TEST_F(InPreviewBrushControlTest, TheSelectionsWidthsAndEdgeOptionsReachTheMaskWithOneStepEach)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->selectionSubPanelAction()->trigger();
    SegmentationPanel* panel = control->selectionPanel();
    // Expand on an empty selection gives it an empty polygon to keep the option.
    panel->expandSlider()->setValueQuietly(2.5);
    panel->expandSlider()->setValueQuietly(3.0);
    EXPECT_TRUE(undo.isEmpty());
    StrokeList list = reported(values);
    const auto regionOf = [](const StrokeList& mask) {
        const int at = mask.indexOfFirst(Stroke::SegmentationKind);
        return at < 0 ? nullptr : static_cast<const SegmentationRegion*>(mask.strokes().at(at));
    };
    ASSERT_NE(regionOf(list), nullptr);
    EXPECT_DOUBLE_EQ(regionOf(list)->expand(), 3.0);
    EXPECT_EQ(regionOf(list)->polygons().size(), 1);
    emit panel->expandSlider()->AddUndoStep(QVariant());
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Expand;;Changed") });

    // The polygon drawn into that entry, then made wider.
    for (const QPointF& p : { QPointF(100, 75), QPointF(300, 75), QPointF(200, 225), QPointF(101, 76) })
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    undo.clear();
    panel->widthSlider()->setValueQuietly(2.5);
    emit panel->widthSlider()->AddUndoStep(QVariant());
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Polygon;;Change Width") });
    list = reported(values);
    ASSERT_NE(regionOf(list), nullptr);
    ASSERT_EQ(regionOf(list)->polygons().size(), 1);
    EXPECT_DOUBLE_EQ(regionOf(list)->polygons().first()->baseWidth(), 2.5);
    EXPECT_TRUE(regionOf(list)->polygons().first()->polygonComplete());
    // The selected point alone gets its relative width.
    ASSERT_TRUE(panel->selectedWidthSlider()->isEnabled());
    panel->selectedWidthSlider()->setValueQuietly(0.5);
    emit panel->selectedWidthSlider()->AddUndoStep(QVariant());
    list = reported(values);
    const CoordinatePolygon* polygon = regionOf(list)->polygons().first();
    EXPECT_DOUBLE_EQ(polygon->coordinateAt(0)._width, 0.5);
    EXPECT_DOUBLE_EQ(polygon->coordinateAt(1)._width, 1.0);

    // Switched off and on: the region keeps its polygons.
    undo.clear();
    QTest::mouseClick(panel->enabledCheckBox(), Qt::LeftButton);
    list = reported(values);
    EXPECT_FALSE(regionOf(list)->enabled());
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Polygon;;Disabled") });
    // A new layer's selection shows its own options again.
    control->polygonControl()->clear();
    panel->refresh();
    EXPECT_DOUBLE_EQ(panel->expandSlider()->sliderValue(), 0.0);
    EXPECT_TRUE(panel->enabledCheckBox()->isChecked());
    control->resize(360, control->sizeHint().height());
    control->grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-options")));
}

TEST_F(InPreviewBrushControlTest, ARegionsHandlesSayWhatADragDoesByCursorAndToolTip)
{
    RadialRegion radial;
    PlanarRegion planar;
    struct Case
    {
        const SingleRegion* region;
        int code;
        const char* tip;
        bool drawnCursor;
    };
    const Case cases[] = {
        { &radial, 0, "", true },
        { &radial, 1, "Click to expand this collapsed region", true },
        { &radial, 2, "Click to drag this region", true },
        { &radial, 3, "Drag to stretch or shrink the region", true },
        { &planar, 3, "Drag to rotate this region", true },
        { &radial, 4, "Drag to increase or decrease feathering", true },
        { &planar, 4, "Drag to increase or decrease feathering", true },
        { &radial, 6, "Drag to stretch and rotate this region", true },
        { &planar, 5, "Click to drag this region", true },
    };
    InPreviewRegionsControl* regions = control->regionsControl();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tip);
        EXPECT_EQ(InPreviewRegionsControl::toolTipFor(test.region, test.code), QLatin1String(test.tip));
        const QCursor cursor = regions->cursorFor(test.region, test.code, QPointF(250, 120));
        EXPECT_EQ(cursor.shape() == Qt::BitmapCursor, test.drawnCursor) << test.code;
    }
    // Away from every handle the pointer is the program's arrow, pointing from
    // its top left corner; over a collapsed region's marker the expand cursor
    // is centred on it.
    const QCursor away = regions->cursorFor(nullptr, 0, QPointF(250, 120));
    EXPECT_EQ(away.hotSpot(), QPoint(0, 0));
    EXPECT_EQ(away.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QPixmap(QStringLiteral("res:arrow_16_cursor.png")).toImage().convertToFormat(QImage::Format_ARGB32));
    const QCursor expand = regions->cursorFor(&radial, 1, QPointF(250, 120));
    EXPECT_EQ(expand.hotSpot(), QPoint(expand.pixmap().width() / 2, expand.pixmap().height() / 2));
    // A small radial region's handles fade: fully from 40 screen pixels of
    // radius, to a fifth at 30.
    for (const auto& row : { std::pair<double, double>{ 50, 0 }, { 40, 0 }, { 35, 0.5 }, { 30, 1 }, { 5, 1 } })
        EXPECT_DOUBLE_EQ(InPreviewRegionsControl::collapseAmount(row.first), row.second) << row.first;

    // Hovering the centre of a region just placed shows it through the real view.
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    ASSERT_EQ(regions->regionList().count(), 1);
    QTest::mouseMove(view.viewport(), at(150, 100));
    QTest::mouseMove(view.viewport(), at(200, 150));
    EXPECT_FALSE(regions->QGraphicsItem::toolTip().isEmpty());
    EXPECT_EQ(regions->QGraphicsItem::cursor().shape(), Qt::BitmapCursor);
}

TEST_F(InPreviewBrushControlTest, TheWheelWidensThePointUnderItAndARunOfTurnsIsOneUndoStep)
{
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->selectionSubPanelAction()->trigger();
    for (const QPointF& p : { QPointF(100, 75), QPointF(300, 75), QPointF(200, 225), QPointF(101, 76) })
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    SegmentationPanel* panel = control->selectionPanel();
    panel->setBulkDelay(30);
    undo.clear();
    const auto turn = [this](const QPointF& p, Qt::KeyboardModifiers modifiers) {
        const QPoint where = at(p.x(), p.y());
        QWheelEvent wheel(where, view.viewport()->mapToGlobal(where), QPoint(), QPoint(0, 120), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        return wheel.isAccepted();
    };
    // Three notches of three lines over the first point (the selected one):
    // its width grows by 3 x 3 hundredths, and the steps wait for the run to end.
    for (int i = 0; i < 3; ++i)
        turn(QPointF(102, 77), Qt::NoModifier);
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_TRUE(panel->isBulkChangePending());
    const CoordinatePolygon* polygon = control->polygonControl()->region().polygons().first();
    EXPECT_NEAR(polygon->coordinateAt(0)._width, 1.09, 1e-9);
    EXPECT_DOUBLE_EQ(polygon->coordinateAt(1)._width, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !undo.isEmpty(); }, 2000));
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Change Width") });
    const StrokeList list = reported(values);
    const auto* region =
        static_cast<const SegmentationRegion*>(list.strokes().at(list.indexOfFirst(Stroke::SegmentationKind)));
    EXPECT_NEAR(region->polygons().first()->coordinateAt(0)._width, 1.09, 1e-9);

    // Near an edge the polygon widens; far from everything nothing changes.
    undo.clear();
    const double base = control->polygonControl()->region().polygons().first()->baseWidth();
    turn(QPointF(200, 80), Qt::NoModifier);
    EXPECT_NEAR(control->polygonControl()->region().polygons().first()->baseWidth(), base + 0.03, 1e-9);
    turn(QPointF(380, 280), Qt::NoModifier);
    EXPECT_NEAR(control->polygonControl()->region().polygons().first()->baseWidth(), base + 0.03, 1e-9);
    // An ordinary change records the pending run first.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(30, 280));
    EXPECT_EQ(undoTexts(undo),
              (QStringList{ QStringLiteral("Change Width"), QStringLiteral("Point added") }));
}

// Alt held over a polygon makes the pointer the freehand brush; the wheel
// then sizes that brush, not the polygon. X11 delivers a wheel turned with
// Alt as a sideways turn (checked on a real X server), and that is what the
// preview gets here.
TEST_F(InPreviewBrushControlTest, AltAndTheWheelSizeTheFreehandBrushOverAPolygon)
{
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    control->selectionSubPanelAction()->trigger();
    for (const QPointF& p : { QPointF(100, 75), QPointF(300, 75), QPointF(200, 225), QPointF(101, 76) })
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    PolygonPreviewControl* polygons = control->polygonControl();
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    const SegmentationRegion drawn = polygons->region();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTest::mouseMove(view.viewport(), at(250, 200));
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(polygons->isFreehandMode());
    // The current (last) point's width.
    EXPECT_DOUBLE_EQ(polygons->freehandBrushWidth(), 1.0);
    undo.clear();
    const auto turn = [this](const QPoint& angle, Qt::KeyboardModifiers modifiers) {
        UiInput::wheel(view.viewport(), at(250, 200), angle, modifiers);
    };
    // One notch is three lines, three hundredths; Shift triples it; the
    // brush stays within 0.01 and 2.
    struct Turn
    {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int times;
        double width;
    };
    const Turn turns[] = {
        { { 120, 0 }, Qt::AltModifier, 1, 1.03 },
        { { -120, 0 }, Qt::AltModifier, 2, 0.97 },
        { { 120, 0 }, Qt::AltModifier | Qt::ShiftModifier, 1, 1.06 },
        { { 0, 120 }, Qt::AltModifier, 1, 1.09 },
        { { 120, 0 }, Qt::AltModifier | Qt::ShiftModifier, 20, 2.0 },
        { { -120, 0 }, Qt::AltModifier | Qt::ShiftModifier, 40, 0.01 },
    };
    for (const Turn& t : turns) {
        for (int i = 0; i < t.times; ++i)
            turn(t.angle, t.modifiers);
        EXPECT_NEAR(polygons->freehandBrushWidth(), t.width, 1e-9) << t.angle.x() << " " << t.angle.y();
    }
    // The brush circle follows: a hundredth of the 500-unit diagonal, times
    // the polygon's width, times the brush, halved.
    const double base = polygons->region().polygons().first()->baseWidth();
    EXPECT_NEAR(polygons->freehandBrushRadius(QRectF(0, 0, 400, 300)), 5.0 * base * 0.01 / 2.0, 1e-9);
    // Only the brush changed: the polygon and its points are as drawn, no step.
    EXPECT_TRUE(polygons->region() == drawn);
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_FALSE(control->selectionPanel()->isBulkChangePending());
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(polygons->isFreehandMode());
}

TEST_F(InPreviewBrushControlTest, ALassoIsKeptAsWhatItTracedOrTakenBackWithIt)
{
    renderThroughFake();
    QTest::mouseClick(shownPalette()->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    SegmentationPanel* panel = control->selectionPanel();
    const auto regionOf = [this] { return selectionIn(control->strokeList()); };
    lassoAndTrace();
    ASSERT_EQ(regionOf().polygons().size(), 2);
    EXPECT_TRUE(panel->lassoCommitButton()->isVisibleTo(panel));
    // What the lasso traced does not end the lasso tool: the next drag is a lasso again.
    EXPECT_TRUE(control->polygonControl()->isLassoMode());
    EXPECT_EQ(panel->currentTool(), SegmentationPanel::ToolCount - 1);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    // Commit: the traced polygon stays, the lasso goes.
    panel->lassoCommitButton()->click();
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Lasso;;Commit") });
    SegmentationRegion region = regionOf();
    ASSERT_EQ(region.polygons().size(), 1);
    EXPECT_EQ(region.polygons().first()->type(), int(CoordinatePolygon::PolygonType));
    EXPECT_FALSE(panel->lassoCommitButton()->isVisibleTo(panel));
    // A second lasso, taken back: what it traced goes, and the lasso stays,
    // empty and chosen, to be drawn again; Clear and Commit wait for it.
    lassoAndTrace();
    ASSERT_EQ(regionOf().polygons().size(), 3);
    undo.clear();
    panel->lassoClearButton()->click();
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Clear") });
    region = regionOf();
    ASSERT_EQ(region.polygons().size(), 2);
    EXPECT_EQ(region.polygons().first()->type(), int(CoordinatePolygon::PolygonType));
    EXPECT_EQ(region.polygons().last()->subType(), int(CoordinatePolygon::Lasso));
    EXPECT_EQ(region.polygons().last()->coordinateCount(), 0);
    EXPECT_EQ(control->polygonControl()->currentRow(), 1);
    EXPECT_TRUE(panel->lassoClearButton()->isVisibleTo(panel));
    EXPECT_FALSE(panel->lassoClearButton()->isEnabled());
    EXPECT_FALSE(panel->lassoCommitButton()->isEnabled());
}

// A lasso left standing with what it traced is committed, one step each:
// before a new layer is added, and when the Brushing panel closes.
TEST_F(InPreviewBrushControlTest, ALassoLeftStandingIsCommittedBeforeANewLayerAndWhenThePanelCloses)
{
    renderThroughFake();
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    ASSERT_EQ(layers.currentLayer(), 1);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);
    QTest::mouseClick(shownPalette()->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    SegmentationPanel* panel = control->selectionPanel();
    const auto regionOf = [this](int layer) {
        return selectionIn(StrokeList::fromVariant(item->params().value(kStrokes, layer)));
    };
    lassoAndTrace();
    ASSERT_EQ(regionOf(1).polygons().size(), 2);
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);

    // A layer added over it: the lasso goes first, its polygon stays.
    layers.insertLayer(2);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Lasso;;Commit") });
    SegmentationRegion region = regionOf(1);
    ASSERT_EQ(region.polygons().size(), 1);
    EXPECT_EQ(region.polygons().first()->type(), int(CoordinatePolygon::PolygonType));
    EXPECT_FALSE(panel->lassoCommitButton()->isVisibleTo(panel));

    // Back on the layer, a second lasso, and the panel closes.
    layers.setCurrentLayer(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(control->loadedParams().currentLayerIndex(), 1);
    QTest::mouseClick(shownPalette()->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    lassoAndTrace();
    ASSERT_EQ(regionOf(1).polygons().size(), 3);
    undo.clear();
    control->setPanelActive(false);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Lasso;;Commit") });
    region = regionOf(1);
    ASSERT_EQ(region.polygons().size(), 2);
    for (const CoordinatePolygon* polygon : region.polygons())
        EXPECT_EQ(polygon->type(), int(CoordinatePolygon::PolygonType));
    // Nothing left to commit: closing again or another layer adds no step.
    undo.clear();
    panel->commitPendingLasso();
    EXPECT_TRUE(undo.isEmpty());
    control->setPanelActive(true);
}

namespace {

// The editing window's services, as far as the panel uses them on opening.
class RecordingWindow : public NoEditWindow
{
public:
    void endParameterPreview() override { ++previewsEnded; }
    void showUIActionNotification(const QString& text, int milliseconds) override
    {
        notices << QStringLiteral("%1 %2").arg(text).arg(milliseconds);
    }
    int previewsEnded = 0;
    QStringList notices;
};

} // namespace

// Opening ends a hover preview and brings a view for the tools forward; a
// stored Selection sub-panel with polygons shows its mask. Closing brings
// the popped-out colour constraints home and forgets the preset chosen.
TEST_F(InPreviewBrushControlTest, OpeningAndClosingThePanelSettlesTheWindowAndTidiesUp)
{
    RecordingWindow services;
    EditWindowServices::install([&services] { return &services; });
    ColorConstraintPresetManager presets;
    Preset* warm = presets.createPreset(true);
    ASSERT_NE(warm, nullptr);
    control->setColorPresetManager(&presets);
    control->setPanelActive(false);
    int settled = 0;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.settleActiveView = [&settled] { ++settled; };
    control->setWindowHooks(hooks);
    // A selection with one polygon, left in the Selection sub-panel.
    SegmentationRegion region(1);
    CoordinatePolygon* polygon = region.addPolygon(CoordinatePolygon::PolygonType);
    for (const QPointF& p : { QPointF(-0.5, -0.5), QPointF(0.5, -0.5), QPointF(0, 0.5) }) {
        CoordinateData point;
        point._coordinate = p;
        polygon->appendCoordinate(point);
    }
    StrokeList mask(false);
    mask.addStroke(region);
    MediaParams edit = item->params();
    edit.setValue(1, kStrokes, QVariant::fromValue(mask));
    item->setParams(edit);
    QSettings().setValue(QStringLiteral("InPreviewBrushControl/subPanel"), 2);

    control->setPanelActive(true);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(services.previewsEnded, 1);
    EXPECT_TRUE(control->selectionSubPanelAction()->isChecked());
    EXPECT_TRUE(control->showMaskAction()->isChecked());

    // The constraint controls in their own window, a preset chosen.
    QToolButton* popOut = control->colorConstraintsPopoutToggle();
    QTest::mouseClick(popOut, Qt::LeftButton);
    ASSERT_NE(control->colorConstraintsWindow(), nullptr);
    EXPECT_EQ(control->colorConstraintsControls()->window(), control->colorConstraintsWindow());
    presets.selectPreset(warm->uuid());
    ASSERT_NE(presets.selectedPreset(), nullptr);

    control->setPanelActive(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(control->colorConstraintsWindow(), nullptr);
    EXPECT_FALSE(popOut->isChecked());
    EXPECT_EQ(control->colorConstraintsControls()->window(), control->QWidget::window());
    EXPECT_EQ(presets.selectedPreset(), nullptr);
    EXPECT_FALSE(control->showMaskAction()->isChecked());
    QSettings().remove(QStringLiteral("InPreviewBrushControl/subPanel"));
    EditWindowServices::install({});
}

// A region loaded from the layer opens on its last entry, or on the lasso
// when that entry is what the lasso traced; during an undo or redo the entry
// being edited stays current.
TEST_F(InPreviewBrushControlTest, ALoadedSelectionOpensOnItsLastEntryOrItsLasso)
{
    bool undoing = false;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.undoRedoInProgress = [&undoing] { return undoing; };
    control->setWindowHooks(hooks);
    const auto store = [this](int entries, bool traced) {
        SegmentationRegion region(1);
        for (int i = 0; i < entries; ++i) {
            CoordinatePolygon* polygon = region.addPolygon(CoordinatePolygon::PolygonType);
            for (const QPointF& p : { QPointF(-0.5, -0.5), QPointF(0.5, -0.5 + 0.1 * i), QPointF(0, 0.5) }) {
                CoordinateData point;
                point._coordinate = p;
                polygon->appendCoordinate(point);
            }
        }
        if (traced) {
            CoordinatePolygon* lasso = region.addPolygon(CoordinatePolygon::MarkerType);
            lasso->setSubType(CoordinatePolygon::Lasso);
            CoordinateData point;
            lasso->appendCoordinate(point);
            region.addPolygon(CoordinatePolygon::PolygonType)->setIdentifier(lasso->identifier());
        }
        StrokeList mask(false);
        mask.addStroke(region);
        MediaParams edit = item->params();
        edit.setValue(1, kStrokes, QVariant::fromValue(mask));
        item->setParams(edit);
    };
    const struct
    {
        const char* name;
        int entries;
        bool traced;
        bool undo;
        int current;
    } cases[] = {
        { "three polygons", 3, false, false, 2 },
        { "a polygon and what a lasso traced", 1, true, false, 1 },
        { "an undo keeps the row", 4, false, true, 1 },
    };
    // Each region comes in as the window hands an undone or changed mask on.
    control->setPanelActive(true);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        store(row.entries, row.traced);
        undoing = row.undo;
        control->SetValueWithKey(kStrokes, item->params().value(kStrokes, 1));
        EXPECT_EQ(control->polygonControl()->currentRow(), row.current);
    }
}

// A mask without a selection (another layer) starts over with Polygon
// Include, in the panel and on the palette, whatever tool was chosen before.
TEST_F(InPreviewBrushControlTest, ALayerWithoutASelectionStartsOnPolygonInclude)
{
    DrawingTool* palette = shownPalette();
    for (DrawingTool::DrawingToolType chosen : { DrawingTool::MarkerExcludeTool, DrawingTool::LassoTool }) {
        SCOPED_TRACE(int(chosen));
        QTest::mouseClick(palette->toolButton(chosen), Qt::LeftButton);
        ASSERT_EQ(palette->tool(), chosen);
        ASSERT_FALSE(control->polygonControl()->region().polygons().isEmpty());
        MediaParams edit = item->params();
        edit.setValue(1, kStrokes, QVariant::fromValue(StrokeList(false)));
        item->setParams(edit);
        control->setPanelActive(true);
        control->SetValueWithKey(kStrokes, item->params().value(kStrokes, 1));
        EXPECT_TRUE(control->polygonControl()->region().polygons().isEmpty());
        EXPECT_EQ(control->selectionPanel()->currentTool(), 0);
        EXPECT_EQ(palette->tool(), DrawingTool::PolygonIncludeTool);
        EXPECT_FALSE(control->polygonControl()->isLassoMode());
    }
    control->selectionPanel()->grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-no-region")));
}

// The mask shows by itself when the first polygon of a layer's selection
// appears, judged by the layer now current: drawing on an empty layer after
// a drawn one shows it, moving a point of a layer's only polygon does not.
TEST_F(InPreviewBrushControlTest, TheFirstPolygonOfTheCurrentLayerShowsTheMask)
{
    MediaParams edit = item->params();
    edit.appendLayer();
    edit.setCurrentLayer(1);
    item->setParams(edit);
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);
    control->selectionSubPanelAction()->trigger();
    SegmentationPanel* panel = control->selectionPanel();
    QSignalSpy showMask(panel, &SegmentationPanel::requestShowMask);
    const auto switchTo = [&](int layer) {
        layers.setCurrentLayer(layer);
        QCoreApplication::processEvents();
        ASSERT_EQ(control->loadedParams().currentLayerIndex(), layer);
    };
    const auto clickAt = [this](const QPointF& p) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    };
    for (const QPointF& p : { QPointF(100, 75), QPointF(300, 75), QPointF(200, 225) })
        clickAt(p);
    ASSERT_EQ(control->polygonControl()->region().polygons().size(), 1);
    ASSERT_EQ(showMask.count(), 1);

    // From the drawn layer to an empty one: its first point shows the mask.
    switchTo(2);
    showMask.clear();
    clickAt(QPointF(150, 150));
    ASSERT_EQ(control->polygonControl()->region().polygons().size(), 1);
    EXPECT_EQ(showMask.count(), 1);

    // From an emptied layer to the drawn one: a point moved is no first polygon.
    ASSERT_TRUE(panel->clearButton()->isEnabled());
    panel->clearButton()->click();
    ASSERT_TRUE(control->polygonControl()->region().polygons().isEmpty());
    switchTo(1);
    ASSERT_EQ(control->polygonControl()->region().polygons().size(), 1);
    showMask.clear();
    QSignalSpy steps(panel, &SegmentationPanel::segmentationChanged);
    drag({ { 100, 75 }, { 110, 80 }, { 120, 90 } });
    EXPECT_GE(steps.count(), 1);
    EXPECT_EQ(control->polygonControl()->region().polygons().size(), 1);
    EXPECT_EQ(showMask.count(), 0);
}

// A range saved or removed in the strips says so for two seconds.
TEST_F(InPreviewBrushControlTest, SavingOrRemovingARangeShowsItsNotice)
{
    RecordingWindow services;
    EditWindowServices::install([&services] { return &services; });
    for (int axis : { 2, 1, 0 }) {
        emit control->rangeTools(axis)->rangeSaved();
        emit control->rangeTools(axis)->rangeRemoved();
    }
    EXPECT_EQ(services.notices,
              (QStringList{ QStringLiteral("Hue range saved 2000"), QStringLiteral("Hue range removed 2000"),
                            QStringLiteral("Saturation range saved 2000"),
                            QStringLiteral("Saturation range removed 2000"),
                            QStringLiteral("Luminance range saved 2000"),
                            QStringLiteral("Luminance range removed 2000") }));
    EditWindowServices::install({});
}

// Each colour range control holds its own strip of range tools under its label.
TEST_F(InPreviewBrushControlTest, EachColourRangeHoldsItsStripUnderItsLabel)
{
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
    auto* disclosure = control->findChild<QToolButton*>(QStringLiteral("colorConstraintsDisclosureButton"));
    ASSERT_NE(disclosure, nullptr);
    if (!disclosure->isChecked())
        QTest::mouseClick(disclosure, Qt::LeftButton);
    const char* names[3] = { "luminanceRange", "saturationRange", "hueRange" };
    for (int axis : { 2, 1, 0 }) {
        auto* range = control->findChild<QuadParameterControl*>(QLatin1String(names[axis]));
        ASSERT_NE(range, nullptr) << axis;
        ColorRangeTools* strip = control->rangeTools(axis);
        EXPECT_EQ(range->toolsWidget(), strip) << axis;
        EXPECT_TRUE(range->isAncestorOf(strip)) << axis;
        EXPECT_TRUE(strip->isVisible()) << axis;
    }
    QWidget* content = control->findChild<QWidget*>(QStringLiteral("colorConstraintsContent"));
    ASSERT_NE(content, nullptr);
    UiGrab::of(*content);
    control->QWidget::hide();
}

// The panel as first built: Draw Mask open and folding by its title, the
// brush sliders' defaults, the footer's Reset and Close, and Force Eraser
// forcing (twice is still the eraser).
TEST_F(InPreviewBrushControlTest, ThePanelsSectionsFooterAndForceEraserAreAsBuilt)
{
    auto* drawMask = control->findChild<QToolButton*>(QStringLiteral("drawMaskDisclosureButton"));
    ASSERT_NE(drawMask, nullptr);
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
    // Earlier tests may have left the section folded or another sub-panel on.
    if (!drawMask->isChecked())
        QTest::mouseClick(drawMask, Qt::LeftButton);
    if (!control->brushSubPanelAction()->isChecked())
        control->brushSubPanelAction()->trigger();
    QWidget* brushPanel = control->findChild<QWidget*>(QStringLiteral("brushPanel"));
    ASSERT_NE(brushPanel, nullptr);
    EXPECT_TRUE(brushPanel->isVisible());
    ClickableLabel* title = nullptr;
    for (ClickableLabel* label : control->findChildren<ClickableLabel*>())
        if (label->text() == QStringLiteral("Draw Mask"))
            title = label;
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_FALSE(drawMask->isChecked());
    EXPECT_FALSE(brushPanel->isVisible());
    QTest::mouseClick(drawMask, Qt::LeftButton);
    EXPECT_TRUE(brushPanel->isVisible());

    const struct
    {
        const char* name;
        double fallback;
    } sliders[] = { { "brushSize", 15 }, { "feathering", 100 }, { "pressure", 10 } };
    for (const auto& row : sliders) {
        auto* slider = control->findChild<SliderControl*>(QLatin1String(row.name));
        ASSERT_NE(slider, nullptr) << row.name;
        EXPECT_EQ(slider->fallbackDefault(), row.fallback) << row.name;
    }

    auto* reset = control->findChild<QToolButton*>(QStringLiteral("resetButton"));
    auto* close = control->findChild<QToolButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(reset->toolTip().startsWith(QStringLiteral("Reset Brushing Panel adjustments")));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close brush panel"));
    ColorConstraintPresetManager presets;
    Preset* warm = presets.createPreset(true);
    ASSERT_NE(warm, nullptr);
    control->setColorPresetManager(&presets);
    presets.selectPreset(warm->uuid());
    drag({ { 100, 100 }, { 150, 100 } });
    QSignalSpy undo(control, &InPreviewBrushControl::AddUndoStep);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(undoTexts(undo), QStringList{ QStringLiteral("Brushing;;Reset") });
    EXPECT_TRUE(control->strokeList().isEmpty());
    EXPECT_EQ(presets.selectedPreset(), nullptr);
    control->setColorPresetManager(nullptr);

    QAction* force = nullptr;
    for (QAction* action : control->QWidget::actions())
        if (action->text() == QStringLiteral("Force Eraser"))
            force = action;
    ASSERT_NE(force, nullptr);
    control->brushManager()->forceBrush();
    force->trigger();
    force->trigger();
    EXPECT_TRUE(control->brushManager()->eraser());
    control->QWidget::hide();
}

// A new lasso sensitivity traces the standing lasso again; without a lasso,
// or once it is committed, nothing is rendered.
TEST_F(InPreviewBrushControlTest, ANewLassoSensitivityTracesTheStandingLassoAgain)
{
    renderThroughFake();
    QTest::mouseClick(shownPalette()->toolButton(DrawingTool::LassoTool), Qt::LeftButton);
    const int sensitivity = fourCharCode("BRls");
    control->SetValueWithKey(sensitivity, 60.0);
    EXPECT_TRUE(renders.submitted.isEmpty());
    lassoAndTrace();
    const int traced = renders.submitted.size();
    control->SetValueWithKey(sensitivity, 70.0);
    EXPECT_EQ(renders.submitted.size(), traced + 1);
    // The same value handed on again, or a value an undo brings back: no trace.
    control->SetValueWithKey(sensitivity, 70.0);
    EXPECT_EQ(renders.submitted.size(), traced + 1);
    bool undoing = true;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.requestServer = &renders;
    hooks.undoRedoInProgress = [&] { return undoing; };
    control->setWindowHooks(hooks);
    control->SetValueWithKey(sensitivity, 60.0);
    EXPECT_EQ(renders.submitted.size(), traced + 1);
    undoing = false;
    control->selectionPanel()->lassoCommitButton()->click();
    control->SetValueWithKey(sensitivity, 80.0);
    EXPECT_EQ(renders.submitted.size(), traced + 1);
}

// The brush's gradient regions also show a radial region's centre handle,
// which the bokeh's regions do not; a handle dragged round turns the cursor
// with it.
TEST_F(InPreviewBrushControlTest, TheBrushsRegionsShowTheirCentreAndTurnTheCursorWhileDragging)
{
    image->setBrush(Qt::black);
    InPreviewRegionsControl* regions = control->regionsControl();
    control->gradientSubPanelAction()->trigger();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200, 150));
    ASSERT_EQ(regions->regionList().count(), 1);
    ASSERT_EQ(regions->regionList().region(0)->regionType(), int(Stroke::RadialKind));
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->fadeProgress() == 1.0; }, 2000));
    const auto litAround = [](const QImage& shot, const QPointF& p) {
        int lit = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                lit += qGray(shot.pixel(int(p.x()) + dx, int(p.y()) + dy)) > 40;
        return lit;
    };
    QPainterPath inner;
    QPainterPath outer;
    QPolygonF handles;
    QPointF centre;
    regions->regionList().region(0)->buildPaths(inner, outer, handles, centre, regions->imageRect(), 1.0f);
    const QImage brushShot = view.viewport()->grab().toImage();
    brushShot.save(UiGrab::keptPath(QStringLiteral("brush-region-centre")));
    EXPECT_GT(litAround(brushShot, centre), 15);

    // The same region in a control of another key: no centre handle.
    QGraphicsScene other;
    auto* picture = new QGraphicsRectItem(0, 0, 400, 300);
    picture->setPen(Qt::NoPen);
    picture->setBrush(Qt::black);
    other.addItem(picture);
    InPreviewRegionsControl plain(fourCharCode("BKre"), Qt::white, nullptr, fourCharCode("BKpm"), 0, 1);
    plain.setParentItem(picture);
    plain.SetValueWithKey(fourCharCode("BKre"), regions->regionList().toString());
    ASSERT_EQ(plain.regionList().count(), 1);
    plain.regionList().setActiveRegion(0, false);
    QImage plainShot(400, 300, QImage::Format_ARGB32);
    plainShot.fill(Qt::black);
    {
        QPainter painter(&plainShot);
        other.render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    }
    EXPECT_EQ(litAround(plainShot, centre), 0);
    plain.setParentItem(nullptr);

    // Pressed on the outline at 45 degrees and dragged to 135: the cursor
    // follows the pointer round.
    const QPointF from = inner.pointAtPercent(0.125);
    const QPointF to = inner.pointAtPercent(0.375);
    QTest::mouseMove(view.viewport(), at(from.x(), from.y()));
    ASSERT_EQ(regions->QGraphicsItem::toolTip(), QStringLiteral("Drag to stretch or shrink the region"));
    const QImage before = regions->QGraphicsItem::cursor().pixmap().toImage();
    QWidget* viewport = view.viewport();
    UiInput::mouse(viewport, QEvent::MouseButtonPress, at(from.x(), from.y()), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(regions->isDragging());
    for (int step = 1; step <= 6; ++step) {
        const QPointF p = from + (to - from) * step / 6.0;
        UiInput::mouse(viewport, QEvent::MouseMove, at(p.x(), p.y()), Qt::NoButton, Qt::LeftButton);
    }
    const QImage during = regions->QGraphicsItem::cursor().pixmap().toImage();
    UiInput::mouse(viewport, QEvent::MouseButtonRelease, at(to.x(), to.y()), Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(during, before);
    const QPointF last = view.mapToScene(at(to.x(), to.y()));
    EXPECT_EQ(during, regions->cursorFor(regions->regionList().region(0).get(), 3, last).pixmap().toImage());
}

// The gradient regions and the selection polygons ride on the preview beside
// the brush but are the brush's: they go with it, whether the image still
// carries them or the view has let them go (as it does when its image leaves).
TEST_F(InPreviewBrushControlTest, ItsRegionsAndPolygonsGoWithItOnTheImageOrOff)
{
    control->setPanelActive(false);
    for (const bool letGo : { false, true }) {
        auto* brush = new InPreviewBrushControl(&model, nullptr, nullptr);
        brush->setParentItem(image);
        brush->setPanelActive(true);
        QGraphicsItem* const riders[] = { brush->regionsControl(), brush->polygonControl() };
        QPointer<InPreviewRegionsControl> regions(brush->regionsControl());
        QPointer<PolygonPreviewControl> polygons(brush->polygonControl());
        for (QGraphicsItem* rider : riders) {
            ASSERT_EQ(rider->parentItem(), image) << letGo;
            if (letGo) {
                rider->setParentItem(nullptr);
                scene.removeItem(rider);
            }
        }
        brush->setPanelActive(false);
        delete brush;
        EXPECT_TRUE(regions.isNull()) << letGo;
        EXPECT_TRUE(polygons.isNull()) << letGo;
    }
}

// With the layers model handed over, the palette's Show Mask button offers
// the mask commands at the layers' thumbnail size, and a layer change lets
// go of the colour preset picked for the layer before.
TEST_F(InPreviewBrushControlTest, TheLayersModelSizesThePalettesMaskButtonAndALayerChangeDropsThePickedPreset)
{
    MediaParams edit = item->params();
    edit.appendLayer();
    edit.setCurrentLayer(2);
    item->setParams(edit);
    item->setFilled(true);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    ColorConstraintPresetManager presets;
    Preset* warm = presets.createPreset(true);
    ASSERT_NE(warm, nullptr);
    control->setColorPresetManager(&presets);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);

    DrawingTool* palette = shownPalette();
    EXPECT_EQ(palette->showMaskButton()->iconSize(), layers.thumbnailSize());
    QStringList offered;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                offered << action->text();
            menu->close();
        }
    });
    QTest::mouseClick(palette->showMaskButton(), Qt::RightButton);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Fill Mask"), QStringLiteral("Invert Mask"),
                                    QStringLiteral("Reset Mask"), QStringLiteral("Convert to Polygon")}));
    // Linked again, one click still triggers Show Mask once.
    QSignalSpy shows(control->showMaskAction(), &QAction::triggered);
    QTest::mouseClick(palette->showMaskButton(), Qt::LeftButton);
    EXPECT_EQ(shows.count(), 1);
    control->showMaskAction()->trigger();

    presets.selectPreset(warm->uuid());
    ASSERT_EQ(presets.selectedPreset(), warm);
    layers.setCurrentLayer(1);
    EXPECT_EQ(presets.selectedPreset(), nullptr);
    QCoreApplication::processEvents();
}

// With the layers model, Invert Mask turns the same layer of every selected
// image and the inversion of a linked mask with it.
TEST_F(InPreviewBrushControlTest, InvertMaskTurnsTheLayerOfEverySelectedImage)
{
    MediaParams edit = item->params();
    MediaParams::Layer layer = edit.layer(1);
    layer.uuid = QUuid::createUuid().toString();
    edit.setLayer(1, layer);
    edit.setValue(1, kStrokes, QVariant::fromValue(StrokeList(false)));
    edit.setValue(1, fourCharCode("BRlm"), QUuid::createUuid().toString());
    item->setParams(edit);
    item->setFilled(true);
    auto other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
    other->setMasterId(other->id());
    other->setParams(edit);  // the same layer, by its uuid
    other->setFilled(true);
    model.appendMediaItem(other);
    model.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    LayersTableModel layers(&model, nullptr, nullptr);
    layers.setSuspended(false);
    control->setLayersModel(&layers);
    control->setPanelActive(false);
    control->setPanelActive(true);
    ASSERT_EQ(layers.currentLayer(), 1);

    control->invertMaskAction()->trigger();
    for (const auto& image : {item, other}) {
        EXPECT_TRUE(StrokeList::fromVariant(image->params().value(kStrokes, 1)).isInverted());
        EXPECT_TRUE(image->params().value(fourCharCode("BRli"), 1).toBool());
    }
    EXPECT_TRUE(control->strokeList().isInverted());
}

// Back on the Selection sub-panel through its switcher, the palette shows the
// selection's tool and a selection that has polygons shows its mask.
TEST_F(InPreviewBrushControlTest, SwitchingBackToTheSelectionShowsItsToolAndItsMask)
{
    control->selectionSubPanelAction()->trigger();
    QTest::mouseMove(view.viewport(), at(200, 150));
    for (const QPointF& p : {QPointF(100, 75), QPointF(300, 75), QPointF(200, 225), QPointF(102, 76)})
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
    ASSERT_GE(control->strokeList().indexOfFirst(Stroke::SegmentationKind), 0);
    control->brushSubPanelAction()->trigger();
    if (control->showMaskAction()->isChecked())
        control->showMaskAction()->trigger();
    ASSERT_EQ(shownPalette()->tool(), DrawingTool::BrushTool);

    auto* switcher = control->findChild<QToolButton*>(QStringLiteral("segmentationSwitcherButton"));
    ASSERT_NE(switcher, nullptr);
    switcher->click();
    ASSERT_TRUE(control->selectionSubPanelAction()->isChecked());
    EXPECT_EQ(control->drawingTool()->tool(), DrawingTool::PolygonIncludeTool);
    EXPECT_TRUE(control->showMaskAction()->isChecked());
}

// Held, a brush slider shows the brush in the middle of the preview, filled
// for the flow; let go, the brush goes.
TEST_F(InPreviewBrushControlTest, AHeldBrushSliderShowsTheBrushInTheMiddleOfThePreview)
{
    control->resize(360, control->sizeHint().height());
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
    const struct {
        SliderControl* slider;
        bool filled;
    } cases[] = {
        {control->sizeControl(), false},
        {control->featheringControl(), false},
        {control->flowControl(), true},
    };
    GraphicsBrushCursorItem* brush = control->brushCursor();
    const QPointF middle = image->mapFromScene(view.mapToScene(view.viewport()->rect().center()));
    for (const auto& c : cases) {
        QWidget* groove = c.slider->slider();
        brush->hide();
        QTest::mousePress(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 3, groove->height() / 2));
        EXPECT_TRUE(brush->isVisible());
        EXPECT_EQ(brush->isFilled(), c.filled);
        EXPECT_LT(QLineF(brush->pos(), middle).length(), 1.0);
        QTest::mouseRelease(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 3, groove->height() / 2));
        EXPECT_FALSE(brush->isVisible());
        EXPECT_FALSE(brush->isFilled());
    }
    control->QWidget::hide();
}

// Wheel sizing switched off in the preferences stays off at the next start.
TEST(InPreviewBrushControlSettings, WheelSizingStartsFromThePreference)
{
    registerEditParameters();
    SimpleMediaItemsModel model;
    for (const bool on : {false, true}) {
        {
            SharedSettings settings;
            settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
            settings.setValue(QLatin1String(SettingsKey::ScrollForBrushSizingEnabled), on);
        }
        InPreviewBrushControl control(&model, nullptr, nullptr);
        EXPECT_EQ(control.scrollForBrushSizing(), on);
    }
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    settings.remove(QLatin1String(SettingsKey::ScrollForBrushSizingEnabled));
}

// A brush renamed in the preset store shows its new name on the picklist.
TEST(InPreviewBrushControlSettings, ARenamedBrushShowsItsNewName)
{
    registerEditParameters();
    SimpleMediaItemsModel model;
    BrushPresetManager presets;
    presets.beginUpdate();
    auto* soft = qobject_cast<BrushPreset*>(presets.createPreset(true));
    ASSERT_NE(soft, nullptr);
    soft->setPresetName(QStringLiteral("Soft"));
    presets.endUpdate();
    InPreviewBrushControl control(&model, nullptr, &presets);
    auto* picklist = control.findChild<Picklist*>(QStringLiteral("brushPicklist"));
    ASSERT_NE(picklist, nullptr);
    QAction* pick = nullptr;
    for (QAction* action : presets.actionGroup()->actions())
        if (action->text() == QStringLiteral("Soft"))
            pick = action;
    ASSERT_NE(pick, nullptr);
    pick->trigger();
    ASSERT_EQ(picklist->fixedText(), QStringLiteral("Soft"));
    soft->setPresetName(QStringLiteral("Softer"));
    EXPECT_EQ(picklist->fixedText(), QStringLiteral("Softer"));
    SharedSettings().remove(QStringLiteral("BrushManager"));
}

// The brush, eraser and gradient type buttons show their pictures.
TEST_F(InPreviewBrushControlTest, TheToolButtonsShowTheirPictures)
{
    for (const char* name :
         {"brushButton", "eraseButton", "radialSwitcherButton", "planarSwitcherButton", "halfPlanarSwitcherButton"}) {
        auto* button = control->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().pixmap(20, 20).isNull()) << name;
        EXPECT_EQ(button->iconSize(), QSize(20, 20)) << name;
        EXPECT_EQ(button->size(), QSize(24, 24)) << name;
    }
    control->resize(360, control->sizeHint().height());
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
    control->grab().save(UiGrab::keptPath(QStringLiteral("masks-brushing-panel")));
    control->QWidget::hide();
}

// While the window's eyedropper picks, the pointer is the open hand and no
// brush circle shows.
TEST_F(InPreviewBrushControlTest, TheEyedropperTakesThePreviewFromTheBrush)
{
    bool picking = true;
    InPreviewBrushControl::WindowHooks hooks;
    hooks.pixelPicking = [&] { return picking; };
    control->setWindowHooks(hooks);
    GraphicsBrushCursorItem* cursor = control->brushCursor();
    QTest::mouseMove(view.viewport(), at(200, 150));
    QTest::mouseMove(view.viewport(), at(205, 150));
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);
    picking = false;
    QTest::mouseMove(view.viewport(), at(210, 150));
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
}

// The sub-panel switchers bring their tool to the palette: the gradient type
// picked, the brush or the eraser as its buttons stand.
TEST_F(InPreviewBrushControlTest, TheSwitchersBringTheirToolToThePalette)
{
    DrawingTool* palette = shownPalette();
    auto* brush = control->findChild<QToolButton*>(QStringLiteral("brushSwitcherButton"));
    auto* gradient = control->findChild<QToolButton*>(QStringLiteral("gradientSwitcherButton"));
    ASSERT_TRUE(brush && gradient);
    const struct {
        QToolButton* switcher;
        bool eraser;
        DrawingTool::DrawingToolType tool;
    } cases[] = {
        {gradient, false, DrawingTool::RadialTool},
        {brush, false, DrawingTool::BrushTool},
        {gradient, true, DrawingTool::RadialTool},
        {brush, true, DrawingTool::EraserTool},
    };
    for (const auto& c : cases) {
        if (c.eraser)
            control->eraserButton()->click();
        else
            control->brushButton()->click();
        c.switcher->click();
        EXPECT_EQ(palette->tool(), c.tool) << c.switcher->objectName().toStdString() << c.eraser;
    }
}

// A click on the active gradient region opens the Draw Mask section on the
// gradients, where its settings are.
TEST_F(InPreviewBrushControlTest, AClickOnTheActiveRegionOpensItsSettings)
{
    auto* drawMask = control->findChild<QToolButton*>(QStringLiteral("drawMaskDisclosureButton"));
    ASSERT_NE(drawMask, nullptr);
    if (drawMask->isChecked())
        drawMask->click();
    control->brushSubPanelAction()->trigger();
    ASSERT_FALSE(drawMask->isChecked());
    emit control->regionsControl()->regionList().activeRegionClicked(0);
    EXPECT_TRUE(drawMask->isChecked());
    EXPECT_TRUE(control->gradientSubPanelAction()->isChecked());
}
