// The brush cursor's size, fill and centre mark.
#include "GraphicsBrushCursorItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The cursor drawn alone at the centre of a dark 80 x 80 picture.
QImage drawn(GraphicsBrushCursorItem& cursor)
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(QColor(40, 40, 40));
    QPainter painter(&image);
    painter.translate(40, 40);
    cursor.paint(&painter, nullptr, nullptr);
    return image;
}

} // namespace

TEST(GraphicsBrushCursorItem, ItsBoundsFollowDiameterAndFeathering)
{
    GraphicsBrushCursorItem cursor;
    EXPECT_TRUE(cursor.boundingRect().isEmpty());
    EXPECT_TRUE(cursor.flags() & QGraphicsItem::ItemIgnoresTransformations);
    // Nothing before a size.
    const QImage blank = drawn(cursor);
    EXPECT_EQ(blank.pixelColor(40, 40), QColor(40, 40, 40));
    cursor.setDiameter(40);
    EXPECT_EQ(cursor.boundingRect(), QRectF(-21, -21, 42, 42));
    cursor.setFeathering(50);
    EXPECT_EQ(cursor.boundingRect(), QRectF(-31, -31, 62, 62));
}

TEST(GraphicsBrushCursorItem, TheFillShowsTheFlowAndTheEraserHasOnlyTheBar)
{
    EXPECT_EQ(GraphicsBrushCursorItem::fillAlpha(100), 255);
    EXPECT_EQ(GraphicsBrushCursorItem::fillAlpha(10), 25);
    GraphicsBrushCursorItem cursor;
    cursor.setDiameter(40);
    cursor.setPressure(100);
    // Unfilled, the inside stays the background away from the centre mark.
    EXPECT_EQ(drawn(cursor).pixelColor(40 + 10, 40 + 10), QColor(40, 40, 40));
    cursor.setFilled(true);
    EXPECT_NE(drawn(cursor).pixelColor(40 + 10, 40 + 10), QColor(40, 40, 40));

    // The plus has a vertical bar; the minus has none.
    cursor.setFilled(false);
    const QImage plus = drawn(cursor);
    cursor.setEraser(true);
    const QImage minus = drawn(cursor);
    EXPECT_NE(plus.pixelColor(40, 37), QColor(40, 40, 40));
    EXPECT_EQ(minus.pixelColor(40, 36), QColor(40, 40, 40));
    EXPECT_NE(minus.pixelColor(38, 40), QColor(40, 40, 40));
}

TEST(GraphicsBrushCursorItem, ZoomingThePreviewKeepsItsDrawnSize)
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* image = new QGraphicsRectItem(0, 0, 400, 300);
    scene.addItem(image);
    auto* cursor = new GraphicsBrushCursorItem(image);
    cursor->setDiameter(40);
    cursor->setPos(200, 150);
    image->setScale(3);
    const QRectF device = cursor->deviceTransform(QTransform()).mapRect(cursor->boundingRect());
    EXPECT_DOUBLE_EQ(device.width(), 42);
}
