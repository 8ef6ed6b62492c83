#include "MediaCacheFixture.h"

#include "ReadImageResult.h"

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
            if (height == 20 && y % 4 == 0 && y <= 16)
                expected = qRgb(0, 0, 0);
            else if (height == 20 && y % 4 == 1 && y <= 17)
                expected = qRgb(255, 255, 255);
            EXPECT_EQ(marked.pixel(3, y), expected) << height << " row " << y;
        }
    }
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
        result.fail(ReadImageFailReason::Reason(0), ReadImageFailInfo::Info(c.detail));
        MediaCache::setValidityFromReadResult(item, result);
        EXPECT_EQ(item.mediaFileValidity(), c.validity) << c.detail;
    }
}

}  // namespace
