// The selection polygons and markers edited on a real preview scene: a
// 400 x 300 image item in a MainScene shown by a view, driven by real mouse
// and key events. Each gesture is checked by the change texts it reports
// (the undo steps) and by the region it leaves.
#include "PolygonPreviewControl.h"

#include "BrushTestView.h"
#include "ClickableLabel.h"
#include "CoordinatePolygon.h"
#include "DoubleSliderControl.h"
#include "DrawingTool.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "IntSliderControl.h"
#include "MainScene.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "PolygonChooserWidget.h"
#include "PolygonTools.h"
#include "SegmentationModel.h"
#include "SegmentationPanel.h"
#include "SegmentationRegion.h"
#include "UiGrab.h"
#include "PicklistClicks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Image pixels (the image is 400 x 300 at the scene's origin) in the -1..1
// coordinates of a selection.
QPointF normalised(double x, double y)
{
    return QPointF(x / 200.0 - 1.0, y / 150.0 - 1.0);
}

CoordinatePolygon* addPolygon(SegmentationRegion& region, const QList<QPointF>& pixels, bool complete,
                              int type = CoordinatePolygon::PolygonType, const QList<bool>& grouped = {})
{
    CoordinatePolygon* polygon = region.addPolygon(type);
    for (int i = 0; i < pixels.size(); ++i)
        polygon->appendCoordinate(
            CoordinateData(normalised(pixels[i].x(), pixels[i].y()), 1.0, i < grouped.size() && grouped[i]));
    polygon->setPolygonComplete(complete);
    return polygon;
}

// A drawn lasso with the polygon it traced, which shares its identifier.
CoordinatePolygon* addStandingLasso(SegmentationRegion& region)
{
    CoordinatePolygon* lasso = addPolygon(region, { QPointF(50, 50), QPointF(150, 50), QPointF(100, 120) }, true,
                                          CoordinatePolygon::MarkerType);
    lasso->setSubType(CoordinatePolygon::Lasso);
    addPolygon(region, { QPointF(60, 55), QPointF(140, 55), QPointF(100, 110) }, true)
        ->setIdentifier(lasso->identifier());
    return lasso;
}

// A closed triangle and an open three-point line.
const QList<QPointF> kTriangle = { QPointF(100, 100), QPointF(300, 100), QPointF(200, 250) };

enum Action { Press, Move, Release, Click, DoubleClick };

struct Step
{
    Action action;
    QPointF at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class PolygonPreviewControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("PolygonPreviewControl"));
        scene.setSceneRect(0, 0, 400, 300);
        image = new QGraphicsRectItem(0, 0, 400, 300);
        image->setPen(Qt::NoPen);
        scene.addItem(image);
        control = new PolygonPreviewControl;
        control->setParentItem(image);
        control->setRunning(true);
        view.setScene(&scene);
        setUpBrushTestView(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        control->QGraphicsItem::setFocus();
    }

    void TearDown() override
    {
        delete control;
        QSettings().remove(QStringLiteral("PolygonPreviewControl"));
    }

    QPoint at(const QPointF& p) const { return view.mapFromScene(p); }

    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at(p), view.viewport()->mapToGlobal(at(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }

    void run(const QList<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.action) {
            case Press:
                mouse(QEvent::MouseButtonPress, step.at, Qt::LeftButton, step.modifiers);
                break;
            case Move:
                mouse(QEvent::MouseMove, step.at, Qt::LeftButton, step.modifiers);
                break;
            case Release:
                mouse(QEvent::MouseButtonRelease, step.at, Qt::LeftButton, step.modifiers);
                break;
            case Click:
                mouse(QEvent::MouseButtonPress, step.at, Qt::LeftButton, step.modifiers);
                mouse(QEvent::MouseButtonRelease, step.at, Qt::LeftButton, step.modifiers);
                break;
            case DoubleClick:
                mouse(QEvent::MouseButtonPress, step.at, Qt::LeftButton, step.modifiers);
                mouse(QEvent::MouseButtonRelease, step.at, Qt::LeftButton, step.modifiers);
                mouse(QEvent::MouseButtonDblClick, step.at, Qt::LeftButton, step.modifiers);
                mouse(QEvent::MouseButtonRelease, step.at, Qt::LeftButton, step.modifiers);
                break;
            }
        }
    }

    QStringList texts(const QSignalSpy& spy) const
    {
        QStringList list;
        for (const auto& call : spy)
            list << call.at(0).toString();
        return list;
    }

    // The region's coordinates of one entry, in image pixels.
    QList<QPointF> pixels(int row) const
    {
        QList<QPointF> list;
        const CoordinatePolygon* polygon = control->region().polygons().value(row);
        if (polygon)
            for (const CoordinateData& c : polygon->coordinateData())
                list << QPointF((c._coordinate.x() + 1.0) * 200.0, (c._coordinate.y() + 1.0) * 150.0);
        return list;
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : control->model()->coordinateSelectionModel()->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    int currentPoint() const
    {
        const QModelIndex current = control->model()->coordinateSelectionModel()->currentIndex();
        return current.isValid() ? current.row() : -1;
    }

    MainScene scene { QStringLiteral("polygon-test") };
    QGraphicsRectItem* image = nullptr;
    QGraphicsView view;
    PolygonPreviewControl* control = nullptr;
};

void expectPoints(const QList<QPointF>& actual, const QList<QPointF>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-6) << "point " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-6) << "point " << i;
    }
}

struct GestureCase
{
    const char* name;
    // The region before: the triangle closed or open, current (row 0) or not.
    bool seeded;
    bool closed;
    QList<Step> steps;
    QStringList expectedTexts;
    // Entry 0's points afterwards, in image pixels (entry 1's when newEntry).
    QList<QPointF> points;
    bool complete;
    QList<int> selected;
    int current;
    bool newEntry = false;
};

TEST_F(PolygonPreviewControlTest, PointerGesturesEditThePolygonAndReportOneTextPerStep)
{
    const QPointF a = kTriangle[0], b = kTriangle[1], c = kTriangle[2];
    const QList<GestureCase> cases = {
        { "a click with nothing drawn starts a polygon", false, false, { { Click, QPointF(50, 60) } },
          { "Point added" }, { QPointF(50, 60) }, false, { 0 }, 0 },
        { "three clicks and a click on the first point close it", false, false,
          { { Click, a }, { Click, b }, { Click, c }, { Click, a + QPointF(3, 2) } },
          { "Point added", "Point added", "Point added", "Completed" }, { a, b, c }, true, { 0 }, 0 },
        { "a click on the first point of two does not close", false, false,
          { { Click, a }, { Click, b }, { Click, a + QPointF(2, 0) } }, { "Point added", "Point added" }, { a, b },
          false, { 0 }, 0 },
        { "a dragged point moves by the pointer's travel", true, true,
          { { Press, b + QPointF(4, 0) }, { Move, b + QPointF(24, 30) }, { Release, b + QPointF(24, 30) } },
          { "Points moved" }, { a, b + QPointF(20, 30), c }, true, { 1 }, 1 },
        { "a press on an edge inserts a point there, a drag moves it", true, true,
          { { Press, QPointF(200, 105) }, { Move, QPointF(200, 55) }, { Release, QPointF(200, 55) } },
          { "Point added", "Points moved" }, { a, QPointF(200, 55), b, c }, true, { 1 }, 1 },
        { "the closing edge of a closed polygon takes points", true, true, { { Click, QPointF(145, 180) } },
          { "Point added" }, { a, b, c, QPointF(145, 180) }, true, { 3 }, 3 },
        { "the gap of an open polygon is no edge", true, false, { { Click, QPointF(145, 180) } }, { "Point added" },
          { a, b, c, QPointF(145, 180) }, false, { 3 }, 3 },
        { "after a closed polygon a click starts the next", true, true, { { Click, QPointF(350, 270) } },
          { "Point added" }, { QPointF(350, 270) }, false, { 0 }, 0, true },
        { "the last point dragged onto the first closes without a move", true, false,
          { { Press, c }, { Move, a + QPointF(4, 3) }, { Release, a + QPointF(4, 3) } }, { "Completed" }, { a, b },
          true, { 0 }, 0 },
        { "a double click on the last point of a closed polygon opens it", true, true, { { DoubleClick, c } },
          { "Remove Completed" }, { a, b, c }, false, { 2 }, 2 },
        { "a double click on another point changes nothing", true, true, { { DoubleClick, b } }, {}, { a, b, c },
          true, { 1 }, 1 },
        { "a rectangle selects the points inside it", true, true,
          { { Press, QPointF(60, 60) }, { Move, QPointF(320, 130) }, { Release, QPointF(320, 130) } }, {},
          { a, b, c }, true, { 0, 1 }, 1 },
        { "without a current point a rectangle with Shift selects nothing", true, true,
          { { Click, c, Qt::ControlModifier },
            { Press, QPointF(60, 60), Qt::ShiftModifier },
            { Move, QPointF(320, 130), Qt::ShiftModifier },
            { Release, QPointF(320, 130), Qt::ShiftModifier } },
          {}, { a, b, c }, true, {}, -1 },
        { "Ctrl adds a point to the selection and a drag moves both", true, true,
          { { Click, a, Qt::ControlModifier },
            { Press, a },
            { Move, a + QPointF(10, 10) },
            { Release, a + QPointF(10, 10) } },
          { "Points moved" }, { a + QPointF(10, 10), b, c + QPointF(10, 10) }, true, { 0, 2 }, 0 },
        { "a Shift drag from empty space slides the new point along its ray", true, false,
          { { Press, QPointF(260, 262), Qt::ShiftModifier },
            { Move, QPointF(230, 290), Qt::ShiftModifier },
            { Release, QPointF(230, 290), Qt::ShiftModifier } },
          { "Point added", "Points moved" }, { a, b, c, QPointF(235, 285) }, false, { 3 }, 3 },
        { "Shift in empty space adds the next point at the press on a 45-degree ray", true, false,
          { { Click, QPointF(260, 262), Qt::ShiftModifier } }, { "Point added" }, { a, b, c, QPointF(260, 250) },
          false, { 3 }, 3 },
        { "a Shift press on an edge still inserts a point there", true, true,
          { { Click, QPointF(200, 105), Qt::ShiftModifier } }, { "Point added" }, { a, QPointF(200, 105), b, c },
          true, { 1 }, 1 },
    };
    for (const GestureCase& test : cases) {
        SCOPED_TRACE(test.name);
        SegmentationRegion region;
        if (test.seeded)
            addPolygon(region, kTriangle, test.closed);
        control->setRegion(region, test.seeded ? 0 : -1);
        QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
        run(test.steps);
        EXPECT_EQ(texts(changes), test.expectedTexts);
        const int row = test.newEntry ? 1 : 0;
        expectPoints(pixels(row), test.points);
        ASSERT_GT(control->region().polygons().size(), row);
        EXPECT_EQ(control->region().polygons().at(row)->polygonComplete(), test.complete);
        EXPECT_EQ(control->currentRow(), row);
        EXPECT_EQ(selectedRows(), test.selected);
        EXPECT_EQ(currentPoint(), test.current);
    }
}

TEST_F(PolygonPreviewControlTest, APressNearAnotherPolygonsLastPointMakesItCurrentAndDrawsNothing)
{
    // The panel chooses the entry the press caught.
    SegmentationPanel panel(control);
    // With Option held as without it: the press picks the other polygon.
    for (const Qt::KeyboardModifiers modifiers : { Qt::KeyboardModifiers(Qt::NoModifier),
                                                   Qt::KeyboardModifiers(Qt::AltModifier) }) {
        SegmentationRegion region;
        addPolygon(region, kTriangle, true);
        addPolygon(region, { QPointF(320, 200), QPointF(380, 200), QPointF(350, 280) }, true);
        control->setRegion(region, 0);
        QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
        QSignalSpy current(control, &PolygonPreviewControl::currentRowChanged);
        run({ { Press, QPointF(352, 276), modifiers } });
        // The other entry is held in the closed hand until the release.
        ASSERT_NE(QApplication::overrideCursor(), nullptr) << modifiers;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor) << modifiers;
        run({ { Move, QPointF(300, 200), modifiers }, { Release, QPointF(300, 200), modifiers } });
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << modifiers;
        EXPECT_TRUE(changes.isEmpty()) << modifiers;
        EXPECT_EQ(control->currentRow(), 1) << modifiers;
        ASSERT_EQ(current.count(), 1) << modifiers;
        expectPoints(pixels(0), { kTriangle[0], kTriangle[1], kTriangle[2] });
        expectPoints(pixels(1), { QPointF(320, 200), QPointF(380, 200), QPointF(350, 280) });
    }
}

// The lasso is a thin line without a band, drawn and redrawn so, under its
// own pointer.
TEST_F(PolygonPreviewControlTest, TheLassoIsAThinLineUnderItsOwnPointer)
{
    control->setLassoMode(true);
    QTest::mouseMove(view.viewport(), at(QPointF(150, 100)));
    QTest::mouseMove(view.viewport(), at(QPointF(200, 150)));
    const QCursor pointer = control->QGraphicsItem::cursor();
    ASSERT_EQ(pointer.shape(), Qt::BitmapCursor);
    EXPECT_EQ(pointer.hotSpot(), QPoint(8, 18));
    EXPECT_FALSE(pointer.pixmap().isNull());
    for (int round = 0; round < 2; ++round) {
        run({ { Press, QPointF(100, 100) },
              { Move, QPointF(160, 100) },
              { Move, QPointF(160, 160) },
              { Move, QPointF(100, 160) },
              { Release, QPointF(100, 160) } });
        ASSERT_EQ(control->region().polygons().size(), 1) << round;
        const CoordinatePolygon* lasso = control->region().polygons().first();
        EXPECT_EQ(lasso->subType(), int(CoordinatePolygon::Lasso)) << round;
        EXPECT_DOUBLE_EQ(lasso->baseWidth(), 0.1) << round;
        EXPECT_DOUBLE_EQ(lasso->borderPaddingWidth(), 0.0) << round;
    }
}

// The overlay options' popup keeps the polygons shown, as the chooser's does:
// the panel passes both on to the brush control.
TEST_F(PolygonPreviewControlTest, ThePanelPassesOnTheOverlayOptionsPopup)
{
    SegmentationPanel panel(control);
    auto* options = panel.findChild<PolygonTools*>();
    ASSERT_NE(options, nullptr);
    QSignalSpy popup(&panel, &SegmentationPanel::popupInProgressChanged);
    emit options->popupInProgressChanged(true);
    emit options->popupInProgressChanged(false);
    ASSERT_EQ(popup.count(), 2);
    EXPECT_TRUE(popup.at(0).at(0).toBool());
    EXPECT_FALSE(popup.at(1).at(0).toBool());
}

// The checked tool follows the entry made current (chosen, pressed on or
// loaded), and the next press draws with it: a polygon chosen after the lasso
// ends the lasso mode.
TEST_F(PolygonPreviewControlTest, TheToolFollowsTheEntryMadeCurrent)
{
    SegmentationPanel panel(control);
    SegmentationRegion region;
    addPolygon(region, kTriangle, true)->setInclude(false);
    addPolygon(region, { QPointF(320, 200), QPointF(340, 210) }, false, CoordinatePolygon::MarkerType)
        ->setSubType(CoordinatePolygon::Include);
    addPolygon(region, { QPointF(50, 50), QPointF(150, 50), QPointF(100, 120) }, true, CoordinatePolygon::MarkerType)
        ->setSubType(CoordinatePolygon::Lasso);
    control->setRegion(region, 2);
    QSignalSpy tools(&panel, &SegmentationPanel::toolChanged);
    const struct
    {
        int row;
        int tool;
        bool lasso;
        bool marker;
    } steps[] = { { 0, 1, false, false }, { 1, 2, false, true }, { 2, 6, true, true }, { 0, 1, false, false } };
    int changes = 0;
    for (const auto& step : steps) {
        const int before = panel.currentTool();
        control->setCurrentRow(step.row);
        EXPECT_EQ(panel.currentTool(), step.tool) << step.row;
        EXPECT_TRUE(panel.toolButton(step.tool)->isChecked()) << step.row;
        EXPECT_EQ(control->isLassoMode(), step.lasso) << step.row;
        if (!step.lasso) {
            EXPECT_EQ(control->isMarkerTool(), step.marker) << step.row;
        }
        changes += before != step.tool ? 1 : 0;
        EXPECT_EQ(tools.count(), changes) << step.row;
        EXPECT_EQ(control->currentRow(), step.row);
    }
    EXPECT_EQ(control->region().polygons().size(), 3);
}

// "Clear" takes every polygon and marker and keeps the edge options and the
// enabled flag of the selection.
TEST_F(PolygonPreviewControlTest, ClearTakesThePolygonsAndKeepsTheEdgeOptions)
{
    SegmentationPanel panel(control);
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    region.setExpand(3);
    region.setMatting(5);
    region.setOpacity(40);
    region.setEnabled(false);
    control->setRegion(region, 0);
    panel.refresh();
    QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
    auto* clear = panel.findChild<QToolButton*>(QStringLiteral("clearButton"));
    ASSERT_NE(clear, nullptr);
    clear->click();
    const SegmentationRegion& after = control->region();
    EXPECT_TRUE(after.polygons().isEmpty());
    EXPECT_DOUBLE_EQ(after.expand(), 3);
    EXPECT_EQ(after.matting(), 5);
    EXPECT_EQ(after.opacity(), 40);
    EXPECT_FALSE(after.enabled());
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("Polygon;;Clear"));
}

TEST_F(PolygonPreviewControlTest, AMarkerStrokeIsOnePointWithItsSamplesAndMovesWhole)
{
    control->setMarkerTool(CoordinatePolygon::Exclude);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    QSignalSpy added(control, &PolygonPreviewControl::markerAdded);
    // Samples 4 pixels or less from the previous one are not kept.
    run({ { Press, QPointF(100, 100) },
          { Move, QPointF(103, 100) },
          { Move, QPointF(110, 100) },
          { Move, QPointF(120, 105) },
          { Move, QPointF(122, 106) },
          { Release, QPointF(122, 106) } });
    EXPECT_EQ(texts(changes), QStringList{ "Marker added" });
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), int(CoordinatePolygon::Exclude));
    ASSERT_EQ(control->region().polygons().size(), 1);
    const CoordinatePolygon* marker = control->region().polygons().first();
    EXPECT_EQ(marker->type(), int(CoordinatePolygon::MarkerType));
    EXPECT_EQ(marker->subType(), int(CoordinatePolygon::Exclude));
    EXPECT_FALSE(marker->isInclude());
    expectPoints(pixels(0), { QPointF(100, 100), QPointF(110, 100), QPointF(120, 105) });
    EXPECT_FALSE(marker->coordinateAt(0)._isGrouped);
    EXPECT_TRUE(marker->coordinateAt(1)._isGrouped);
    EXPECT_TRUE(marker->coordinateAt(2)._isGrouped);
    EXPECT_EQ(selectedRows(), QList<int>{ 0 });
    EXPECT_EQ(currentPoint(), 0);

    // Ctrl takes the caught point out of the selection and puts it back;
    // Shift leaves the selection as it is.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
        int current;
    } clicks[] = { { Qt::ControlModifier, {}, -1 },
                   { Qt::ShiftModifier, {}, -1 },
                   { Qt::ControlModifier, { 0 }, 0 },
                   { Qt::NoModifier, { 0 }, 0 } };
    for (const auto& click : clicks) {
        run({ { Click, QPointF(100, 100), click.modifiers } });
        EXPECT_EQ(selectedRows(), click.selected) << int(click.modifiers);
        EXPECT_EQ(currentPoint(), click.current) << int(click.modifiers);
    }
    EXPECT_EQ(control->region().polygons().size(), 1);

    // Its first point catches it; a later sample does not.
    changes.clear();
    run({ { Press, QPointF(102, 101) }, { Move, QPointF(132, 141) }, { Release, QPointF(132, 141) } });
    EXPECT_EQ(texts(changes), QStringList{ "Marker moved" });
    ASSERT_EQ(control->region().polygons().size(), 1);
    expectPoints(pixels(0), { QPointF(130, 140), QPointF(140, 140), QPointF(150, 145) });
    changes.clear();
    run({ { Press, QPointF(145, 142) }, { Move, QPointF(160, 160) }, { Release, QPointF(160, 160) } });
    EXPECT_EQ(texts(changes), QStringList{ "Marker added" });
    EXPECT_EQ(control->region().polygons().size(), 2);
    EXPECT_EQ(control->currentRow(), 1);
}

// Holding a marker or a polygon's point shows the closed hand over the
// whole application until the release.
// A marker readied empty by the tool, then the brush sized by the wheel:
// the first stroke paints at the brush shown, not at the width it was made with.
TEST_F(PolygonPreviewControlTest, AnEmptyMarkerTakesTheBrushSizeWithItsFirstStroke)
{
    control->setMarkerTool(CoordinatePolygon::Include);
    control->addEntry(CoordinatePolygon::MarkerType, 0, true, CoordinatePolygon::Include, false);
    ASSERT_TRUE(control->wheelTurned(20, Qt::NoModifier, QPointF(150, 150)));
    ASSERT_TRUE(control->wheelTurned(20, Qt::AltModifier, QPointF(150, 150)));
    const double width = control->markerBrushWidth();
    const double padding = control->markerBrushPadding();
    ASSERT_NE(width, 2.0);
    ASSERT_NE(padding, 10.0);
    run({ { Press, QPointF(100, 100) }, { Move, QPointF(120, 100) }, { Release, QPointF(120, 100) } });
    ASSERT_EQ(control->region().polygons().size(), 1);
    const CoordinatePolygon* marker = control->region().polygons().first();
    EXPECT_DOUBLE_EQ(marker->baseWidth(), width);
    EXPECT_DOUBLE_EQ(marker->borderPaddingWidth(), padding);
}

TEST_F(PolygonPreviewControlTest, AHeldPointOrMarkerShowsTheClosedHandUntilTheRelease)
{
    control->setMarkerTool(CoordinatePolygon::Include);
    run({ { Press, QPointF(100, 100) }, { Move, QPointF(120, 100) }, { Release, QPointF(120, 100) } });
    // Drawing a stroke holds nothing.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    run({ { Press, QPointF(101, 101) } });
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    run({ { Move, QPointF(131, 141) }, { Release, QPointF(131, 141) } });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    control->setPolygonTool();
    run({ { Press, QPointF(200, 200) }, { Release, QPointF(200, 200) } });
    run({ { Press, QPointF(250, 200) }, { Release, QPointF(250, 200) } });
    run({ { Press, QPointF(251, 201) } });
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    // A click on the point without a drag lets go as well.
    run({ { Release, QPointF(251, 201) } });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PolygonPreviewControlTest, TheMarkerBrushIsPaintedInPlaceOfThePointerAtItsWidth)
{
    control->setMarkerTool(CoordinatePolygon::Include);
    QTest::mouseMove(view.viewport(), at(QPointF(150, 100)));
    QTest::mouseMove(view.viewport(), at(QPointF(200, 150)));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    // Width 2 and padding 10 hundredths of the 500-pixel diagonal: circles of
    // 10 and 60 pixels across.
    EXPECT_DOUBLE_EQ(control->markerBrushWidth(), 2.0);
    const QImage shown = view.viewport()->grab().toImage();
    shown.save(UiGrab::keptPath(QStringLiteral("masks-marker-brush")));
    const QColor background = shown.pixelColor(at(QPointF(200, 200)));
    EXPECT_NE(shown.pixelColor(at(QPointF(205, 150))), background);
    EXPECT_EQ(shown.pixelColor(at(QPointF(215, 150))), background);
    // The padding ring 30 out, and the include sign (a plus) at the pointer.
    EXPECT_NE(shown.pixelColor(at(QPointF(230, 150))), background);
    EXPECT_NE(shown.pixelColor(at(QPointF(200, 150))), background);
    EXPECT_NE(shown.pixelColor(at(QPointF(200, 152))), background);
    EXPECT_EQ(shown.pixelColor(at(QPointF(202, 152))), background);
    // Over a marker's point the open hand shows, not the brush.
    run({ { Press, QPointF(100, 100) }, { Move, QPointF(120, 100) }, { Release, QPointF(120, 100) } });
    QTest::mouseMove(view.viewport(), at(QPointF(101, 100)));
    QTest::mouseMove(view.viewport(), at(QPointF(100, 100)));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);
    const QImage overPoint = view.viewport()->grab().toImage();
    // A brush would follow the pointer: one pixel on, the picture is the same.
    QTest::mouseMove(view.viewport(), at(QPointF(100, 101)));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(view.viewport()->grab().toImage(), overPoint);
    // The polygon tools show the pointer again.
    control->setInclude(true);
    QTest::mouseMove(view.viewport(), at(QPointF(201, 150)));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::CrossCursor);
}

TEST_F(PolygonPreviewControlTest, APressCutShortByAPopupAddsNoPointButADragKeepsItsMove)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, false);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    // A press in empty space, then something takes the focus before the release.
    run({ { Press, QPointF(350, 250) } });
    control->QGraphicsItem::clearFocus();
    run({ { Release, QPointF(350, 250) } });
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(pixels(0).size(), 3);
    // A point being dragged when the focus goes keeps its new place, one step.
    control->QGraphicsItem::setFocus();
    run({ { Press, kTriangle[1] }, { Move, kTriangle[1] + QPointF(20, 20) } });
    control->QGraphicsItem::clearFocus();
    EXPECT_EQ(texts(changes), QStringList{ "Points moved" });
    expectPoints(pixels(0), { kTriangle[0], kTriangle[1] + QPointF(20, 20), kTriangle[2] });
    run({ { Release, kTriangle[1] + QPointF(20, 20) } });
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(PolygonPreviewControlTest, ShiftDuringAPointDragReplacesThePointAtOnce)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    const QPointF b = kTriangle[1];
    run({ { Press, b }, { Move, b + QPointF(40, 10) } });
    expectPoints(pixels(0), { kTriangle[0], b + QPointF(40, 10), kTriangle[2] });
    // Without another move: Shift puts the point on the nearest 45-degree ray
    // from where the press began, letting go of it frees it again.
    QTest::keyPress(&view, Qt::Key_Shift);
    expectPoints(pixels(0), { kTriangle[0], b + QPointF(40, 0), kTriangle[2] });
    QTest::keyRelease(&view, Qt::Key_Shift);
    expectPoints(pixels(0), { kTriangle[0], b + QPointF(40, 10), kTriangle[2] });
    run({ { Release, b + QPointF(40, 10) } });
    EXPECT_EQ(texts(changes), QStringList{ "Points moved" });
}

TEST_F(PolygonPreviewControlTest, AContextMenuRequestDuringAPressIsSwallowed)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, false);
    control->setRegion(region, 0);
    const auto requestMenu = [this](const QPointF& p) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(p), view.viewport()->mapToGlobal(at(p)));
        event.ignore();
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(requestMenu(QPointF(350, 250)));
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    run({ { Press, QPointF(350, 250) } });
    EXPECT_TRUE(requestMenu(QPointF(350, 250)));
    // The press goes on to its release as before.
    run({ { Release, QPointF(350, 250) } });
    EXPECT_EQ(texts(changes), QStringList{ "Point added" });
    EXPECT_FALSE(requestMenu(QPointF(350, 250)));
}

TEST_F(PolygonPreviewControlTest, PressesPassThroughWhileTheClickGuardIsUp)
{
    bool guarded = true;
    control->setClickGuard([&guarded] { return guarded; });
    SegmentationRegion region;
    addPolygon(region, kTriangle, false);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    // The click that closed a popup neither adds a point nor drags one.
    run({ { Click, QPointF(350, 250) }, { Press, kTriangle[1] }, { Move, kTriangle[1] + QPointF(30, 30) },
          { Release, kTriangle[1] + QPointF(30, 30) } });
    EXPECT_TRUE(changes.isEmpty());
    expectPoints(pixels(0), kTriangle);
    guarded = false;
    run({ { Click, QPointF(350, 250) } });
    EXPECT_EQ(texts(changes), QStringList{ "Point added" });
}

TEST_F(PolygonPreviewControlTest, AnAltDragDrawsAFreehandRunOfPointsThatCanCloseThePolygon)
{
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // From nothing: a polygon whose run ends on a point of its own.
    run({ { Press, QPointF(100, 100), alt },
          { Move, QPointF(103, 100), alt },
          { Move, QPointF(150, 100), alt },
          { Move, QPointF(200, 100), alt },
          { Move, QPointF(200, 150), alt },
          { Release, QPointF(200, 150), alt } });
    EXPECT_EQ(texts(changes), QStringList{ "Stroke added" });
    expectPoints(pixels(0), { QPointF(100, 100), QPointF(150, 100), QPointF(200, 100), QPointF(200, 150) });
    const CoordinatePolygon* polygon = control->region().polygons().first();
    EXPECT_FALSE(polygon->coordinateAt(0)._isGrouped);
    EXPECT_TRUE(polygon->coordinateAt(1)._isGrouped);
    EXPECT_TRUE(polygon->coordinateAt(2)._isGrouped);
    EXPECT_FALSE(polygon->coordinateAt(3)._isGrouped);
    EXPECT_FALSE(polygon->polygonComplete());
    EXPECT_EQ(currentPoint(), 3);
    // A second run from the last point back to the first closes it.
    changes.clear();
    run({ { Press, QPointF(201, 151), alt },
          { Move, QPointF(150, 150), alt },
          { Move, QPointF(102, 102), alt },
          { Release, QPointF(102, 102), alt } });
    EXPECT_EQ(texts(changes), QStringList{ "Stroke added" });
    EXPECT_TRUE(control->region().polygons().first()->polygonComplete());
    EXPECT_EQ(pixels(0).size(), 6);
    // Deleting the second run's closing point takes that run with its opening
    // point, which closed the first run: the first run goes too, since no
    // polygon ends inside a run.
    changes.clear();
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(texts(changes), QStringList{ "Points deleted" });
    expectPoints(pixels(0), { QPointF(100, 100) });
}

TEST_F(PolygonPreviewControlTest, AnAltDragFromAnEdgeRunsFromANewPointInThatEdge)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    run({ { Press, QPointF(200, 105), alt },
          { Move, QPointF(200, 80), alt },
          { Move, QPointF(200, 60), alt },
          { Release, QPointF(200, 60), alt } });
    EXPECT_EQ(texts(changes), QStringList{ "Stroke added" });
    expectPoints(pixels(0), { kTriangle[0], QPointF(200, 105), QPointF(200, 80), QPointF(200, 60), kTriangle[1],
                              kTriangle[2] });
    const CoordinatePolygon* polygon = control->region().polygons().first();
    EXPECT_FALSE(polygon->coordinateAt(1)._isGrouped);
    EXPECT_TRUE(polygon->coordinateAt(2)._isGrouped);
    EXPECT_FALSE(polygon->coordinateAt(3)._isGrouped);
    EXPECT_TRUE(polygon->polygonComplete());
    EXPECT_EQ(currentPoint(), 3);
}

TEST_F(PolygonPreviewControlTest, HoldingAltPaintsTheOtherKindOfMarker)
{
    control->setMarkerTool(CoordinatePolygon::Include);
    // The tool asked back is chosen again, as the panel does.
    QObject::connect(control, &PolygonPreviewControl::requestMarkerSubType, control,
                     [this](int subType) { control->setMarkerTool(subType); });
    QSignalSpy effective(control, &PolygonPreviewControl::effectiveMarkerSubTypeChanged);
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(control->effectiveMarkerSubType(), int(CoordinatePolygon::Exclude));
    run({ { Press, QPointF(100, 100), Qt::AltModifier },
          { Move, QPointF(120, 100), Qt::AltModifier },
          { Release, QPointF(120, 100), Qt::AltModifier } });
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(control->effectiveMarkerSubType(), int(CoordinatePolygon::Include));
    run({ { Press, QPointF(200, 200) }, { Move, QPointF(220, 200) }, { Release, QPointF(220, 200) } });
    ASSERT_EQ(control->region().polygons().size(), 2);
    EXPECT_EQ(control->region().polygons().at(0)->subType(), int(CoordinatePolygon::Exclude));
    EXPECT_FALSE(control->region().polygons().at(0)->isInclude());
    EXPECT_EQ(control->region().polygons().at(1)->subType(), int(CoordinatePolygon::Include));
    EXPECT_EQ(effective.count(), 2);
    // A border marker has no other kind.
    control->setMarkerTool(CoordinatePolygon::Border);
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(control->effectiveMarkerSubType(), int(CoordinatePolygon::Border));
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
}

// With the panel, the Alt stroke's marker becomes current and the panel's
// tool follows it; letting go of Alt gives the user's tool back.
TEST_F(PolygonPreviewControlTest, LettingGoOfAltGivesThePanelsMarkerToolBack)
{
    struct Case
    {
        CoordinatePolygon::MarkerSubType chosen;
        CoordinatePolygon::MarkerSubType swapped;
    };
    const Case cases[] = {
        { CoordinatePolygon::Include, CoordinatePolygon::Exclude },
        { CoordinatePolygon::Exclude, CoordinatePolygon::Include },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.chosen);
        control->setRegion(SegmentationRegion(), -1);
        SegmentationPanel panel(control);
        QTest::mouseClick(panel.markerButton(test.chosen), Qt::LeftButton);
        ASSERT_EQ(control->effectiveMarkerSubType(), int(test.chosen));
        run({ { Press, QPointF(50, 50) }, { Move, QPointF(70, 50) }, { Release, QPointF(70, 50) } });
        QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
        run({ { Press, QPointF(100, 100), Qt::AltModifier },
              { Move, QPointF(120, 100), Qt::AltModifier },
              { Release, QPointF(120, 100), Qt::AltModifier } });
        QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
        EXPECT_TRUE(panel.markerButton(test.chosen)->isChecked());
        EXPECT_EQ(control->effectiveMarkerSubType(), int(test.chosen));
        run({ { Press, QPointF(200, 200) }, { Move, QPointF(220, 200) }, { Release, QPointF(220, 200) } });
        ASSERT_EQ(control->region().polygons().size(), 3);
        EXPECT_EQ(control->region().polygons().at(0)->subType(), int(test.chosen));
        EXPECT_EQ(control->region().polygons().at(1)->subType(), int(test.swapped));
        EXPECT_EQ(control->region().polygons().at(2)->subType(), int(test.chosen));
    }
}

// A stroke goes into the current marker while it is empty, whatever its
// kind, and takes the brush shown; Alt swaps the current marker's own kind.
TEST_F(PolygonPreviewControlTest, AStrokeDrawsIntoTheCurrentEmptyMarkerAndAltSwapsItsOwnKind)
{
    const struct
    {
        const char* name;
        int current;
        bool withPoints;
        bool alt;
        int markers;
        int drawnSubType;
    } cases[] = {
        { "an empty border marker", CoordinatePolygon::Border, false, false, 1, CoordinatePolygon::Border },
        { "an empty exclude marker", CoordinatePolygon::Exclude, false, false, 1, CoordinatePolygon::Exclude },
        { "an empty exclude marker, Alt", CoordinatePolygon::Exclude, false, true, 1, CoordinatePolygon::Include },
        { "an exclude marker drawn", CoordinatePolygon::Exclude, true, false, 2, CoordinatePolygon::Exclude },
        { "an exclude marker drawn, Alt", CoordinatePolygon::Exclude, true, true, 2, CoordinatePolygon::Include },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The tool says include; the entry current says otherwise.
        control->setMarkerTool(CoordinatePolygon::Include);
        SegmentationRegion region;
        CoordinatePolygon* current = addPolygon(
            region, row.withPoints ? QList<QPointF>{ QPointF(300, 250) } : QList<QPointF>{}, false,
            CoordinatePolygon::MarkerType);
        current->setSubType(row.current);
        current->setInclude(row.current != CoordinatePolygon::Exclude);
        control->setRegion(region, 0);
        ASSERT_TRUE(control->wheelTurned(20, Qt::NoModifier, QPointF(150, 150)));
        const double width = control->markerBrushWidth();
        const Qt::KeyboardModifiers held = row.alt ? Qt::AltModifier : Qt::NoModifier;
        if (row.alt)
            QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
        run({ { Press, QPointF(100, 100), held }, { Move, QPointF(120, 100), held }, { Release, QPointF(120, 100), held } });
        if (row.alt)
            QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
        ASSERT_EQ(control->region().polygons().size(), row.markers);
        const CoordinatePolygon* drawn = control->region().polygons().last();
        EXPECT_EQ(drawn->subType(), row.drawnSubType);
        EXPECT_EQ(drawn->isInclude(), row.drawnSubType != CoordinatePolygon::Exclude);
        EXPECT_DOUBLE_EQ(drawn->baseWidth(), width);
        expectPoints(pixels(row.markers - 1).mid(0, 1), { QPointF(100, 100) });
    }
}

// Letting go of Alt tells the kind now in force, then asks for the tool of
// the kind in force before Alt, even when nothing was drawn meanwhile.
TEST_F(PolygonPreviewControlTest, LettingGoOfAltTellsTheOwnKindThenAsksForTheToolBefore)
{
    const struct
    {
        int current;
        QStringList signalsSeen;
    } cases[] = {
        { CoordinatePolygon::Include, { "effective 2", "effective 1", "request 1" } },
        { CoordinatePolygon::Exclude, { "effective 1", "effective 2", "request 2" } },
        { CoordinatePolygon::Border, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.current);
        control->setMarkerTool(row.current);
        SegmentationRegion region;
        addPolygon(region, { QPointF(300, 250) }, false, CoordinatePolygon::MarkerType)->setSubType(row.current);
        control->setRegion(region, 0);
        QStringList seen;
        const QMetaObject::Connection effective = QObject::connect(
            control, &PolygonPreviewControl::effectiveMarkerSubTypeChanged,
            [&seen](int subType) { seen << QStringLiteral("effective %1").arg(subType); });
        const QMetaObject::Connection request =
            QObject::connect(control, &PolygonPreviewControl::requestMarkerSubType,
                             [&seen](int subType) { seen << QStringLiteral("request %1").arg(subType); });
        QTest::mouseMove(view.viewport(), at(QPointF(150, 150)));
        QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
        QObject::disconnect(effective);
        QObject::disconnect(request);
        EXPECT_EQ(seen, row.signalsSeen);
    }
}

// In lasso mode the open hand shows over what the lasso traced, which a
// press catches, and not over the lasso's own points, which it redraws.
TEST_F(PolygonPreviewControlTest, TheLassoShowsTheOpenHandOverWhatItTraced)
{
    SegmentationRegion standing;
    addStandingLasso(standing);
    control->setRegion(standing, 0);
    control->setLassoMode(true);
    const struct
    {
        const char* name;
        QPointF at;
        Qt::CursorShape shape;
    } cases[] = {
        { "a traced point", QPointF(141, 56), Qt::OpenHandCursor },
        { "the lasso's own point", QPointF(50, 48), Qt::BitmapCursor },
        { "empty space", QPointF(300, 250), Qt::BitmapCursor },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTest::mouseMove(view.viewport(), at(row.at + QPointF(0, 5)));
        QTest::mouseMove(view.viewport(), at(row.at));
        EXPECT_EQ(control->QGraphicsItem::cursor().shape(), row.shape);
    }
}

// With the lasso current, each press empties the one lasso and draws it
// anew as a marker stroke: grouped samples more than 4 units apart, the
// first point chosen at the release, "Marker added" for a click too. What it
// traced stays behind a click (nothing is traced from one point) and goes
// when a drawn lasso is let go, to be traced anew.
TEST_F(PolygonPreviewControlTest, EachPressRedrawsTheLassoAsOneMarkerStroke)
{
    const struct
    {
        const char* name;
        QList<Step> steps;
        QStringList texts;
        // The lasso's points afterwards, in image pixels; its grouped flags.
        QList<QPointF> points;
        QList<bool> grouped;
        int entries;
    } cases[] = {
        { "a click", { { Click, QPointF(200, 200) } }, { "Marker added" }, { QPointF(200, 200) }, { false }, 2 },
        { "a drag",
          { { Press, QPointF(200, 200) },
            { Move, QPointF(203, 200) },
            { Move, QPointF(210, 200) },
            { Move, QPointF(212, 200) },
            { Move, QPointF(220, 200) },
            { Move, QPointF(220, 210) },
            { Release, QPointF(220, 210) } },
          { "Marker added" },
          { QPointF(200, 200), QPointF(210, 200), QPointF(220, 200), QPointF(220, 210) },
          { false, true, true, true },
          1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SegmentationRegion standing;
        addStandingLasso(standing)->setBaseWidth(3.0);
        control->setRegion(standing, 0);
        control->setLassoMode(true);
        QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
        QSignalSpy added(control, &PolygonPreviewControl::markerAdded);
        run({ row.steps.first() });
        if (row.steps.first().action == Press) {
            // Emptied at the press, and thin.
            ASSERT_EQ(pixels(0).size(), 1);
            EXPECT_DOUBLE_EQ(control->region().polygons().first()->baseWidth(), 0.1);
            EXPECT_DOUBLE_EQ(control->region().polygons().first()->borderPaddingWidth(), 0.0);
        }
        run(row.steps.mid(1));
        EXPECT_EQ(texts(changes), row.texts);
        EXPECT_EQ(added.count(), row.texts.size());
        if (!added.isEmpty()) {
            EXPECT_EQ(added.first().at(0).toInt(), int(CoordinatePolygon::Lasso));
        }
        ASSERT_EQ(control->region().polygons().size(), row.entries);
        const CoordinatePolygon* lasso = control->region().polygons().first();
        EXPECT_EQ(lasso->subType(), int(CoordinatePolygon::Lasso));
        expectPoints(pixels(0), row.points);
        QList<bool> grouped;
        for (const CoordinateData& c : lasso->coordinateData()) {
            grouped << c._isGrouped;
            EXPECT_DOUBLE_EQ(c._width, 1.0);
        }
        EXPECT_EQ(grouped, row.grouped);
        if (!row.texts.isEmpty()) {
            EXPECT_DOUBLE_EQ(lasso->baseWidth(), 0.1);
            EXPECT_EQ(selectedRows(), QList<int>{ 0 });
            EXPECT_EQ(currentPoint(), 0);
        }
        control->setLassoMode(false);
    }
}

// With the lasso current, a press on a point of what it traced, or on
// another entry's handle, holds it in the closed hand and asks for the
// lasso's commit; what it traced is then chosen, in its row after the lasso
// went.
TEST_F(PolygonPreviewControlTest, APressOnWhatTheLassoTracedAsksForTheCommitThenChoosesIt)
{
    SegmentationRegion standing;
    addPolygon(standing, { QPointF(250, 200), QPointF(300, 200), QPointF(280, 260) }, true);
    addStandingLasso(standing);
    const struct
    {
        const char* name;
        QPointF at;
        bool lassoTaken;
        QStringList signalsSeen;
    } cases[] = {
        { "a traced point, the lasso kept", QPointF(141, 56), false, { "remove", "select 2" } },
        { "a traced point, the lasso taken", QPointF(141, 56), true, { "remove", "select 1" } },
        { "another polygon's handle", QPointF(281, 259), true, { "remove" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        control->setRegion(standing, 1);
        control->setLassoMode(true);
        QStringList seen;
        const auto remove = QObject::connect(control, &PolygonPreviewControl::removeSelectedPolygon, [&] {
            seen << QStringLiteral("remove");
            if (row.lassoTaken)
                control->removeLassoMarker();
        });
        const auto select = QObject::connect(control, &PolygonPreviewControl::selectPolygon,
                                    [&](int r) { seen << QStringLiteral("select %1").arg(r); });
        QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
        run({ { Press, row.at } });
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        run({ { Release, row.at } });
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(seen, row.signalsSeen);
        // Nothing drawn.
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(pixels(row.lassoTaken ? 1 : 2).size(), 3);
        QObject::disconnect(remove);
        QObject::disconnect(select);
        control->setLassoMode(false);
    }
}

TEST_F(PolygonPreviewControlTest, DeletingPointsTakesWholeFreehandRunsAndAnEmptiedPolygonGoes)
{
    // 0 and 4 bound a freehand run 1..3; 5 and 6 stand alone.
    const QList<QPointF> points = { QPointF(50, 50),   QPointF(80, 50),  QPointF(110, 50), QPointF(140, 50),
                                    QPointF(170, 50),  QPointF(170, 150), QPointF(50, 150) };
    struct Case
    {
        const char* name;
        QList<int> select;
        QList<QPointF> left;
        int selectedAfter;
    };
    const QList<Case> cases = {
        { "an isolated point goes alone; the one now at its row is selected", { 5 },
          { points[0], points[1], points[2], points[3], points[4], points[6] }, 5 },
        { "the closing point of a run takes the run and its opening point", { 4 }, { points[5], points[6] }, 0 },
        { "the last point: the search starts at the new last row", { 6 },
          { points[0], points[1], points[2], points[3], points[4], points[5] }, 5 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SegmentationRegion region;
        addPolygon(region, points, true, CoordinatePolygon::PolygonType, { false, true, true, true, false, false, false });
        control->setRegion(region, 0);
        QItemSelectionModel* selection = control->model()->coordinateSelectionModel();
        const QModelIndex entry = control->model()->index(0, 0);
        selection->clear();
        for (int row : test.select)
            selection->select(control->model()->index(row, 0, entry), QItemSelectionModel::Select);
        selection->setCurrentIndex(control->model()->index(test.select.last(), 0, entry), QItemSelectionModel::Current);
        QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
        QTest::keyClick(&view, Qt::Key_Delete);
        EXPECT_EQ(texts(changes), QStringList{ "Points deleted" });
        expectPoints(pixels(0), test.left);
        EXPECT_EQ(selectedRows(), QList<int>{ test.selectedAfter });
        EXPECT_EQ(currentPoint(), test.selectedAfter);
    }

    // Every point of a polygon: the polygon itself is to go.
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    control->setRegion(region, 0);
    control->selectAll();
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    QSignalSpy remove(control, &PolygonPreviewControl::removeSelectedPolygon);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(remove.count(), 1);
}

TEST_F(PolygonPreviewControlTest, ArrowsNudgeTheSelectedPointsAndAltStepsTheCurrentOne)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    // The last point is selected on loading.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(texts(changes), (QStringList{ "Points moved", "Points moved" }));
    expectPoints(pixels(0), { kTriangle[0], kTriangle[1], kTriangle[2] + QPointF(1, -10) });
    // Alt with one selected point walks it round the polygon, wrapping.
    changes.clear();
    QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(selectedRows(), QList<int>{ 0 });
    EXPECT_EQ(currentPoint(), 0);
    QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(currentPoint(), 2);
    // With several selected it moves the current point among them only.
    control->selectAll();
    control->model()->coordinateSelectionModel()->select(control->model()->index(1, 0, control->model()->index(0, 0)),
                                                        QItemSelectionModel::Deselect);
    QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 2 }));
    EXPECT_EQ(currentPoint(), 0);
    EXPECT_TRUE(changes.isEmpty());
    // The window hands the arrows to whoever claimed them: the control does
    // while it has a current point.
    control->arrowActionRequested(Qt::Key_Left, Qt::NoModifier);
    expectPoints(pixels(0), { kTriangle[0] - QPointF(1, 0), kTriangle[1], kTriangle[2] + QPointF(0, -10) });
}

TEST_F(PolygonPreviewControlTest, InvertingTheSelectionKeepsACurrentPointAmongTheSelected)
{
    SegmentationRegion region;
    addPolygon(region, { QPointF(50, 50), QPointF(150, 50), QPointF(150, 150), QPointF(50, 150) }, true);
    control->setRegion(region, 0);
    EXPECT_EQ(currentPoint(), 3);
    control->invertSelection();
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 1, 2 }));
    EXPECT_EQ(currentPoint(), 2);
    control->selectAll();
    control->invertSelection();
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(currentPoint(), -1);
    // Nothing selected: Delete and the arrows are left to the window.
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    QTest::keyClick(&view, Qt::Key_Delete);
    control->deleteSelected();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(pixels(0).size(), 4);
}

TEST_F(PolygonPreviewControlTest, TheWindowsSelectionKeysPickPointsWhileAPolygonIsCurrent)
{
    SegmentationRegion region;
    addPolygon(region, { QPointF(50, 50), QPointF(150, 50), QPointF(150, 150), QPointF(50, 150) }, true);
    control->setRegion(region, 0);
    // The keys are claimed ahead of the window's shortcuts.
    QKeyEvent claim(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    claim.ignore();
    QApplication::sendEvent(&view, &claim);
    EXPECT_TRUE(claim.isAccepted());
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 1, 2, 3 }));
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), QList<int>{ 3 });
    QTest::keyClick(&view, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 1, 2 }));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(selectedRows().isEmpty());
    // Without a current polygon they are the window's again.
    control->setCurrentRow(-1);
    QKeyEvent passed(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    passed.ignore();
    QApplication::sendEvent(&view, &passed);
    EXPECT_FALSE(passed.isAccepted());
}

TEST_F(PolygonPreviewControlTest, TheSelectionPaintsItsPointsAndMarkers)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    CoordinatePolygon* marker = addPolygon(region, { QPointF(300, 200), QPointF(320, 210), QPointF(340, 230) }, false,
                                           CoordinatePolygon::MarkerType, { false, true, true });
    marker->setSubType(CoordinatePolygon::Include);
    control->setRegion(region, 0);
    control->selectAll();
    QImage grab = view.viewport()->grab().toImage();
    grab.save(UiGrab::keptPath(QStringLiteral("masks-polygon-editing")));
    // A selected point's handle is drawn in the overlay colour.
    EXPECT_NE(grab.pixelColor(100, 100), grab.pixelColor(50, 50));
    // The marker's stroke is painted along its points.
    EXPECT_NE(grab.pixelColor(320, 210), grab.pixelColor(360, 120));
}

// The current entry drawn on its own, on a transparent picture: its area
// in the fill's opacity from the overlay opacity, round handles of radius
// 5 with a ring, 7 for the current point, two more rings at the last point
// (where new points go); entries that are not current are a line only.
TEST_F(PolygonPreviewControlTest, TheCurrentEntryShowsItsAreaAndRoundHandlesInTheOverlaysOpacity)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    addPolygon(region, { QPointF(320, 200), QPointF(380, 200), QPointF(350, 280) }, true);
    control->setRegion(region, 0);
    control->setOverlayColor(QColor(0, 128, 255));
    const auto drawn = [this] {
        QImage picture(400, 300, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        control->paint(&painter, nullptr, nullptr);
        return picture;
    };
    const auto alphaAt = [](const QImage& picture, const QPointF& p) {
        return qAlpha(picture.pixel(int(std::floor(p.x())), int(std::floor(p.y()))));
    };
    // Inside the band of the triangle's top edge, clear of its lines.
    for (const double opacity : { 0.75, 0.3 }) {
        control->setOverlayOpacity(opacity);
        const QImage picture = drawn();
        const int fill = qRound(255 * (opacity * 0.5 + 0.05));
        for (const QPointF& p : { QPointF(150.5, 98.5), QPointF(250.5, 101.5) })
            EXPECT_NEAR(alphaAt(picture, p), fill, 1) << opacity << " at " << p.x() << "," << p.y();
        EXPECT_EQ(qRed(picture.pixel(150, 98)), 0) << opacity;
        // The other entry has no area, only its line.
        EXPECT_EQ(alphaAt(picture, QPointF(350.5, 202.5)), 0) << opacity;
        EXPECT_GT(std::max(alphaAt(picture, QPointF(350.5, 199.5)), alphaAt(picture, QPointF(350.5, 200.5))), 0)
            << opacity;
    }
    control->setOverlayOpacity(0.75);
    const QPointF upLeft = QPointF(-1, -1) / std::sqrt(2.0);
    const QPointF down(0, 1);
    const struct
    {
        const char* what;
        bool currentFirst;
        QPointF point, outward;
        double ring, clear;
    } handles[] = {
        { "a point", false, kTriangle[0], upLeft, 6, 9.5 },
        { "the current point", true, kTriangle[0], upLeft, 8, 10.5 },
        { "the last point", false, kTriangle[2], down, 8.5, 10.5 },
        { "the other entry's last point", false, QPointF(350, 280), down, 6, 9.5 },
    };
    for (const auto& h : handles) {
        QItemSelectionModel* points = control->model()->coordinateSelectionModel();
        points->clear();
        if (h.currentFirst)
            points->setCurrentIndex(control->model()->index(0, 0, control->model()->index(0, 0)),
                                    QItemSelectionModel::NoUpdate);
        const QImage picture = drawn();
        EXPECT_GT(alphaAt(picture, h.point + h.outward * h.ring), 0) << h.what;
        EXPECT_EQ(alphaAt(picture, h.point + h.outward * h.clear), 0) << h.what;
    }
    drawn().save(UiGrab::keptPath(QStringLiteral("masks-polygon-look")));
}

} // namespace

namespace {

TEST(PolygonChooser, TheActiveRowNamesTheEntryAndItsMenuPicksAndHighlightsAnother)
{
    PolygonPreviewControl control;
    SegmentationPanel panel(&control);
    SegmentationRegion region;
    CoordinatePolygon* polygon = addPolygon(region, kTriangle, true);
    polygon->setInclude(false);
    CoordinatePolygon* marker = addPolygon(region, { QPointF(300, 200), QPointF(320, 210) }, false,
                                           CoordinatePolygon::MarkerType, { false, true });
    marker->setSubType(CoordinatePolygon::Border);
    control.setRegion(region, 1);
    panel.refresh();
    PolygonChooserWidget* chooser = panel.chooser();
    EXPECT_EQ(chooser->picklist()->fixedText(), QStringLiteral("Marker %1").arg(marker->identifier()));
    QStringList texts;
    for (QAction* action : chooser->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    EXPECT_EQ(texts, (QStringList{ "Polygons", QStringLiteral("Exclude Polygon %1").arg(polygon->identifier()), "--",
                                   "Markers", QStringLiteral("Border Marker %1").arg(marker->identifier()) }));
    // Hovering an entry highlights it on the preview until the menu goes.
    QSignalSpy popup(chooser, &PolygonChooserWidget::popupInProgressChanged);
    emit chooser->menu()->hovered(chooser->menu()->actions().at(1));
    EXPECT_EQ(control.highlightedIndex(), 0);
    emit chooser->menu()->hoveringChanged(false);
    EXPECT_EQ(control.highlightedIndex(), -1);
    ASSERT_GE(popup.count(), 2);
    EXPECT_TRUE(popup.first().at(0).toBool());
    EXPECT_FALSE(popup.last().at(0).toBool());
    // Picking the polygon makes it the one edited.
    chooser->menu()->actions().at(1)->trigger();
    EXPECT_EQ(control.currentRow(), 0);
    EXPECT_EQ(chooser->picklist()->fixedText(), QStringLiteral("Polygon %1").arg(polygon->identifier()));
    // The polygon's kind, changed in place: one step.
    QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
    ASSERT_TRUE(panel.polygonTypePicklist()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.markerTypePicklist()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.polygonTypePicklist()->currentData().toBool());
    panel.polygonTypePicklist()->editCurrentIndex(panel.polygonTypePicklist()->findData(true));
    EXPECT_TRUE(control.region().polygons().at(0)->isInclude());
    // The tool stays as chosen.
    EXPECT_FALSE(panel.includeButton()->isChecked());
    // And the marker's.
    chooser->menu()->actions().at(4)->trigger();
    ASSERT_TRUE(panel.markerTypePicklist()->isVisibleTo(&panel));
    panel.markerTypePicklist()->editCurrentIndex(panel.markerTypePicklist()->findData(int(CoordinatePolygon::Exclude)));
    EXPECT_EQ(control.region().polygons().at(1)->subType(), int(CoordinatePolygon::Exclude));
    EXPECT_FALSE(panel.markerButton(CoordinatePolygon::Exclude)->isChecked());
    EXPECT_EQ(control.currentRow(), 1);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("Polygon;;Change Include"));
    EXPECT_EQ(steps.at(1).at(0).toString(), QStringLiteral("Polygon;;Change Type"));

    // A tool picked in the panel ends a lasso chosen on the palette.
    control.setLassoMode(true);
    panel.markerButton(CoordinatePolygon::Border)->click();
    EXPECT_FALSE(control.isLassoMode());
    EXPECT_TRUE(control.isMarkerTool());

    // An empty selection: "None", nothing to pick.
    control.clear();
    panel.refresh();
    EXPECT_EQ(chooser->picklist()->fixedText(), QStringLiteral("None"));
    EXPECT_FALSE(chooser->picklist()->isEnabled());
}


// A tool picked in the panel readies an entry of its kind for the next
// press: the starting region, its current row, the tool, then the steps
// and the entries it leaves.
struct ToolCase
{
    const char* name;
    int setup; // 0 empty, 1 a closed include triangle, 2 one empty include polygon, 3 triangle and a lasso,
               // 4 a drawn include marker, 5 an empty include marker 5 wide
    int currentRow;
    int tool;
    QStringList texts;
    int entries;
    int lastType;
    int lastSubType; // markers; polygons: their include flag
};

TEST_F(PolygonPreviewControlTest, APanelToolReadiesAnEntryOfItsKindWithOneStep)
{
    const int polygonType = CoordinatePolygon::PolygonType;
    const int markerType = CoordinatePolygon::MarkerType;
    const QList<ToolCase> cases = {
        { "include on nothing draws its own", 0, -1, 0, {}, 0, 0, 0 },
        { "exclude on nothing", 0, -1, 1, { "Polygon;;Add" }, 1, polygonType, 0 },
        { "marker on nothing", 0, -1, 2, { "Polygon;;Add" }, 1, markerType, CoordinatePolygon::Include },
        { "the current entry's own tool", 1, 0, 0, {}, 1, polygonType, 1 },
        { "another kind after a drawn polygon", 1, 0, 3, { "Polygon;;Add" }, 2, markerType,
          CoordinatePolygon::Exclude },
        { "an empty polygon changes kind", 2, 0, 2, { "Polygon;;Mode" }, 1, markerType, CoordinatePolygon::Include },
        { "include over a lasso only drops it", 3, 1, 0, { "Polygon;;Add" }, 1, polygonType, 1 },
        { "a marker over a lasso replaces it", 3, 1, 3, { "Polygon;;Add" }, 2, markerType,
          CoordinatePolygon::Exclude },
        { "the lasso on nothing", 0, -1, 6, { "Polygon;;Add" }, 1, markerType, CoordinatePolygon::Lasso },
        { "the lasso after a drawn polygon", 1, 0, 6, { "Polygon;;Add" }, 2, markerType, CoordinatePolygon::Lasso },
        { "an empty polygon becomes the lasso", 2, 0, 6, { "Polygon;;Mode" }, 1, markerType,
          CoordinatePolygon::Lasso },
        { "the lasso anew over a standing one", 3, 0, 6, { "Polygon;;Add" }, 2, markerType,
          CoordinatePolygon::Lasso },
        { "the current lasso's own tool readies a new lasso", 3, 1, 6, { "Polygon;;Add" }, 2, markerType,
          CoordinatePolygon::Lasso },
        { "a drawn marker's own tool readies another", 4, 0, 2, { "Polygon;;Add" }, 2, markerType,
          CoordinatePolygon::Include },
        { "an empty marker's own tool rewrites it", 5, 0, 2, { "Polygon;;Mode" }, 1, markerType,
          CoordinatePolygon::Include },
    };
    // The width last chosen, on a marker: new polygons on an empty region
    // take it, markers readied by a tool start at 2 whatever it is.
    {
        SegmentationRegion sized;
        addPolygon(sized, { QPointF(20, 20) }, false, CoordinatePolygon::MarkerType);
        control->setRegion(sized, 0);
        control->setWidth(3.0);
    }
    for (const ToolCase& row : cases) {
        SCOPED_TRACE(row.name);
        SegmentationRegion region;
        if (row.setup == 1 || row.setup == 3)
            addPolygon(region, kTriangle, true);
        if (row.setup == 2)
            addPolygon(region, {}, false);
        if (row.setup == 3)
            addPolygon(region, { QPointF(50, 50), QPointF(80, 60) }, false, CoordinatePolygon::MarkerType)
                ->setSubType(CoordinatePolygon::Lasso);
        if (row.setup == 4)
            addPolygon(region, { QPointF(50, 50), QPointF(80, 60) }, false, CoordinatePolygon::MarkerType)
                ->setSubType(CoordinatePolygon::Include);
        if (row.setup == 5) {
            CoordinatePolygon* marker = addPolygon(region, {}, false, CoordinatePolygon::MarkerType);
            marker->setSubType(CoordinatePolygon::Include);
            marker->setBaseWidth(5.0);
        }
        control->setRegion(region, row.currentRow);
        SegmentationPanel panel(control);
        QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
        QSignalSpy chosen(&panel, &SegmentationPanel::toolChanged);
        panel.toolButton(row.tool)->click();
        EXPECT_EQ(texts(steps), row.texts);
        // The current entry's own tool changes nothing and says nothing.
        EXPECT_EQ(chosen.count(), row.texts.isEmpty() && row.setup != 0 ? 0 : 1);
        EXPECT_EQ(panel.currentTool(), row.tool);
        const QList<CoordinatePolygon*> entries = control->region().polygons();
        ASSERT_EQ(entries.size(), row.entries);
        if (entries.isEmpty())
            continue;
        const CoordinatePolygon* last = entries.last();
        EXPECT_EQ(last->type(), row.lastType);
        if (row.lastType == markerType) {
            EXPECT_EQ(last->subType(), row.lastSubType);
            // A lasso readied by its tool is the thin line it is drawn as.
            const bool readiedLasso = row.lastSubType == CoordinatePolygon::Lasso && !row.texts.isEmpty();
            EXPECT_DOUBLE_EQ(last->baseWidth(), readiedLasso ? 0.1 : 2.0);
            if (readiedLasso) {
                EXPECT_DOUBLE_EQ(last->borderPaddingWidth(), 0.0);
            }
        } else {
            EXPECT_EQ(last->isInclude(), bool(row.lastSubType));
            EXPECT_DOUBLE_EQ(last->baseWidth(), row.setup == 0 ? 3.0 : 1.0);
        }
        // What was readied is what the next press draws into.
        if (!row.texts.isEmpty()) {
            EXPECT_EQ(control->currentRow(), entries.size() - 1);
        }
    }
}

// The tool asked back after Alt: only the include or exclude marker, and
// only when it is not the chosen one already (a click on it would ready
// another marker).
TEST_F(PolygonPreviewControlTest, OnlyAnIncludeOrExcludeMarkerToolIsAskedBack)
{
    const struct
    {
        int asked;
        QStringList texts;
        int tool;
    } cases[] = {
        { CoordinatePolygon::Include, {}, 2 },
        { CoordinatePolygon::Exclude, { "Polygon;;Add" }, 3 },
        { CoordinatePolygon::Border, {}, 2 },
        { CoordinatePolygon::Lasso, {}, 2 },
        { 9, {}, 2 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.asked);
        SegmentationRegion region;
        addPolygon(region, { QPointF(50, 50), QPointF(80, 60) }, false, CoordinatePolygon::MarkerType)
            ->setSubType(CoordinatePolygon::Include);
        control->setRegion(region, 0);
        SegmentationPanel panel(control);
        ASSERT_EQ(panel.currentTool(), 2);
        QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
        emit control->requestMarkerSubType(row.asked);
        EXPECT_EQ(texts(steps), row.texts);
        EXPECT_EQ(panel.currentTool(), row.tool);
    }
}

TEST_F(PolygonPreviewControlTest, TheDifferenceBrushShowsOnlyWhenAskedButWorksThroughItsToolNumber)
{
    QSettings().remove(QStringLiteral("Debug/ShowDifferenceBrush"));
    {
        SegmentationPanel panel(control);
        EXPECT_TRUE(panel.toolButton(5)->isHidden());
        QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
        panel.setCurrentTool(5);
        EXPECT_EQ(texts(steps), QStringList{ "Polygon;;Add" });
        ASSERT_EQ(control->region().polygons().size(), 1);
        const CoordinatePolygon* marker = control->region().polygons().first();
        EXPECT_EQ(marker->type(), int(CoordinatePolygon::MarkerType));
        EXPECT_EQ(marker->regionType(), int(CoordinatePolygon::DifferenceRegion));
        EXPECT_EQ(marker->subType(), int(CoordinatePolygon::Border));
        // A stroke goes into it; the one after makes another difference marker.
        run({ { Press, QPointF(100, 100) }, { Move, QPointF(120, 100) }, { Release, QPointF(120, 100) } });
        run({ { Press, QPointF(200, 200) }, { Move, QPointF(220, 200) }, { Release, QPointF(220, 200) } });
        ASSERT_EQ(control->region().polygons().size(), 2);
        EXPECT_EQ(control->region().polygons().at(1)->regionType(), int(CoordinatePolygon::DifferenceRegion));
        // Out-of-range tool numbers do nothing.
        steps.clear();
        panel.setCurrentTool(7);
        panel.setCurrentTool(-1);
        EXPECT_TRUE(steps.isEmpty());
    }
    QSettings().setValue(QStringLiteral("Debug/ShowDifferenceBrush"), true);
    SegmentationPanel shown(control);
    EXPECT_FALSE(shown.toolButton(5)->isHidden());
    shown.resize(340, shown.sizeHint().height());
    shown.grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-panel")));
    QSettings().remove(QStringLiteral("Debug/ShowDifferenceBrush"));
}

// The seven tools stand in one "Tool:" row, each an action of one exclusive
// group that says what it draws, with its own picture (another when chosen)
// and its name as the tool tip; the remove button is at the end of the
// chooser's row, Clear at the end of Enabled's.
TEST_F(PolygonPreviewControlTest, TheToolsStandInOneRowWithThePalettesPictures)
{
    QSettings().setValue(QStringLiteral("Debug/ShowDifferenceBrush"), true);
    SegmentationPanel panel(control);
    panel.resize(340, panel.sizeHint().height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const char* names[SegmentationPanel::ToolCount] = { "Polygon Include", "Polygon Exclude", "Marker Include",
                                                        "Marker Exclude",  "Marker Border",   "Difference",
                                                        "Lasso" };
    // -1: the action does not carry it.
    const struct
    {
        int type, regionType, include, subType;
        const char* picture;
    } kinds[SegmentationPanel::ToolCount] = {
        { 0, 0, 1, -1, "polygon_include" }, { 0, 0, 0, -1, "polygon_exclude" }, { 1, 0, -1, 1, "marker-include" },
        { 1, 0, -1, 2, "marker-exclude" },  { 1, 0, -1, 0, "marker-border" },   { 1, 1, -1, 0, "brush" },
        { 1, 0, -1, 3, "marker-lasso" },
    };
    int left = -1;
    const int row = panel.toolButton(0)->geometry().center().y();
    for (int i = 0; i < SegmentationPanel::ToolCount; ++i) {
        QToolButton* button = panel.toolButton(i);
        EXPECT_EQ(button->geometry().center().y(), row) << names[i];
        EXPECT_GT(button->geometry().left(), left) << names[i];
        left = button->geometry().left();
        EXPECT_EQ(button->size(), QSize(24, 24));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->toolTip(), QLatin1String(names[i]));
        QAction* action = panel.toolAction(i);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(button->defaultAction(), action);
        EXPECT_EQ(action->text(), QLatin1String(names[i]));
        EXPECT_EQ(action->actionGroup(), panel.toolAction(0)->actionGroup());
        EXPECT_EQ(action->isChecked(), i == 0);
        EXPECT_EQ(action->property("type").toInt(), kinds[i].type) << names[i];
        EXPECT_EQ(action->property("regionType").toInt(), kinds[i].regionType) << names[i];
        EXPECT_EQ(action->property("include").isValid(), kinds[i].include >= 0) << names[i];
        EXPECT_EQ(action->property("include").toBool(), kinds[i].include == 1) << names[i];
        EXPECT_EQ(action->property("markerSubType").isValid(), kinds[i].subType >= 0) << names[i];
        EXPECT_EQ(action->property("markerSubType").toInt(), std::max(kinds[i].subType, 0)) << names[i];
        const QImage off = button->icon().pixmap(20, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = button->icon().pixmap(20, QIcon::Normal, QIcon::On).toImage();
        ASSERT_FALSE(off.isNull()) << names[i];
        // Its own picture, and a chosen tool looks chosen (the difference
        // brush has no picture of its own for that).
        EXPECT_EQ(off, QIcon(QStringLiteral("res:%1-normal.png").arg(QLatin1String(kinds[i].picture))).pixmap(20).toImage())
            << names[i];
        EXPECT_EQ(off != on, i != 5) << names[i];
    }
    // No two tools look alike, but for the difference brush, which is the brush.
    for (int i = 0; i < SegmentationPanel::ToolCount; ++i)
        for (int j = i + 1; j < SegmentationPanel::ToolCount; ++j)
            EXPECT_NE(panel.toolButton(i)->icon().pixmap(20).toImage(), panel.toolButton(j)->icon().pixmap(20).toImage())
                << names[i] << " " << names[j];
    EXPECT_TRUE(DrawingTool::toolIcon(12).isNull());
    EXPECT_TRUE(DrawingTool::toolIcon(-1).isNull());
    // The overlay options close the tools' row.
    EXPECT_EQ(panel.overlayOptionsButton()->geometry().center().y(), row);
    EXPECT_GT(panel.overlayOptionsButton()->geometry().left(), left);
    // The chooser's row ends with the remove button; Enabled's with Clear.
    const QRect chooser = panel.chooser()->geometry();
    EXPECT_GT(chooser.top(), panel.toolButton(0)->geometry().bottom());
    const int removeRow = panel.removeButton()->geometry().center().y();
    EXPECT_TRUE(removeRow >= chooser.top() && removeRow <= chooser.bottom()) << removeRow;
    EXPECT_GT(panel.removeButton()->geometry().left(), chooser.right());
    // The remove button is the trash picture alone, at rest, under the
    // pointer and disabled each its own.
    QToolButton* remove = panel.removeButton();
    EXPECT_TRUE(remove->text().isEmpty());
    EXPECT_EQ(remove->iconSize(), QSize(20, 20));
    const QImage trash = remove->icon().pixmap(20, QIcon::Normal).toImage();
    EXPECT_EQ(trash, QIcon(QStringLiteral("res:trash-icon-normal.png")).pixmap(20).toImage());
    EXPECT_NE(remove->icon().pixmap(20, QIcon::Active).toImage(), trash);
    EXPECT_NE(remove->icon().pixmap(20, QIcon::Disabled).toImage(), trash);
    EXPECT_EQ(panel.clearButton()->geometry().center().y(), panel.enabledCheckBox()->geometry().center().y());
    EXPECT_GT(panel.clearButton()->geometry().left(), panel.enabledCheckBox()->geometry().right());
    // Chosen: the lasso's button shows its chosen picture.
    panel.toolButton(6)->click();
    EXPECT_TRUE(panel.toolButton(6)->isChecked());
    panel.grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-tools-row")));
    // Every tool's pictures, at rest and chosen, for the record.
    QImage sheet(12 * 52, 2 * 52, QImage::Format_ARGB32);
    sheet.fill(QColor(0x27, 0x27, 0x27));
    QPainter painter(&sheet);
    for (int t = DrawingTool::BrushTool; t <= DrawingTool::LassoTool; ++t)
        for (int state = 0; state < 2; ++state)
            painter.drawPixmap(t * 52 + 2, state * 52 + 2,
                               DrawingTool::toolIcon(t).pixmap(48, QIcon::Normal, state ? QIcon::On : QIcon::Off));
    painter.end();
    sheet.save(UiGrab::keptPath(QStringLiteral("masks-tool-icons")));
    QSettings().remove(QStringLiteral("Debug/ShowDifferenceBrush"));
}

TEST_F(PolygonPreviewControlTest, WidthDragsAreScrubsAndHelpOpensOnlyWebPages)
{
    SegmentationPanel panel(control);
    QSignalSpy scrubs(&panel, &SegmentationPanel::scrubInProgressChanged);
    for (SliderControl* slider : std::initializer_list<SliderControl*>{
             panel.widthSlider(), panel.borderWidthSlider(), panel.selectedWidthSlider(), panel.sensitivitySlider() }) {
        scrubs.clear();
        emit slider->ValueChanged(slider->GetParameterKeys().value(0), 2.0);
        emit slider->ValueChanged(slider->GetParameterKeys().value(0), 3.0);
        EXPECT_TRUE(panel.isScrubbing());
        emit slider->AddUndoStep(QString());
        ASSERT_EQ(scrubs.count(), 2) << slider->objectName().toStdString();
        EXPECT_TRUE(scrubs.at(0).at(0).toBool());
        EXPECT_FALSE(scrubs.at(1).at(0).toBool());
    }
    // The edge options are no scrub.
    scrubs.clear();
    emit panel.expandSlider()->ValueChanged(0, 1.0);
    EXPECT_TRUE(scrubs.isEmpty());
    // The sensitivity is the layer's own value; hidden without a lasso.
    EXPECT_EQ(panel.sensitivitySlider()->GetParameterKeys(), QVector<int>{ fourCharCode("BRls") });
    EXPECT_FALSE(panel.sensitivitySlider()->isVisibleTo(&panel));

    QList<QUrl> opened;
    panel.setHelpOpener([&](const QUrl& url) { opened << url; });
    // Without a translation the address is the English page.
    QTest::mouseClick(panel.helpButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.lumivanesoftware.com/help/selecting")));
    for (const char* hostile : { "file:///etc/passwd", "http://example.com/help", "javascript:alert(1)", "https://" })
        panel.openHelp(QLatin1String(hostile));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PolygonPreviewControlTest, ThePointerEnteringThePreviewBringsTheKeysToTheSelection)
{
    SegmentationRegion region;
    addPolygon(region, kTriangle, false);
    control->setRegion(region, 0);
    QTest::mouseMove(view.viewport(), at(QPointF(390, 290)));
    control->QGraphicsItem::clearFocus();
    view.clearFocus();
    ASSERT_FALSE(control->QGraphicsItem::hasFocus());
    // Out of the image and back over it: Alt then starts freehand at once.
    QTest::mouseMove(view.viewport(), QPoint(-20, -20));
    QTest::mouseMove(view.viewport(), at(QPointF(60, 200)));
    EXPECT_TRUE(view.hasFocus());
    EXPECT_TRUE(control->QGraphicsItem::hasFocus());
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(control->isFreehandMode());
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
}

TEST_F(PolygonPreviewControlTest, HoldingAltOverAPolygonPaintsTheFreehandBrushAtThePointsWidth)
{
    SegmentationRegion region;
    CoordinatePolygon* polygon = addPolygon(region, kTriangle, false);
    polygon->setBaseWidth(2.0);
    control->setRegion(region, 0);
    QTest::mouseMove(view.viewport(), at(QPointF(150, 200)));
    QTest::mouseMove(view.viewport(), at(QPointF(60, 200)));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::CrossCursor);
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(control->isFreehandMode());
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    // The last point (current) has width 1; the polygon 2 hundredths of the
    // 500-pixel diagonal: a circle of radius 5.
    EXPECT_DOUBLE_EQ(control->freehandBrushWidth(), 1.0);
    EXPECT_DOUBLE_EQ(control->freehandBrushRadius(QRectF(0, 0, 400, 300)), 5.0);
    QTest::mouseMove(view.viewport(), at(QPointF(61, 200)));
    const QImage shown = view.viewport()->grab().toImage();
    shown.save(UiGrab::keptPath(QStringLiteral("masks-freehand-brush")));
    const QColor background = shown.pixelColor(at(QPointF(61, 260)));
    EXPECT_NE(shown.pixelColor(at(QPointF(66, 200))), background);
    EXPECT_EQ(shown.pixelColor(at(QPointF(61, 200))), background);
    // Over one of the polygon's points the brush stays in the pointer's place.
    QTest::mouseMove(view.viewport(), at(kTriangle[2]));
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    QTest::mouseMove(view.viewport(), at(QPointF(61, 200)));
    // Auto-repeat changes nothing; the release shows the pointer again.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, QString(), true);
    QApplication::sendEvent(&view, &repeat);
    EXPECT_TRUE(control->isFreehandMode());
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(control->isFreehandMode());
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::CrossCursor);
}

// The marker type picklist offers Include, Exclude, Border and Lasso, shows
// for a lasso too, and retypes the current marker with one step; the tool
// stays as chosen. A marker made a lasso while another lasso stands commits that
// one first (keeping what it traced), so one lasso stands at a time.
TEST_F(PolygonPreviewControlTest, TheMarkerTypePicklistMakesAMarkerALassoAndBackWithRealClicks)
{
    SegmentationPanel panel(control);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    CoordinatePolygon* marker = addPolygon(region, { QPointF(300, 200), QPointF(320, 210) }, false,
                                           CoordinatePolygon::MarkerType, { false, true });
    marker->setSubType(CoordinatePolygon::Include);
    control->setRegion(region, 1);
    panel.refresh();
    PicklistWidget* types = panel.markerTypePicklist();
    ASSERT_TRUE(types->isVisible());
    QStringList texts;
    QList<int> data;
    for (int i = 0; i < types->count(); ++i) {
        texts << types->itemText(i);
        data << types->itemData(i).toInt();
    }
    EXPECT_EQ(texts, (QStringList{ "Include", "Exclude", "Border", "Lasso" }));
    EXPECT_EQ(data, (QList<int>{ 1, 2, 0, 3 }));
    EXPECT_EQ(types->currentData().toInt(), int(CoordinatePolygon::Include));

    QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
    QSignalSpy tools(&panel, &SegmentationPanel::toolChanged);
    pickWithClicks(types, QStringLiteral("Lasso"));
    ASSERT_EQ(control->region().polygons().size(), 2);
    EXPECT_EQ(control->region().polygons().at(1)->subType(), int(CoordinatePolygon::Lasso));
    EXPECT_EQ(control->currentRow(), 1);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("Polygon;;Change Type"));
    const int chosenTool = panel.currentTool();
    EXPECT_NE(chosenTool, 6);
    EXPECT_EQ(tools.count(), 0);
    // Still shown for the lasso, with its choice; the lasso's own controls.
    EXPECT_TRUE(types->isVisible());
    EXPECT_EQ(types->currentData().toInt(), int(CoordinatePolygon::Lasso));
    EXPECT_TRUE(panel.lassoCommitButton()->isVisible());
    EXPECT_TRUE(panel.sensitivitySlider()->isVisible());
    EXPECT_FALSE(panel.widthSlider()->isVisible());
    panel.grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-lasso-type")));

    // Back to an exclude marker: the lasso controls go, its tool comes.
    pickWithClicks(types, QStringLiteral("Exclude"));
    const CoordinatePolygon* retyped = control->region().polygons().at(1);
    EXPECT_EQ(retyped->subType(), int(CoordinatePolygon::Exclude));
    EXPECT_FALSE(retyped->isInclude());
    EXPECT_EQ(steps.count(), 2);
    EXPECT_FALSE(panel.lassoCommitButton()->isVisible());
    EXPECT_TRUE(panel.widthSlider()->isVisible());
    EXPECT_EQ(panel.currentTool(), chosenTool);
    EXPECT_EQ(tools.count(), 0);

    // A lasso standing before it, with what it traced.
    SegmentationRegion twoLassos;
    CoordinatePolygon* lasso = addPolygon(twoLassos, { QPointF(50, 50), QPointF(150, 50), QPointF(100, 120) }, true,
                                          CoordinatePolygon::MarkerType);
    lasso->setSubType(CoordinatePolygon::Lasso);
    CoordinatePolygon* traced = addPolygon(twoLassos, { QPointF(60, 55), QPointF(140, 55), QPointF(100, 110) }, true);
    traced->setIdentifier(lasso->identifier());
    CoordinatePolygon* another = addPolygon(twoLassos, { QPointF(300, 200), QPointF(320, 210) }, false,
                                            CoordinatePolygon::MarkerType, { false, true });
    another->setSubType(CoordinatePolygon::Border);
    const int anotherId = another->identifier();
    control->setRegion(twoLassos, 2);
    panel.refresh();
    steps.clear();
    pickWithClicks(types, QStringLiteral("Lasso"));
    const QList<CoordinatePolygon*>& marks = control->region().polygons();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.at(0)->type(), int(CoordinatePolygon::PolygonType));
    EXPECT_EQ(marks.at(0)->coordinateCount(), 3);
    EXPECT_EQ(marks.at(1)->identifier(), anotherId);
    EXPECT_EQ(marks.at(1)->subType(), int(CoordinatePolygon::Lasso));
    EXPECT_EQ(control->currentRow(), 1);
    EXPECT_EQ(control->region().lassoMarkerIndex(), 1);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("Polygon;;Change Type"));
}

// A stopped control leaves Delete and the arrows alone; started, it edits
// its points also while hidden (the pointer away from the preview), and a
// run of wheel widths becomes its step as soon as it stops.
TEST_F(PolygonPreviewControlTest, OnlyARunningShownControlTakesDeleteAndTheArrowsAndStoppingEndsAWheelRun)
{
    SegmentationPanel panel(control);
    SegmentationRegion region;
    addPolygon(region, kTriangle, true);
    control->setRegion(region, 0);
    QSignalSpy changes(control, &PolygonPreviewControl::segmentationChanged);
    QSignalSpy running(control, &PolygonPreviewControl::runningChanged);
    control->setRunning(true);
    EXPECT_EQ(running.count(), 0); // no change, no signal
    // Hidden (the pointer away from the preview), what cannot be seen is not changed.
    control->QGraphicsItem::setVisible(false);
    control->arrowActionRequested(Qt::Key_Right, Qt::NoModifier);
    control->deleteSelected();
    expectPoints(pixels(0), { kTriangle[0], kTriangle[1], kTriangle[2] });
    EXPECT_TRUE(changes.isEmpty());
    control->QGraphicsItem::setVisible(true);
    control->arrowActionRequested(Qt::Key_Right, Qt::NoModifier);
    expectPoints(pixels(0), { kTriangle[0], kTriangle[1], kTriangle[2] + QPointF(1, 0) });
    EXPECT_EQ(texts(changes), QStringList{ "Points moved" });

    QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
    ASSERT_TRUE(control->wheelTurned(3, Qt::NoModifier, kTriangle[2] + QPointF(1, 0)));
    EXPECT_TRUE(panel.isBulkChangePending());
    EXPECT_TRUE(steps.isEmpty());
    control->setRunning(false);
    ASSERT_EQ(running.count(), 1);
    EXPECT_FALSE(running.at(0).at(0).toBool());
    EXPECT_FALSE(control->QGraphicsItem::isVisible());
    EXPECT_FALSE(control->QGraphicsItem::isEnabled());
    EXPECT_FALSE(panel.isBulkChangePending());
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("Change Width"));

    changes.clear();
    control->arrowActionRequested(Qt::Key_Right, Qt::NoModifier);
    control->deleteSelected();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(pixels(0).size(), 3);
    control->setRunning(true);
    EXPECT_TRUE(control->QGraphicsItem::isVisible());
    control->deleteSelected();
    EXPECT_EQ(pixels(0).size(), 2);
}

} // namespace

// The panel keeps its own copy of the region, asks for the mask when the
// first polygon appears (not for later ones), and a standing lasso removed
// right after what it traced is committed, not removed.
// The lasso's Clear and Commit stand below the sliders, above the edge
// options, whose Opacity stands apart from the other two; the labels line up by the window's measure; only the help
// button and the sliders explain themselves in a tool tip.
TEST_F(PolygonPreviewControlTest, TheLassosRowStandsBelowTheSlidersAndOnlyTheSlidersCarryTips)
{
    SegmentationPanel panel(control);
    SegmentationRegion standing;
    addStandingLasso(standing);
    control->setRegion(standing, 0);
    panel.refresh();
    panel.resize(340, panel.sizeHint().height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.grab().save(UiGrab::keptPath(QStringLiteral("masks-selection-lasso-row")));
    QLabel* edge = nullptr;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (label->text() == QLatin1String("Edge Options:"))
            edge = label;
    ASSERT_NE(edge, nullptr);
    const int lassoRow = panel.lassoCommitButton()->geometry().top();
    EXPECT_EQ(panel.lassoClearButton()->geometry().top(), lassoRow);
    EXPECT_GT(lassoRow, panel.sensitivitySlider()->geometry().bottom());
    EXPECT_GT(lassoRow, panel.chooser()->geometry().bottom());
    EXPECT_LT(panel.lassoCommitButton()->geometry().bottom(), edge->geometry().top());
    // Opacity stands 8 px further from Matting than Matting from Expand.
    const int mattingGap = panel.mattingSlider()->geometry().top() - panel.expandSlider()->geometry().bottom();
    EXPECT_EQ(panel.opacitySlider()->geometry().top() - panel.mattingSlider()->geometry().bottom(), mattingGap + 8);
    // No word of guidance beyond the panel's own first line.
    QStringList informations;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (label->property("Information").toBool())
            informations << label->text();
    EXPECT_EQ(informations, QStringList{ QStringLiteral("Draw a polygon that covers the edges") });
    for (QToolButton* button : { panel.clearButton(), panel.removeButton(), panel.lassoClearButton(),
                                 panel.lassoCommitButton() })
        EXPECT_TRUE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    const struct
    {
        SliderControl* slider;
        QStringList group;
    } widths[] = {
        { panel.widthSlider(), { "Base Width", "Border Width", "Relative Width" } },
        { panel.selectedWidthSlider(), { "Base Width", "Border Width", "Relative Width" } },
        { panel.sensitivitySlider(), { "Sensitivity" } },
        { panel.expandSlider(), { "Expand", "Matting", "Opacity" } },
    };
    for (const auto& row : widths)
        EXPECT_EQ(row.slider->label()->width(), EditWindowServices::measuredSliderLabelWidth(row.group))
            << row.slider->objectName().toStdString();
}

TEST_F(PolygonPreviewControlTest, TheLassosControlsShowWhileItIsTheEntryChosen)
{
    SegmentationPanel panel(control);
    SegmentationRegion standing;
    addStandingLasso(standing);
    SegmentationRegion undrawn;
    addPolygon(undrawn, {}, true, CoordinatePolygon::MarkerType)->setSubType(CoordinatePolygon::Lasso);
    const struct
    {
        const char* name;
        const SegmentationRegion* region;
        int row;
        bool shown;
        bool enabled;
    } cases[] = {
        { "the lasso", &standing, 0, true, true },
        { "what it traced", &standing, 1, false, false },
        { "a lasso without points", &undrawn, 0, true, false },
    };
    auto* sensitivity = panel.findChild<QWidget*>(QStringLiteral("lassoSensitivitySlider"));
    ASSERT_NE(sensitivity, nullptr);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        control->setRegion(*row.region, row.row);
        panel.refresh();
        panel.adjustSize();
        panel.grab().save(UiGrab::keptPath(QStringLiteral("selection-panel-lasso-%1").arg(row.row)));
        EXPECT_EQ(sensitivity->isVisibleTo(&panel), row.shown);
        for (QToolButton* button : { panel.lassoClearButton(), panel.lassoCommitButton() }) {
            EXPECT_EQ(button->isVisibleTo(&panel), row.shown);
            if (row.shown) {
                EXPECT_EQ(button->isEnabled(), row.enabled);
            }
        }
    }
    // Clear takes what the lasso traced, or the lasso itself when it traced
    // nothing; Commit keeps the trace, and with nothing traced it is a plain
    // removal of the lasso.
    SegmentationRegion alone;
    addPolygon(alone, { QPointF(50, 50), QPointF(150, 50), QPointF(100, 120) }, true, CoordinatePolygon::MarkerType)
        ->setSubType(CoordinatePolygon::Lasso);
    const struct
    {
        const char* name;
        const SegmentationRegion* region;
        QToolButton* button;
        const char* text;
        int left;
    } presses[] = {
        { "clear what it traced", &standing, panel.lassoClearButton(), "Clear", 1 },
        { "clear a lasso alone", &alone, panel.lassoClearButton(), "Clear", 0 },
        { "commit what it traced", &standing, panel.lassoCommitButton(), "Lasso;;Commit", 1 },
        { "commit a lasso alone", &alone, panel.lassoCommitButton(), "Polygon;;Remove", 0 },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        control->setRegion(*press.region, 0);
        panel.refresh();
        QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
        QTest::mouseClick(press.button, Qt::LeftButton);
        EXPECT_EQ(texts(steps), QStringList{ press.text });
        EXPECT_EQ(control->region().polygons().size(), press.left);
    }
}

TEST_F(PolygonPreviewControlTest, APressOnWhatTheLassoTracedKeepsItAndEditsIt)
{
    SegmentationPanel panel(control);
    SegmentationRegion standing;
    addPolygon(standing, { QPointF(250, 200), QPointF(300, 200), QPointF(280, 260) }, true);
    addStandingLasso(standing);
    const struct
    {
        const char* name;
        QPointF at;
        QStringList steps;
        int left;
        int current;
    } cases[] = {
        { "a traced point", QPointF(141, 56), { "Lasso;;Commit" }, 2, 1 },
        { "another polygon's handle", QPointF(281, 259), { "Lasso;;Commit" }, 2, -1 },
        { "empty space: the lasso is drawn anew", QPointF(200, 20), { "Marker added" }, 3, 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        control->setRegion(standing, 1);
        control->setLassoMode(true);
        panel.refresh();
        QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
        run({ { Click, row.at } });
        EXPECT_EQ(texts(steps), row.steps);
        EXPECT_EQ(control->region().polygons().size(), row.left);
        if (row.current >= 0) {
            EXPECT_EQ(control->currentRow(), row.current);
        }
        control->setLassoMode(false);
    }
}

TEST_F(PolygonPreviewControlTest, TheFirstPolygonAsksForTheMaskAndRemovingAStandingLassoCommitsIt)
{
    SegmentationPanel panel(control);
    QSignalSpy showMask(&panel, &SegmentationPanel::requestShowMask);
    QSignalSpy steps(&panel, &SegmentationPanel::segmentationChanged);
    run({ { Click, QPointF(50, 60) } });
    EXPECT_EQ(showMask.count(), 1);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.last().at(0).toString(), QStringLiteral("Point added"));
    EXPECT_EQ(panel.segmentation(), control->region());
    run({ { Click, QPointF(150, 60) }, { Click, QPointF(100, 160) } });
    EXPECT_EQ(showMask.count(), 1);
    EXPECT_EQ(panel.segmentation().polygons().first()->coordinateCount(), 3);

    SegmentationRegion standing;
    addStandingLasso(standing);
    const struct
    {
        int row;
        const char* text;
        int left;
    } cases[] = { { 0, "Lasso;;Commit", 1 }, { 1, "Polygon;;Remove", 1 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        control->setRegion(standing, row.row);
        panel.refresh();
        steps.clear();
        QTest::mouseClick(panel.removeButton(), Qt::LeftButton);
        ASSERT_EQ(steps.count(), 1);
        EXPECT_EQ(steps.last().at(0).toString(), QLatin1String(row.text));
        EXPECT_EQ(panel.segmentation().polygons().size(), row.left);
    }

    // Any choice in the chooser keeps what the lasso traced: the lasso goes,
    // as one step of its own, whether the traced polygon or the lasso itself
    // is chosen.
    const struct
    {
        int from, pick;
    } choices[] = { { 0, 1 }, { 1, 0 } };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.pick);
        control->setRegion(standing, choice.from);
        panel.refresh();
        steps.clear();
        QAction* picked = nullptr;
        for (QAction* action : panel.chooser()->picklist()->menu()->actions())
            if (action->property("index").toInt() == choice.pick && action->isCheckable())
                picked = action;
        ASSERT_NE(picked, nullptr);
        picked->trigger();
        ASSERT_EQ(steps.count(), 1);
        EXPECT_EQ(steps.last().at(0).toString(), QStringLiteral("Commit"));
        ASSERT_EQ(panel.segmentation().polygons().size(), 1);
        EXPECT_EQ(panel.segmentation().polygons().first()->type(), int(CoordinatePolygon::PolygonType));
        EXPECT_EQ(control->currentRow(), 0);
    }
}
