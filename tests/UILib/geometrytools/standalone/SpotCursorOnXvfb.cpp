// The spot brush's visibility from the real pointer on a real X server of
// the test's own (Xvfb): the pointer warped over the preview or away from
// it decides whether the brush cursor shows when the tool asks, and the X
// server's own enter and leave events show and hide the outlines. A process
// of its own: the display is chosen before the application starts.
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "SceneViewInput.h"
#include "SimpleMediaItemsModel.h"
#include "SpotFixControl.h"
#include "SpotPinManager.h"
#include "XvfbPeerDrag.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <cstdlib>

namespace {

// The display is chosen while the program's statics are made, before the
// test environment makes the application on it. No other program takes part.
XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("LV_SPOT_CURSOR_PEER", [] { std::_Exit(0); }, {{1024, 768}});
    return shown;
}

[[maybe_unused]] const bool started = (display(), true);

} // namespace

TEST(SpotCursorOnXvfb, TheBrushAndOutlinesFollowTheRealPointer)
{
    ASSERT_TRUE(display().server);
    LV_REQUIRE_XVFB(*display().server);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    registerEditParameters();
    SimpleMediaItemsModel model;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
    item->setFilled(true);
    model.appendMediaItem(item);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    SpotFixControl control(&model);
    MainScene scene(QStringLiteral("spot-xvfb"));
    QGraphicsView view;
    scene.addItem(&control);
    control.setImageRect(QRectF(40, 30, 320, 240));
    QCursor::setPos(900, 700);
    view.move(0, 0);
    showScene(view, scene, QSize(400, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SpotPinManager* pins = control.pinManager();

    const struct
    {
        QPoint global;
        bool inside;
    } cases[] = {{view.viewport()->mapToGlobal(QPoint(200, 150)), true},
                 {QPoint(900, 700), false},
                 {view.viewport()->mapToGlobal(QPoint(10, 10)), true}};
    for (const auto& c : cases) {
        QCursor::setPos(c.global);
        // The server's enter or leave reaches the view.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pins->autoShow() == c.inside; }, 5000)) << c.inside;
        ASSERT_EQ(QCursor::pos(), c.global);
        control.updateCursorVisibility();
        EXPECT_EQ(control.isBrushCursorShown(), c.inside) << c.inside;
    }
    // Opened again with the pointer over the preview: the brush is there at once.
    control.QGraphicsItem::setVisible(false);
    control.QGraphicsItem::setVisible(true);
    EXPECT_TRUE(control.isBrushCursorShown());
    scene.removeItem(&control);
}
