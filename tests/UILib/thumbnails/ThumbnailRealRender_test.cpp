// A thumbnail of a real JPEG (ImageMagick, with an embedded thumbnail put in
// by exiftool) rendered through a real media cache: the first answer comes
// at the cell's size, and once detailed renders are allowed the thumbnail
// ends on a detailed render of the image itself.
#include "EditParameterTable.h"
#include "MediaCache.h"
#include "MediaItem.h"
#include "RenderManager.h"
#include "ThumbnailControlState.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

TEST(ThumbnailRealRender, AJpegFillsInAndEndsOnADetailedRender)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath("photo.jpg");
    const QString thumb = folder.filePath("thumb.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "1200x800", "gradient:#c03030-#3030c0", "-quality", "90", photo}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "160x107", "xc:#30c030", thumb}), 0);
    ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, photo}), 0);

    registerEditParameters();
    MediaItem::registerMetaType();
    QSettings().setValue(QStringLiteral("Debug/enabled"), true);
    MediaCache::Options options;
    options.workerCount = 2;
    options.ramCacheBytes = 256LL * 1048576;
    auto cache = std::make_unique<MediaCache>(options);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(1200, 800));
    item->setFolder(folder.path());
    item->setFileName("photo.jpg");
    QStandardItemModel items(1, 1);
    items.setData(items.index(0, 0), QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
    {
        RenderManager manager(&items, cache.get());
        ThumbnailRenderer renderer(&manager);
        ThumbnailControlState controls(QStringLiteral("RealRender"), false);
        ThumbnailModel thumbnail(&items, QPersistentModelIndex(items.index(0, 0)), &renderer, &controls);
        QSignalSpy rendered(&renderer, &ThumbnailRenderer::thumbnailRendered);
        thumbnail.setSize(QSizeF(200, 200));
        // No bars: the image area is (5, 5) 190 x 190; a 3:2 image fits as 190 x 127.
        thumbnail.setRevealed(true);
        ASSERT_TRUE(waitFor([&] { return rendered.count() >= 1; }, 60000));
        EXPECT_FALSE(thumbnail.renderedPixmap().isNull());
        EXPECT_LE(thumbnail.displayPixmap().width(), 190);
        const bool embeddedFirst = thumbnail.isFromThumbnailData();
        RecordProperty("embeddedFirst", embeddedFirst ? "true" : "false");
        renderer.setDetailedThumbnailsPermitted(true);
        ASSERT_TRUE(waitFor([&] { return !thumbnail.isRenderPending() && !thumbnail.isFromThumbnailData(); }, 60000));
        EXPECT_EQ(rendered.count(), embeddedFirst ? 2 : 1);
        const QImage shown = thumbnail.displayPixmap().toImage();
        EXPECT_EQ(shown.width(), 190);
        EXPECT_NEAR(shown.height(), 127, 1);
        // The detailed render is the image's own gradient, red at the top and
        // blue at the bottom, not the green embedded thumbnail.
        const QColor top = shown.pixelColor(shown.width() / 2, 3);
        const QColor bottom = shown.pixelColor(shown.width() / 2, shown.height() - 4);
        EXPECT_GT(top.red(), top.blue() + 60);
        EXPECT_GT(bottom.blue(), bottom.red() + 60);
        EXPECT_LT(top.green(), 100);
        bool fromData = true;
        EXPECT_TRUE(renderer.isCached(item->id(), fromData));
        EXPECT_FALSE(fromData);
    }
    cache->shutdown();
}

}  // namespace
