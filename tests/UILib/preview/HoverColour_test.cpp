/*
 * Checks the colour read under the pointer, from the sampler's arithmetic on a small patch up to
 * the widget that feeds it. The patch comes with its own origin in view pixels, here (-2, -2), so
 * view pixel (0, 0) is patch pixel (2, 2). The widget gathers hover moves and samples later from
 * the event loop, and its sample size, 0 for one pixel or 1 for the weighted 5 x 5, is kept in the
 * shared settings between widgets.
 */
#include "HoverColourSampler.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"

#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(HoverColourSampler, OnePixelTakesTheTruncatedPosition)
{
    QImage patch(5, 5, QImage::Format_ARGB32);
    patch.fill(qRgb(0, 0, 0));
    patch.setPixel(2, 2, qRgb(10, 20, 30));  // view pixel (0, 0)
    QRgb colour = 0;
    // Rounding (0.4, 0.7) would give view pixel (0, 1), which is black in the patch; only
    // truncation reaches the coloured one.
    ASSERT_TRUE(HoverColourSampler::sample(patch, QPoint(-2, -2), QSize(100, 100), QPointF(0.4, 0.7), 0, colour));
    EXPECT_EQ(colour, qRgb(10, 20, 30));
}

// At (0, 0) only the nine positions with dx, dy >= 0 lie in the view:
// weights 41 + 26 + 7 + 26 + 16 + 4 + 7 + 4 + 1 = 132.
TEST(HoverColourSampler, TheCornerWeighsOnlyThePositionsInsideTheView)
{
    QImage patch(5, 5, QImage::Format_ARGB32);
    patch.fill(qRgb(255, 0, 0));
    QRgb colour = 0;
    // An even red stays 255 only if the sum is divided by the weights actually used, 132. Dividing
    // by 273, the total of the full kernel, would darken it to about 123.
    ASSERT_TRUE(HoverColourSampler::sample(patch, QPoint(-2, -2), QSize(100, 100), QPointF(0, 0), 1, colour));
    EXPECT_EQ(colour, qRgb(255, 0, 0));
    patch.fill(qRgb(0, 0, 0));
    patch.setPixel(2, 2, qRgb(255, 0, 0));
    ASSERT_TRUE(HoverColourSampler::sample(patch, QPoint(-2, -2), QSize(100, 100), QPointF(0, 0), 1, colour));
    EXPECT_EQ(qRed(colour), 79);  // 255 x 41 / 132 = 79.2
    // Sizes 0 and 1 are the only ones known, so 2 is refused by returning false.
    EXPECT_FALSE(HoverColourSampler::sample(patch, QPoint(-2, -2), QSize(100, 100), QPointF(0, 0), 2, colour));
}

// Moves come faster than frames: one neighbourhood render per turn.
TEST(MainWidgetHover, ManyMovesInOneTurnSampleOnce)
{
    RecordingRequestServer server;
    MainWidget widget(nullptr, &server);
    widget.resize(400, 300);
    widget.show();
    QCoreApplication::processEvents();
    MainScene* scene = widget.mainView()->scene();
    // The rectangle covers all the hovered positions, so the result does not depend on which of
    // the ten moves is sampled.
    scene->addRect(QRectF(0, 0, 400, 300), Qt::NoPen, QBrush(QColor(255, 0, 0)));
    QSignalSpy hovered(&widget, &MainWidget::colorHovered);
    for (int i = 0; i < 10; ++i)
        widget.onHoverMoved(QPointF(50 + i, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.hoverSamplesTaken(), 1);
    ASSERT_EQ(hovered.count(), 1);
    // Opaque red as 0xAARRGGBB; the type name is printed because the signal's argument has to
    // convert to an unsigned number.
    EXPECT_EQ(hovered.first().first().toUInt(), 0xffff0000u) << hovered.first().first().typeName();
}

TEST(MainWidgetHover, TheSampleSizeComesBackFromTheSettingsWithItsAction)
{
    RecordingRequestServer server;
    // Returns an empty text when nothing is checked, so a group without a checked action fails the
    // comparison.
    auto checkedText = [](const MainWidget& widget) {
        for (QAction* action : widget.sampleSizeActionGroup()->actions())
            if (action->isChecked())
                return action->text();
        return QString();
    };
    // The widget reads the size while it is being built, so the value is stored first.
    SharedSettings().setValue(QStringLiteral("MainWidget/sampleSize"), 1);
    {
        MainWidget widget(nullptr, &server);
        EXPECT_EQ(checkedText(widget), QStringLiteral("5x5 Weighted Average"));
        // Triggering the action also stores the size, which is how the next widget comes to start
        // with Single Pixel.
        widget.sampleSizeActionGroup()->actions().first()->trigger();
        EXPECT_EQ(widget.sampleSize(), 0);
    }
    MainWidget again(nullptr, &server);
    EXPECT_EQ(checkedText(again), QStringLiteral("Single Pixel"));
    // A stored value out of range is the default.
    SharedSettings().setValue(QStringLiteral("MainWidget/sampleSize"), 9);
    MainWidget defaulted(nullptr, &server);
    EXPECT_EQ(defaulted.sampleSize(), 1);
}

}  // namespace
