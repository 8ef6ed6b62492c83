// The coordinate base of the in-preview controls in the preview's scene
// (MainScene) and in a plain scene: where it lies, what the image is
// in its coordinates, the point-to-segment test and the diagnostic frame.
#include "CoordinatePreviewControl.h"

#include "MainScene.h"
#include "UiGrab.h"

#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class Probe : public CoordinatePreviewControl
{
public:
    void SetValueWithKey(int, QVariant) override {}
};

} // namespace

TEST(CoordinatePreviewControl, CoversTheWholePreviewSceneFromTheImagesCorner)
{
    MainScene scene{QStringLiteral("coordinate-probe")};
    scene.setSceneRect(40, 30, 800, 600);
    // The displayed image: 1200 x 800 scaled by a half, its corner at (100, 50).
    auto* image = new QGraphicsRectItem(0, 0, 1200, 800);
    image->setPen(Qt::NoPen);
    image->setScale(0.5);
    image->setPos(100, 50);
    scene.addItem(image);
    auto* probe = new Probe;
    probe->setParentItem(image);

    EXPECT_TRUE(probe->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_TRUE(probe->GetParameterKeys().isEmpty());
    EXPECT_EQ(probe->sceneOriginOffset(), QPointF(-100, -50));
    EXPECT_EQ(probe->imageRect(), QRectF(0, 0, 600, 400));
    // The scene rectangle's own corner plays no part.
    EXPECT_EQ(probe->boundingRect(), QRectF(-100, -50, 800, 600));
    // As a view draws it, unscaled: its rectangle starts at the scene's corner.
    EXPECT_EQ(probe->deviceTransform(QTransform()).map(probe->boundingRect().topLeft()), QPointF(0, 0));

    // In a plain scene it is a small box; without a parent item the image is
    // empty and the scene's origin its own.
    QGraphicsScene plain;
    auto* loose = new Probe;
    plain.addItem(loose);
    EXPECT_EQ(loose->boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(loose->sceneOriginOffset(), QPointF(0, 0));
    EXPECT_EQ(loose->imageRect(), QRectF(0, 0, 0, 0));
    Probe unplaced;
    EXPECT_EQ(unplaced.boundingRect(), QRectF(0, 0, 10, 10));
    auto* orphan = new Probe;
    scene.addItem(orphan);
    EXPECT_EQ(orphan->boundingRect(), QRectF(0, 0, 800, 600));
}

TEST(CoordinatePreviewControl, DistanceToSegmentTellsWhetherTheFootLiesOnIt)
{
    Probe probe;
    struct Case
    {
        QLineF segment;
        QPointF point;
        bool within;
        double distance;
        QPointF foot;
    } const cases[] = {
        {QLineF(0, 0, 10, 0), QPointF(5, 0), true, 0, QPointF(5, 0)},
        {QLineF(0, 0, 0, 10), QPointF(0, 4), true, 0, QPointF(0, 4)},
        {QLineF(0, 0, 10, 0), QPointF(4, 3), true, 3, QPointF(4, 0)},
        {QLineF(0, 0, 10, 0), QPointF(4, -3), true, 3, QPointF(4, 0)},
        {QLineF(0, 0, 10, 10), QPointF(0, 10), true, std::sqrt(50.0), QPointF(5, 5)},
        {QLineF(0, 0, 10, 0), QPointF(14, 3), false, 3, QPointF(14, 0)},
        {QLineF(0, 0, 10, 0), QPointF(-2, 0), false, 0, QPointF(-2, 0)},
        {QLineF(0, 0, 10, 10), QPointF(20, 0), true, std::sqrt(200.0), QPointF(10, 10)},
        {QLineF(0, 0, 10, 10), QPointF(30, 0), false, std::sqrt(450.0), QPointF(15, 15)},
    };
    for (const Case& c : cases) {
        double distance = -1;
        QPointF foot(-99, -99);
        EXPECT_EQ(probe.distanceToSegment(c.segment, c.point, distance, foot), c.within) << c.point.x();
        EXPECT_NEAR(distance, c.distance, 1e-9) << c.point.x();
        EXPECT_NEAR(foot.x(), c.foot.x(), 1e-9);
        EXPECT_NEAR(foot.y(), c.foot.y(), 1e-9);
    }
    // A segment of no length: false, and the caller's foot stays.
    double distance = -1;
    QPointF foot(3, 4);
    EXPECT_FALSE(probe.distanceToSegment(QLineF(2, 2, 2, 2), QPointF(0, 0), distance, foot));
    EXPECT_EQ(foot, QPointF(3, 4));
    EXPECT_DOUBLE_EQ(distance, 5);
}

TEST(CoordinatePreviewControl, TheDiagnosticFrameShowsWhereTheImageIs)
{
    MainScene scene{QStringLiteral("coordinate-frame")};
    scene.setSceneRect(0, 0, 200, 150);
    auto* image = new QGraphicsRectItem(0, 0, 100, 80);
    image->setPen(Qt::NoPen);
    image->setPos(50, 30);
    scene.addItem(image);
    auto* probe = new Probe;
    probe->setParentItem(image);

    const auto render = [&] {
        QImage out(200, 150, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        scene.render(&painter, QRectF(0, 0, 200, 150), QRectF(0, 0, 200, 150));
        return out;
    };
    // Off, it draws nothing at all.
    const QImage off = render();
    probe->QGraphicsItem::setVisible(false);
    const QImage without = render();
    probe->QGraphicsItem::setVisible(true);
    EXPECT_EQ(off, without);

    probe->setShowCoordinateFrame(true);
    const QImage on = render();
    on.save(UiGrab::keptPath(QStringLiteral("geometry-coordinate-frame")));
    // The image centre's cross (cyan on yellow), a corner's circle, the
    // frame of the whole scene; elsewhere nothing.
    const QColor centre = on.pixelColor(100, 70);
    EXPECT_GT(centre.green(), 200);
    EXPECT_GT(centre.blue(), 150);
    EXPECT_NE(on.pixel(50 + 7, 30), off.pixel(50 + 7, 30));
    EXPECT_NE(on.pixel(0, 75), off.pixel(0, 75));
    EXPECT_EQ(on.pixel(20, 120), off.pixel(20, 120));
}
