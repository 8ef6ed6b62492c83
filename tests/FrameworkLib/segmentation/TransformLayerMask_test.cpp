// The mask of the edit's current layer follows a change of the picture's
// frame; other layers, and a layer without a mask, stay as they were.
#include "TransformLayerMask.h"

#include "BrushStroke.h"
#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "StrokeList.h"

#include <QTransform>

#include <gtest/gtest.h>

namespace {

StrokeList maskFrom(const QPointF& start)
{
    BrushStroke stroke { QPolygonF(QVector<QPointF> { start, start + QPointF(0.1, 0.0) }) };
    stroke.setWidth(0.1);
    StrokeList list(false);
    list.addStroke(stroke);
    return list;
}

QPointF firstPoint(const MediaParams& edit, int layer)
{
    const StrokeList list = StrokeList::fromVariant(edit.layer(layer).values.value(EditKey::BrushStrokes));
    return list.isEmpty() ? QPointF(-9, -9) : static_cast<const BrushStroke*>(list.strokes().first())->points().first();
}

} // namespace

TEST(TransformLayerMask, MovesOnlyTheCurrentLayersMask)
{
    // Layer 0 has no mask of its own; layers 1 and 2 start at (0.2, 0.2).
    MediaParams edit;
    edit.appendLayer();
    edit.appendLayer();
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(maskFrom(QPointF(0.2, 0.2))));
    edit.setValue(2, EditKey::BrushStrokes, QVariant::fromValue(maskFrom(QPointF(0.2, 0.2))));
    const QTransform shift = QTransform::fromTranslate(0.3, -0.1);
    const struct
    {
        int current;
        QPointF layer1;
        QPointF layer2;
    } cases[] = {
        { 0, QPointF(0.2, 0.2), QPointF(0.2, 0.2) },
        { 1, QPointF(0.5, 0.1), QPointF(0.2, 0.2) },
        { 2, QPointF(0.2, 0.2), QPointF(0.5, 0.1) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.current);
        edit.setCurrentLayer(row.current);
        const MediaParams moved = TransformLayerMask(edit, shift, QTransform(), 2.0, 1.0);
        EXPECT_FALSE(moved.layer(0).values.contains(EditKey::BrushStrokes));
        EXPECT_NEAR(firstPoint(moved, 1).x(), row.layer1.x(), 1e-9);
        EXPECT_NEAR(firstPoint(moved, 1).y(), row.layer1.y(), 1e-9);
        EXPECT_NEAR(firstPoint(moved, 2).x(), row.layer2.x(), 1e-9);
        EXPECT_NEAR(firstPoint(moved, 2).y(), row.layer2.y(), 1e-9);
        EXPECT_EQ(moved.currentLayerIndex(), row.current);
    }
    // The edit handed in is left alone.
    EXPECT_NEAR(firstPoint(edit, 2).x(), 0.2, 1e-9);
}
