// The thumbnail renderer over a real render manager and a recording media
// cache: what a request asks for, answers cached and broadcast by id, the
// in-flight and busy signals, and the kept cache maximum.
#include "FakeRequestServer.h"
#include "MediaItem.h"
#include "RenderManager.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

class ThumbnailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        QSettings().remove(QStringLiteral("ThumbnailRenderer"));
        manager = std::make_unique<RenderManager>(&model, &server);
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        QObject::connect(renderer.get(), &ThumbnailRenderer::inProgressChanged,
                         [this](bool on) { log << QStringLiteral("inProgress %1").arg(on); });
        QObject::connect(renderer.get(), &ThumbnailRenderer::busyChanged,
                         [this](bool on) { log << QStringLiteral("busy %1").arg(on); });
    }

    int request(const ImageMediaItemPtr& item, QSize size = QSize(150, 100), double ratio = 1.0,
                bool speculative = false)
    {
        return renderer->requestThumbnail(*item, size, nullptr, true, speculative, ratio);
    }

    static QImage answer(bool fromThumbnailData, QSize size = QSize(60, 40))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::green);
        if (fromThumbnailData)
            image.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("true"));
        return image;
    }

    void finish(int renderId, const QVariant& result)
    {
        ASSERT_TRUE(server.finish(manager.get(), renderId, result));
    }

    ImageMediaItemPtr item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    QStandardItemModel model;
    FakeRequestServer server;
    QStringList log;
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
};

TEST_F(ThumbnailRendererTest, AsksForABatchThumbnailInDevicePixels)
{
    request(item, QSize(150, 100), 2.0);
    ASSERT_EQ(server.submitted.size(), 1);
    const MediaCacheRequest& sent = server.submitted.at(0).request;
    EXPECT_EQ(sent.kind, int(MediaCacheRequest::BatchThumbnail));
    EXPECT_EQ(sent.targetSize, QSize(300, 200));
    EXPECT_EQ(sent.targetArea.right, 300);
    EXPECT_EQ(sent.targetArea.bottom, 200);
    EXPECT_TRUE(sent.allowThumbnailData);
    EXPECT_DOUBLE_EQ(sent.devicePixelRatio, 2.0);
    EXPECT_EQ(sent.maxChannelValue, 255);
    EXPECT_EQ(server.submitted.at(0).item->id(), item->id());
}

TEST_F(ThumbnailRendererTest, AnAnswerIsCachedAndBroadcastWithItsOrigin)
{
    QSignalSpy rendered(renderer.get(), &ThumbnailRenderer::thumbnailRendered);
    const int embedded = request(item);
    finish(embedded, answer(true));
    ASSERT_EQ(rendered.count(), 1);
    EXPECT_EQ(rendered.at(0).at(0).toInt(), embedded);
    EXPECT_TRUE(rendered.at(0).at(1).toBool());
    EXPECT_EQ(rendered.at(0).at(2).value<QPixmap>().size(), QSize(60, 40));
    bool fromData = false;
    QPixmap cached;
    ASSERT_TRUE(renderer->findCached(item->id(), cached, fromData));
    EXPECT_TRUE(fromData);

    const int detailed = request(item);
    QImage marked = answer(false);
    marked.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("yes"));
    finish(detailed, marked);
    EXPECT_FALSE(rendered.at(1).at(1).toBool());
    ASSERT_TRUE(renderer->isCached(item->id(), fromData));
    EXPECT_FALSE(fromData);

    // A failed render reports a null pixmap and caches nothing.
    const auto other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    const int failed = request(other);
    finish(failed, QVariant());
    EXPECT_TRUE(rendered.at(2).at(2).value<QPixmap>().isNull());
    EXPECT_FALSE(renderer->isCached(other->id(), fromData));
}

TEST_F(ThumbnailRendererTest, SpeculativeAnswersWaitAtTheEvictionEnd)
{
    renderer->setCacheMax(10000000);
    const auto speculativeItem = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    const int seen = request(item);
    finish(seen, answer(false, QSize(1000, 1000)));
    const int guess = request(speculativeItem, QSize(100, 100), 1.0, true);
    finish(guess, answer(false, QSize(1000, 1000)));
    // Though answered last, the speculative pixmap is first to go: 2 M
    // pruned to 0.8 x 1.5 M drops one entry.
    renderer->renderCache()->setMax(1500000);
    bool fromData = false;
    EXPECT_FALSE(renderer->isCached(speculativeItem->id(), fromData));
    EXPECT_TRUE(renderer->isCached(item->id(), fromData));
}

TEST_F(ThumbnailRendererTest, InFlightThenBusyAndBusyEndsOnlyWithDetailPermitted)
{
    const int first = request(item);
    request(item);
    EXPECT_EQ(log, (QStringList{"inProgress 1", "busy 1"}));
    EXPECT_TRUE(renderer->isBusy());
    finish(first, answer(true));
    renderer->cancelThumbnail(first);  // answered already: ignored
    EXPECT_EQ(server.cancelled.size(), 0);
    renderer->cancelThumbnail(1);
    EXPECT_EQ(server.cancelled.size(), 1);
    EXPECT_EQ(log, (QStringList{"inProgress 1", "busy 1", "inProgress 0"}));
    EXPECT_TRUE(renderer->isBusy());
    QSignalSpy permitted(renderer.get(), &ThumbnailRenderer::detailedThumbnailsPermittedChanged);
    renderer->setDetailedThumbnailsPermitted(true);
    renderer->setDetailedThumbnailsPermitted(true);
    EXPECT_EQ(permitted.count(), 1);
    EXPECT_EQ(log.last(), QStringLiteral("busy 0"));
    EXPECT_FALSE(renderer->isBusy());
    // The cancelled id's late answer is nobody's.
    QSignalSpy rendered(renderer.get(), &ThumbnailRenderer::thumbnailRendered);
    server.finish(manager.get(), 1, answer(false));
    EXPECT_EQ(rendered.count(), 0);
}

TEST_F(ThumbnailRendererTest, TheCacheMaximumIsTakenOnlyInRangeAndKeptAsItChanges)
{
    struct Case
    {
        qint64 stored;
        qint64 expected;
    };
    for (const Case& each : {Case{5000000, 100000000}, Case{1000000000, 1000000000},
                             Case{1000000001, 100000000}, Case{10000000, 10000000}}) {
        QSettings().setValue(QStringLiteral("ThumbnailRenderer/cacheMax"), each.stored);
        ThumbnailRenderer fresh(manager.get());
        EXPECT_EQ(fresh.renderCache()->max(), each.expected) << each.stored;
    }
    EXPECT_FALSE(renderer->setCacheMax(9999999));
    EXPECT_TRUE(renderer->setCacheMax(250000000));
    // Saved at once, not when the renderer goes.
    EXPECT_EQ(QSettings().value(QStringLiteral("ThumbnailRenderer/cacheMax")).toLongLong(), 250000000);
}

TEST_F(ThumbnailRendererTest, AThumbnailOfAnItemStillLoadingIsSentOnceTheModelsItemLoads)
{
    // The render must wait on the model's own item, not a snapshot of it:
    // a snapshot never loads, so the thumbnail would never be asked for.
    item->setLoaded(false);
    auto* row = new QStandardItem;
    row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
    model.appendRow(row);
    request(item);
    EXPECT_TRUE(server.submitted.isEmpty());

    item->setLoaded(true);
    emit model.dataChanged(model.index(0, 0), model.index(0, 0), {RenderManager::ItemUpdatedRole});
    ASSERT_EQ(server.submitted.size(), 1);
    EXPECT_EQ(server.submitted.at(0).item->id(), item->id());
    // The cache still renders a copy of its own.
    EXPECT_NE(server.submitted.at(0).item.get(), item.get());
}

// A caller holding only a copy of the item (no shared handle): the copy
// never loads, the model's item does, and that ends the wait.
TEST_F(ThumbnailRendererTest, AThumbnailAskedForWithACopyIsSentOnceTheModelsItemLoads)
{
    item->setLoaded(false);
    auto* row = new QStandardItem;
    row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
    model.appendRow(row);
    const ImageMediaItem copy(*item);
    const int id = renderer->requestThumbnail(copy, QSize(150, 100), nullptr, true, false, 1.0);
    ASSERT_NE(id, -1);
    EXPECT_TRUE(server.submitted.isEmpty());

    item->setLoaded(true);
    emit model.dataChanged(model.index(0, 0), model.index(0, 0), {RenderManager::ItemUpdatedRole});
    ASSERT_EQ(server.submittedIds(), QList<int>({id}));
    EXPECT_EQ(server.submitted.at(0).item->id(), item->id());
}

}  // namespace

// A window destroys its render manager before the views whose thumbnails
// still cancel their renders as they go: the cancel finds no manager and
// the render is forgotten, and a new request is refused, not sent.
TEST_F(ThumbnailRendererTest, ARenderCancelledAfterTheManagerWentIsForgotten)
{
    const int id = request(item);
    ASSERT_GE(id, 0);
    manager.reset();
    renderer->cancelThumbnail(id);
    EXPECT_EQ(request(item), -1);
}
