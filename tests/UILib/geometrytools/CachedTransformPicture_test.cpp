/*
 * Runs forOverlay over a table of scales and overlay bounds, then samples the returned pictures:
 * red inside the expected area, fully transparent outside it.
 */
#include "CachedTransformPicture.h"

#include <gtest/gtest.h>

// The cached picture shown at once: only up to 1:1, and where the image
// reaches past the overlay, only its visible part, at the image's size.
TEST(CachedTransformPicture, IsShownUpToOneToOneAndOnlyWhereTheImageIsSeen)
{
    // Twice the image rectangle's 200 x 150 each way, so the result's size tells the two outcomes
    // apart: 400 x 300 uncut, 200 x 150 when cut to the bounds.
    QImage cached(QSize(400, 300), QImage::Format_ARGB32);
    cached.fill(Qt::red);
    const QRectF image(0, 0, 200, 150);
    const struct
    {
        const char* name;
        double scale;
        QRectF bounds;
        bool shown;
        QSize size;
        QRect seen; // in the result; the rest is transparent
    } cases[] = {
        { "zoomed past 1:1", 1.5, QRectF(-10, -10, 300, 300), false, {}, {} },
        { "inside the bounds", 1.0, QRectF(-10, -10, 300, 300), true, QSize(400, 300), QRect(0, 0, 400, 300) },
        { "zoomed out", 0.25, QRectF(0, 0, 200, 150), true, QSize(400, 300), QRect(0, 0, 400, 300) },
        { "wider than the bounds", 1.0, QRectF(50, -10, 100, 300), true, QSize(200, 150), QRect(50, 0, 100, 150) },
        { "taller than the bounds", 0.5, QRectF(-10, 0, 300, 100), true, QSize(200, 150), QRect(0, 0, 200, 100) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shown = CachedTransformPicture::forOverlay(cached, c.scale, image, c.bounds);
        ASSERT_EQ(!shown.isNull(), c.shown);
        // A null image's size is 0 x 0 but the table's empty QSize is -1 x -1, so the size check
        // below would fail.
        if (!c.shown)
            continue;
        ASSERT_EQ(shown.size(), c.size);
        for (int y = 1; y < shown.height(); y += 9)
            for (int x = 1; x < shown.width(); x += 9) {
                // Pixels within one of the edge go unchecked, as blending may leave them partly
                // transparent.
                const QRect inner = c.seen.adjusted(1, 1, -1, -1);
                const QRect outer = c.seen.adjusted(-1, -1, 1, 1);
                if (inner.contains(x, y)) {
                    ASSERT_EQ(shown.pixelColor(x, y), QColor(Qt::red)) << x << " " << y;
                } else if (!outer.contains(x, y)) {
                    ASSERT_EQ(shown.pixelColor(x, y).alpha(), 0) << x << " " << y;
                }
            }
    }
    // Scale and bounds would allow showing here; only the null picture prevents it.
    EXPECT_TRUE(CachedTransformPicture::forOverlay(QImage(), 1.0, image, image).isNull());
}
