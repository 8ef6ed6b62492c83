#include "PlanarRegion.h"
#include "SpotFixInfoList.h"
#include "StrokeList.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Brush strokes and spot fixes travel in QVariants under their own names.
TEST(EditMetaTypes, NamedOnFirstUseAndEmptyOnFailedCasts)
{
    StrokeList strokes(true);
    strokes.addStroke(PlanarRegion());
    const QVariant held = QVariant::fromValue(strokes);
    EXPECT_EQ(QMetaType::type("StrokeList"), qMetaTypeId<StrokeList>());
    EXPECT_EQ(qvariant_cast<StrokeList>(held), strokes);

    const QVariant spots = QVariant::fromValue(SpotFixInfoList());
    EXPECT_EQ(QMetaType::type("SpotFixInfoList"), qMetaTypeId<SpotFixInfoList>());
    EXPECT_TRUE(qvariant_cast<SpotFixInfoList>(spots).isEmpty());

    // A value of another type that cannot be converted gives an empty list.
    EXPECT_TRUE(qvariant_cast<StrokeList>(QVariant(5)).isEmpty());
    EXPECT_TRUE(qvariant_cast<SpotFixInfoList>(QVariant(QStringLiteral("text"))).isEmpty());
}

}  // namespace
