// The selection's Alt wheel on a real X server of the test's own (Xvfb): the
// X server's own wheel buttons, turned with Alt held (xdotool), reach the
// preview as Qt's X11 support delivers them (sideways), and size the
// freehand brush over a polygon. A process of its own: the display is
// chosen before the application starts.
#include "BrushTestPreview.h"
#include "BrushTestView.h"
#include "CoordinatePolygon.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "MainScene.h"
#include "PolygonPreviewControl.h"
#include "SegmentationRegion.h"
#include "SimpleMediaItemsModel.h"
#include "StrokeList.h"
#include "XvfbPeerDrag.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>

namespace {

XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("LV_SELECTION_WHEEL_PEER", [] { std::_Exit(0); }, {{800, 600}});
    return shown;
}

[[maybe_unused]] const bool started = (display(), true);

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// What the view was given by the X server, for the record.
struct WheelLog : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            turns << wheel->angleDelta();
            altHeld << bool(wheel->modifiers() & Qt::AltModifier);
        }
        return false;
    }
    QList<QPoint> turns;
    QList<bool> altHeld;
};

} // namespace

TEST(SelectionWheelOnXvfb, TheWheelTurnedWithAltSizesTheFreehandBrushOverAPolygon)
{
    if (!display().running()) {
        if (XvfbServer::required())
            FAIL() << "Xvfb could not be started";
        GTEST_SKIP() << "Xvfb is not available";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    registerEditParameters();
    StrokeList::registerMetaType();
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
    item->setMasterId(item->id());
    MediaParams edit;
    edit.appendLayer();
    edit.setCurrentLayer(1);
    item->setParams(edit);
    BrushTestPreview preview(item, QStringLiteral("selection-wheel"));
    preview.image->setBrush(QColor(90, 110, 130));
    auto* control = new InPreviewBrushControl(&preview.model, nullptr, nullptr);
    control->setParentItem(preview.image);
    control->QGraphicsItem::setVisible(true);
    QGraphicsView view;
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setScene(&preview.scene);
    view.move(100, 100);
    setUpBrushTestView(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    control->setPanelActive(true);
    control->selectionSubPanelAction()->trigger();
    // A closed triangle, its last point current.
    PolygonPreviewControl* polygons = control->polygonControl();
    SegmentationRegion region;
    CoordinatePolygon* triangle = region.addPolygon(CoordinatePolygon::PolygonType);
    for (const QPointF& p : { QPointF(-0.5, -0.5), QPointF(0.5, -0.5), QPointF(0.0, 0.5) })
        triangle->appendCoordinate(CoordinateData(p, 1.0, false));
    triangle->setPolygonComplete(true);
    polygons->setRegion(region, 0);
    ASSERT_EQ(polygons->region().polygons().size(), 1);
    const SegmentationRegion drawn = polygons->region();
    WheelLog log;
    view.viewport()->installEventFilter(&log);

    // The real pointer over the image, inside the polygon.
    const QPoint over = view.viewport()->mapToGlobal(view.mapFromScene(QPointF(200, 130)));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()) }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->isPreviewHovered(); }, 3000));
    ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), QStringLiteral("alt") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return polygons->isFreehandMode(); }, 3000));
    EXPECT_DOUBLE_EQ(polygons->freehandBrushWidth(), 1.0);
    // Two notches up, one down: three lines a notch, a hundredth a line.
    for (const char* button : { "4", "4", "5" })
        ASSERT_TRUE(xdotool({ QStringLiteral("click"), QLatin1String(button) }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.turns.size() == 3; }, 3000));
    EXPECT_NEAR(polygons->freehandBrushWidth(), 1.03, 1e-9);
    ASSERT_TRUE(xdotool({ QStringLiteral("keyup"), QStringLiteral("alt") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !polygons->isFreehandMode(); }, 3000));
    // As X11 sends them: sideways, with Alt.
    ASSERT_EQ(log.turns.size(), 3);
    EXPECT_EQ(log.turns.at(0), QPoint(120, 0));
    EXPECT_EQ(log.turns.at(2), QPoint(-120, 0));
    EXPECT_EQ(log.altHeld, (QList<bool>{ true, true, true }));
    // Only the brush changed.
    EXPECT_TRUE(polygons->region() == drawn);
    control->setPanelActive(false);
    delete control;
}
