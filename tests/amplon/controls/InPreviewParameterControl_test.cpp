#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QPainter>

#include "InPreviewParameterControl.h"

using namespace amplon;

namespace {

// The least control over the preview: one key, a 10 x 10 square.
class SquareControl : public InPreviewParameterControl
{
public:
    QVector<int> GetParameterKeys() const override { return {7}; }
    void SetValueWithKey(int, QVariant) override {}
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) override
    {
        painter->fillRect(boundingRect(), Qt::red);
    }
};

} // namespace

// A control over the preview is a parameter control and, through a Qt
// cast, the graphics item a scene takes; it starts without a parent item.
TEST(InPreviewParameterControl, IsAParameterControlAndASceneItem)
{
    SquareControl control;
    EXPECT_TRUE(control.inherits("amplon::InPreviewParameterControl"));
    EXPECT_TRUE(control.inherits("amplon::ParameterControl"));
    QObject* asObject = &control;
    EXPECT_EQ(qobject_cast<InPreviewParameterControl*>(asObject), &control);
    auto* item = static_cast<QGraphicsItem*>(asObject->qt_metacast("org.qt-project.Qt.QGraphicsItem"));
    ASSERT_EQ(item, static_cast<QGraphicsItem*>(&control));
    EXPECT_EQ(item->parentItem(), nullptr);
    QGraphicsScene scene;
    scene.addItem(item);
    EXPECT_EQ(scene.items().size(), 1);
    scene.removeItem(item);
}
