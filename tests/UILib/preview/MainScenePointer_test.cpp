#include "MainGraphicsView.h"
#include "PreviewFixture.h"
#include "SharedSettings.h"

#include <QSignalSpy>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

namespace {

class MainScenePointer : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        SharedSettings().remove(MainGraphicsView::reverseSteppingKey());
        graphicsView = std::make_unique<MainGraphicsView>(false);
        graphicsView->setScene(scene.get());
        graphicsView->resize(1000, 800);
        graphicsView->show();
        show(4000, 3000);
    }
    void TearDown() override { graphicsView.reset(); }

    // A real wheel event on the viewport at (500, 400).
    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool inverted = false)
    {
        const QPointF at(500, 400);
        QWheelEvent event(at, graphicsView->viewport()->mapToGlobal(at.toPoint()), QPoint(), angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(graphicsView->viewport(), &event);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MainGraphicsView> graphicsView;
};

TEST_F(MainScenePointer, AWheelNotchZoomsByOnePercentPerTenUnits)
{
    QSignalSpy zoom(scene.get(), &MainScene::zoomAtRequested);
    wheel(QPoint(0, 120));
    wheel(QPoint(0, -120));
    ASSERT_EQ(zoom.count(), 2);
    EXPECT_NEAR(zoom[0][1].toDouble(), 1.1268, 1e-4);  // 1.01^12
    EXPECT_NEAR(zoom[1][1].toDouble(), 0.8864, 1e-4);  // 0.99^12
    EXPECT_EQ(zoom[0][0].toPointF(), QPointF(500, 400));
    // Below five units nothing starts.
    wheel(QPoint(0, 4));
    EXPECT_EQ(zoom.count(), 2);
}

// Shift: a mouse notch (a multiple of 40) steps delta x 3 lines / 18 = 20; a
// trackpad delta steps delta / 3; 15 or more moves to another image.
TEST_F(MainScenePointer, ShiftWheelStepsThroughImagesByTheThresholds)
{
    ASSERT_EQ(QApplication::wheelScrollLines(), 3);
    QSignalSpy previous(scene.get(), &MainScene::prevRequested);
    QSignalSpy next(scene.get(), &MainScene::nextRequested);
    wheel(QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(previous.count(), 1);
    for (int i = 0; i < 5; ++i)
        wheel(QPoint(0, 2), Qt::ShiftModifier);  // 2 / 3 = 0, forever
    EXPECT_EQ(previous.count() + next.count(), 1);
    wheel(QPoint(0, 45), Qt::ShiftModifier);  // 15 at once
    EXPECT_EQ(previous.count(), 2);
    // Shift+wheel arriving on the horizontal axis counts the same.
    wheel(QPoint(-120, 0), Qt::ShiftModifier);
    EXPECT_EQ(next.count(), 1);
}

TEST_F(MainScenePointer, InvertedOrReversedSteppingGoesTheOtherWay)
{
    QSignalSpy previous(scene.get(), &MainScene::prevRequested);
    QSignalSpy next(scene.get(), &MainScene::nextRequested);
    wheel(QPoint(0, 120), Qt::ShiftModifier, true);
    EXPECT_EQ(next.count(), 1);
    SharedSettings().setValue(MainGraphicsView::reverseSteppingKey(), true);
    wheel(QPoint(0, 120), Qt::ShiftModifier, false);
    EXPECT_EQ(next.count(), 2);
    EXPECT_EQ(previous.count(), 0);
    SharedSettings().remove(MainGraphicsView::reverseSteppingKey());
}

// A fitted view: a click asks for one-to-one with the clicked point kept
// under the pointer; a scale below one-to-one outside fit asks for fit.
TEST_F(MainScenePointer, AClickTogglesBetweenFitAndOneToOneAtThePointer)
{
    QSignalSpy oneToOne(scene.get(), &MainScene::zoomOneToOneRequested);
    QSignalSpy fit(scene.get(), &MainScene::zoomFitRequested);
    const QPoint at(300, 200);
    const QPointF imagePoint = item()->mapFromScene(QPointF(at));
    QTest::mouseClick(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(oneToOne.wait(2000));
    EXPECT_EQ(fit.count(), 0);
    scene->setZoom(oneToOne.first().first().toPointF(), scene->oneToOne());
    // At most two image pixels of drift from the bound at the image's corner region.
    EXPECT_NEAR(item()->mapFromScene(QPointF(at)).x(), imagePoint.x(), 2.0);
    EXPECT_NEAR(item()->mapFromScene(QPointF(at)).y(), imagePoint.y(), 2.0);

    scene->setZoom(QPointF(100, 100), 0.1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    QTest::mouseClick(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    EXPECT_TRUE(fit.wait(2000));
}

TEST_F(MainScenePointer, AMovedPressIsNotAClick)
{
    QSignalSpy oneToOne(scene.get(), &MainScene::zoomOneToOneRequested);
    QTest::mousePress(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(graphicsView->viewport(), QPoint(300 + QApplication::startDragDistance(), 200));
    QTest::mouseRelease(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(300 + QApplication::startDragDistance(), 200));
    EXPECT_FALSE(oneToOne.wait(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
}

}  // namespace
