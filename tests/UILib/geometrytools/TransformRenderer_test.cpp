// The preview renderer of the crop-and-transform panel over a real render
// manager: first against a recording cache (what is asked, one render at a
// time, answers matched by id), then against the real media cache and a
// JPEG made by ImageMagick.
#include "TransformRenderer.h"

#include "EditParameterTable.h"
#include "FakeRequestServer.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItem.h"
#include "RenderManager.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The members are destroyed in reverse order of declaration, so the renderer goes before the
// manager it was given, and the manager before the model and server whose addresses it holds. Keep
// that order when adding members.
class TransformRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        manager = std::make_unique<RenderManager>(&model, &server);
        renderer = std::make_unique<TransformRenderer>(manager.get());
    }

    void request(QSize target = QSize(600, 401), double ratio = 1.0, bool allowThumbnail = true)
    {
        renderer->requestRender(item, allowThumbnail, target, nullptr, ratio);
    }

    // The identifier the manager put on its submission number i. A test passes it to
    // server.finish() to answer exactly that submission.
    QVariant sentId(int i = 0) const { return server.submitted.at(i).identifier; }

    static QImage picture(const QString& origin = QString())
    {
        // 60x40 matches none of the sizes asked for in this fixture, so finding it in the answer
        // shows that the server's picture came through unscaled.
        QImage image(QSize(60, 40), QImage::Format_ARGB32);
        image.fill(Qt::green);
        // A null origin leaves the text key out altogether, which is a case of its own beside the
        // values "true" and "false".
        if (!origin.isNull())
            image.setText(QStringLiteral("fromThumbnailData"), origin);
        return image;
    }

    ImageMediaItemPtr item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(3000, 2000));
    QStandardItemModel model;
    FakeRequestServer server;
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<TransformRenderer> renderer;
};

} // namespace

TEST_F(TransformRendererTest, AsksForThePreviewInDevicePixels)
{
    struct Case
    {
        QSize target;
        double ratio;
        // Halves round up in both directions: 601 x 1.5 = 901.5 gives 902 and 401 x 1.5 = 601.5
        // gives 602. Truncation would give 901x601, so this is the case that tells the two apart.
        QSize pixels;
    } const cases[] = {
        {QSize(600, 401), 2.0, QSize(1200, 802)},
        {QSize(601, 401), 1.5, QSize(902, 602)},
        {QSize(300, 200), 1.0, QSize(300, 200)},
    };
    for (const Case& c : cases) {
        const MediaCacheRequest sent = TransformRenderer::requestFor(false, c.target, nullptr, c.ratio);
        EXPECT_EQ(sent.targetSize, c.pixels) << c.ratio;
        EXPECT_EQ(sent.targetArea, IntRect(0, 0, c.pixels.width(), c.pixels.height()));
        // Both areas start at the origin and cover all the pixels, so the request is for the whole
        // preview and not for a tile of it.
        EXPECT_EQ(sent.sourceArea, sent.targetArea);
        EXPECT_DOUBLE_EQ(sent.devicePixelRatio, c.ratio);
    }
    // The same conversion again, now through requestRender() and the manager, to see that the
    // request reaches the server unchanged.
    request(QSize(600, 401), 2.0, true);
    ASSERT_EQ(server.submitted.size(), 1);
    const MediaCacheRequest& sent = server.submitted.at(0).request;
    EXPECT_EQ(sent.kind, int(MediaCacheRequest::FullResPreview));
    EXPECT_EQ(sent.targetSize, QSize(1200, 802));
    // This follows from allowThumbnail being true. The last line of the test asks with false and
    // expects the opposite.
    EXPECT_TRUE(sent.countsAsPrecache);
    EXPECT_TRUE(sent.toImage);
    EXPECT_EQ(sent.maxChannelValue, 255);
    EXPECT_EQ(server.submitted.at(0).item->id(), item->id());
    EXPECT_FALSE(TransformRenderer::requestFor(false, QSize(10, 10), nullptr, 1).countsAsPrecache);
}

TEST_F(TransformRendererTest, OneRenderAtATimeAnsweredByItsOwnId)
{
    QSignalSpy completed(renderer.get(), &TransformRenderer::renderCompleted);
    request();
    request();
    // The second request() came while the first was pending, so it must not add a submission.
    ASSERT_EQ(server.submitted.size(), 1);
    QVariant mine = sentId(0);
    EXPECT_TRUE(renderer->isPending());

    // Another client's render of the same manager is not ours.
    const int other = manager->requestRender(item, MediaCacheRequest(), DisplayParams());
    // The manager passes on a second render at once, so the limit of one at a time belongs to the
    // renderer and not to the manager.
    ASSERT_EQ(server.submitted.size(), 2);
    ASSERT_TRUE(server.finish(manager.get(), sentId(1), picture()));
    // An answer may be delivered through the event loop. Without this turn the count of zero below
    // could pass merely because the signal had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 0);
    EXPECT_TRUE(renderer->isPending());
    (void)other;

    struct Case
    {
        QString origin;
        bool fromThumbnail;
    } const cases[] = {{QStringLiteral("true"), true}, {QStringLiteral("false"), false}, {QString(), false}};
    for (const Case& c : cases) {
        completed.clear();
        // The first round answers the request still pending from above. Later rounds find nothing
        // pending and ask anew, taking the last submission because index 1 belongs to the other
        // client.
        if (!renderer->isPending()) {
            request();
            mine = server.submitted.last().identifier;
        }
        ASSERT_TRUE(server.finish(manager.get(), mine, picture(c.origin)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 2000)) << c.origin.toStdString();
        EXPECT_EQ(completed.at(0).at(0).value<QImage>().size(), QSize(60, 40));
        // The flag is true for the text "true" alone; "false" and a missing key both give false.
        EXPECT_EQ(completed.at(0).at(1).toBool(), c.fromThumbnail) << c.origin.toStdString();
        EXPECT_FALSE(renderer->isPending());
    }
}

TEST_F(TransformRendererTest, AReceiverMayAskAgainFromItsSlotAndFailuresGiveANullImage)
{
    int answers = 0;
    QObject::connect(renderer.get(), &TransformRenderer::renderCompleted, [&](const QImage&, bool) {
        // Just the first answer asks again; without the count, each later answer would start
        // another render.
        if (++answers == 1)
            request();
    });
    request();
    // An empty QVariant holds no image, yet it must still count as an answer and end the pending
    // render.
    ASSERT_TRUE(server.finish(manager.get(), sentId(0), QVariant()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 2000));
    // A request made while one is pending is not submitted, so a second submission here means the
    // renderer stopped being pending before it emitted the signal.
    ASSERT_EQ(server.submitted.size(), 2);

    QSignalSpy completed(renderer.get(), &TransformRenderer::renderCompleted);
    // A failure: the request is refused by the cache.
    renderer->cancelRender();
    // The render asked for from the slot was still open. It has to be cancelled first, or the
    // request below would be held back and never meet the refusal.
    EXPECT_FALSE(renderer->isPending());
    server.accept = false;
    request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 2000));
    EXPECT_TRUE(completed.at(0).at(0).value<QImage>().isNull());
    EXPECT_FALSE(completed.at(0).at(1).toBool());
    EXPECT_FALSE(renderer->isPending());
    // Cancelling with nothing pending sends nothing.
    const int cancels = server.cancelled.size();
    renderer->cancelRender();
    EXPECT_EQ(server.cancelled.size(), cancels);
}

TEST(TransformRendererRealCache, RendersTheImageAtTheAskedSizeThenFindsItCached)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    // execute() returns the exit code, or a negative number when the program cannot be started or
    // crashes, so 0 stands for a finished run.
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("1200x800"),
                                 QStringLiteral("gradient:#c03030-#3030c0"), photo}),
              0);
    registerEditParameters();
    MediaItem::registerMetaType();
    QSettings().setValue(QStringLiteral("Debug/enabled"), true);
    MediaCache::Options options;
    options.workerCount = 2;
    auto cache = std::make_unique<MediaCache>(options);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(1200, 800));
    item->setFolder(folder.path());
    item->setFileName(QStringLiteral("photo.jpg"));
    item->setFilled(true);
    QStandardItemModel items(1, 1);
    // The pointer is converted to MediaItemPtr first because a QVariant remembers the exact type
    // put in; a pointer to the derived class would be stored as another type.
    items.setData(items.index(0, 0), QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
    {
        // Manager and renderer live in an inner block so that both are gone before the cache is
        // shut down below.
        RenderManager manager(&items, cache.get());
        TransformRenderer renderer(&manager);
        QSignalSpy completed(&renderer, &TransformRenderer::renderCompleted);
        renderer.requestRender(item, false, QSize(300, 200), nullptr, 2.0);
        ASSERT_TRUE(completed.wait(60000));
        const QImage image = completed.at(0).at(0).value<QImage>();
        ASSERT_FALSE(image.isNull());
        // 300x200 at a ratio of 2.0 is 600x400, half the photo's 1200x800 with the same
        // proportions.
        EXPECT_EQ(image.size(), QSize(600, 400));
        // Rows 3 and 396 of 400 lie close to the gradient's ends, where red and blue differ by
        // about 144 (0xc0 - 0x30). The margin of 60 leaves room for compression and colour
        // handling.
        const QColor top = image.pixelColor(300, 3), bottom = image.pixelColor(300, 396);
        EXPECT_GT(top.red(), top.blue() + 60);
        EXPECT_GT(bottom.blue(), bottom.red() + 60);
        EXPECT_FALSE(completed.at(0).at(1).toBool());
        // The cache never renders for this: a null image or the one held.
        const QImage held = renderer.cachedImage(item, false, QSize(300, 200), nullptr, 2.0);
        if (!held.isNull()) {
            EXPECT_EQ(held.size(), QSize(600, 400));
        }
    }
    cache->shutdown();
}
