/*
 * Checks two static MediaCache functions on hand-built input, so no cache object is made.
 * markFromThumbnail works on the QVariant it is handed, which holds either a single image or a
 * layer render, and the tests read the striped pixels back out of it. setValidityFromReadResult
 * writes the outcome of a failed read into a media item as a validity number.
 */
#include "MediaCacheFixture.h"

#include "ReadImageResult.h"
#include "RenderAllLayersResult.h"

#include <QImage>

namespace {

TEST(MediaCacheMarking, ThumbnailMadeImagesGetStripes)
{
    for (const int height : {20, 19}) {
        QImage image(8, height, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.setText("fromThumbnailData", "true");
        QVariant result(image);
        MediaCache::markFromThumbnail(result);
        const QImage marked = result.value<QImage>();
        for (int y = 0; y < height; ++y) {
            QRgb expected = QColor(Qt::gray).rgb();
            // At height 20, rows 0, 4, 8, 12 and 16 must be black and rows 1, 5, 9, 13 and 17
            // white; at height 19 every row must stay grey, although the image carries the same
            // text.
            if (height == 20 && y % 4 == 0 && y <= 16)
                expected = qRgb(0, 0, 0);
            else if (height == 20 && y % 4 == 1 && y <= 17)
                expected = qRgb(255, 255, 255);
            EXPECT_EQ(marked.pixel(3, y), expected) << height << " row " << y;
        }
    }
}

// A layer render's thumbnail-made images are striped in a copy; the job's
// own result keeps its images.
TEST(MediaCacheMarking, TheLayerImagesOfALayerRenderGetStripes)
{
    auto layers = std::make_shared<RenderAllLayersResult>(true, 1.0);
    for (const bool fromThumbnail : {true, false}) {
        QImage image(8, 20, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.setText("fromThumbnailData", fromThumbnail ? "true" : "false");
        layers->layerImages().append(image);
        layers->maskImages().append(QImage());
    }
    QVariant result = QVariant::fromValue(layers);
    MediaCache::markFromThumbnail(result);
    const RenderAllLayersResultPtr marked = result.value<RenderAllLayersResultPtr>();
    ASSERT_TRUE(marked);
    // The variant shares ownership of the result with layers, so painting in place would stripe
    // the caller's images too; a different pointer shows a new result was made.
    ASSERT_NE(marked, layers);
    ASSERT_EQ(marked->layerImages().size(), 2);
    for (const int row : {0, 4, 8, 12, 16})
        EXPECT_EQ(marked->layerImages().at(0).pixel(3, row), qRgb(0, 0, 0)) << row;
    EXPECT_EQ(marked->layerImages().at(1).pixel(3, 0), QColor(Qt::gray).rgb());
    EXPECT_EQ(layers->layerImages().at(0).pixel(3, 0), QColor(Qt::gray).rgb());
}

TEST(MediaCacheMarking, ReadFailuresBecomeValidities)
{
    struct Case {
        int detail;
        int validity;
    };
    for (const Case c : {Case{48, 6}, Case{51, 4}, Case{56, 7}, Case{60, 11}, Case{61, 12}, Case{5, 3}}) {
        ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(10, 10));
        ReadImageResult result;
        // The reason stays 0 throughout, so the detail alone decides the validity, as in 48 giving
        // 6.
        result.fail(ReadImageFailReason::Reason(0), ReadImageFailInfo::Info(c.detail));
        MediaCache::setValidityFromReadResult(item, result);
        EXPECT_EQ(item.mediaFileValidity(), c.validity) << c.detail;
    }
}

}  // namespace
