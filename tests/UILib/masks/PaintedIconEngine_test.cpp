// What an icon painted on demand paints again and what it keeps.
#include "PaintedIconEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(PaintedIconEngineTest, KeepsRecentSizesAndLetsOldOnesGo)
{
    // Each call of the painter leaves its side here, so an empty list means the picture came from
    // the kept ones.
    QList<int> paintedSides;
    PaintedIconEngine engine(
        [&](int side, QIcon::Mode, QIcon::State) {
            paintedSides.append(side);
            QPixmap picture(side, side);
            picture.fill(Qt::red);
            return picture;
        },
        { QSize(16, 16) });
    EXPECT_EQ(engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).size(), QSize(16, 16));
    engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(paintedSides, QList<int>({ 16 }));
    // A window zoomed through many sizes.
    for (int side = 17; side < 117; ++side)
        engine.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
    paintedSides.clear();
    // The size painted last is still kept.
    engine.pixmap(QSize(116, 116), QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(paintedSides.isEmpty());
    // A hundred newer sizes, 17 to 116, have pushed 16 out, so it is painted once more.
    engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(paintedSides, QList<int>({ 16 }));
}

}  // namespace
