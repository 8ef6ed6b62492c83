// The pixmaps all thumbnail frames share, and every image the panels and
// widgets of this part name.
#include "ThumbnailControlFrame.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>

namespace {

TEST(ThumbnailControlFrame, LoadsOnceAndComposesOpaqueDogEarsOnEachBackground)
{
    ThumbnailControlFrame first;
    const QPixmap* rotate = ThumbnailControlFrame::pixmap(1);
    ASSERT_NE(rotate, nullptr);
    const qint64 key = rotate->cacheKey();
    ThumbnailControlFrame second;
    ThumbnailControlFrame::loadPixmaps();
    EXPECT_EQ(ThumbnailControlFrame::pixmap(1)->cacheKey(), key);
    for (int entry = 1; entry <= 36; ++entry)
        ASSERT_FALSE(ThumbnailControlFrame::pixmap(entry)->isNull()) << entry;
    EXPECT_EQ(ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::FlipVertical, true, true, true),
              ThumbnailControlFrame::pixmap(32));
    EXPECT_EQ(ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::RotateLeft, false, false, false)->size(),
              QSize(20, 20));
    EXPECT_EQ(ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::RotateRight, false, false, true)->size(),
              QSize(12, 12));

    // Where the folded corner is clear, the background shows exactly; no
    // pixel is transparent.
    const char* const backgrounds[3] = { "#1d1d1d", "#777777", "#d8d8d8" };
    for (int i = 0; i < 3; ++i) {
        const QImage dogEar = ThumbnailControlFrame::pixmap(34 + i)->toImage();
        EXPECT_EQ(dogEar.size(), QSize(12, 12));
        EXPECT_EQ(dogEar.pixelColor(0, 11), QColor(backgrounds[i])) << i;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(dogEar.pixelColor(x, y).alpha(), 255) << i << " " << x << "," << y;
    }
    second.setSelected(true);
    EXPECT_EQ(second.virtualCopyPixmap(), ThumbnailControlFrame::pixmap(35));
    second.setCurrent(true);
    EXPECT_EQ(second.virtualCopyPixmap(), ThumbnailControlFrame::pixmap(36));
}

TEST(Resources, EveryImageThePanelsNameShipsWithItsDoubleTwin)
{
    const char* const names[] = {
        "toggle-on", "toggle-off", "FilterReset_Active", "FilterReset_Normal", "FilterReset_Disabled",
        "eyedropper-white-normal", "manage_preset", "manage_preset_active", "manage_preset_disabled", "help-normal",
        "help-active", "clear", "vignette-center", "vignette-hover", "vignette-disabled", "vignette-reset",
        "vignette-placement", "quadHandle", "arrow_head_16_cursor", "pan_16_cursor", "modified", "dog_ear",
    };
    for (const char* name : names)
        for (const char* twin : { "", "@2x" })
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/%1%2.png").arg(QLatin1String(name), QLatin1String(twin))))
                << name << twin;
    for (const char* arrow : { "L-Arrow-Side-Passive", "L-Arrow-Side-Disabled", "L-Arrow-Side-Hover",
                               "R-Arrow-Side-Passive", "R-Arrow-Side-Disabled", "R-Arrow-Side-Hover" })
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/%1.png").arg(QLatin1String(arrow)))) << arrow;
}

} // namespace
