/*
 * Checks how FileRenderer turns render calls into cache requests and server answers into signals.
 * CardRenderServer records each submission, and the test decides when and how it is answered, so
 * no real rendering takes place. Server answers reach the signals at once, while refusals and the
 * black pictures of a switched-off renderer come from the event loop, which is why those tests
 * call processEvents. Ids start at 0 and grow by one with each render, and the same id identifies
 * the request at the server.
 */
#include "CardRenderServer.h"
#include "FileRenderer.h"
#include "ImageMediaItem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>

namespace {

// Each call makes a new id, so two renders in one test are for different items. The path is not
// created on disk.
MediaItemPtr anImage()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(48, 32));
    item->setFolder(QStringLiteral("/card/DCIM/100TESTS"));
    item->setFileName(QStringLiteral("IMG_0001.JPG"));
    return item;
}

class FileRendererTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a renderer switched off in one test does not stay off
    // in the next.
    void TearDown() override { QSettings().remove(QStringLiteral("Debug/FileRendererEnabled")); }
    // Outlives the renderers, which are locals of the test bodies and cancel their requests here
    // when destroyed.
    CardRenderServer server;
};

TEST_F(FileRendererTest, RequestsAThumbnailInDevicePixels)
{
    // The requested size times the ratio, cut to whole pixels: 101 * 1.5 = 151.5 gives 151.
    struct Case {
        QSize size;
        qreal ratio;
        QSize pixels;
    };
    const Case cases[] = {
        {{160, 120}, 2.0, {320, 240}},
        {{101, 101}, 1.5, {151, 151}}, // truncated, not rounded
        {{50, 30}, 1.0, {50, 30}},
    };
    FileRenderer renderer(&server);
    int expectedId = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(renderer.render(anImage(), c.size, nullptr, c.ratio), expectedId++);
        const MediaCacheRequest& request = server.submitted.last().request;
        EXPECT_EQ(request.kind, int(MediaCacheRequest::BatchThumbnail));
        EXPECT_EQ(request.targetSize, c.pixels);
        EXPECT_EQ(request.targetArea.Width(), c.pixels.width());
        EXPECT_EQ(request.targetArea.Height(), c.pixels.height());
        EXPECT_FALSE(request.applyCurrentEdit);
        EXPECT_TRUE(request.wholeImage);
        EXPECT_TRUE(request.allowThumbnailData);
        EXPECT_EQ(request.maxChannelValue, 255);
        EXPECT_EQ(server.submitted.last().client, &renderer);
    }
}

TEST_F(FileRendererTest, ReportsTheRequestedSizeAndTheRatio)
{
    FileRenderer renderer(&server);
    QSignalSpy succeeded(&renderer, &FileRenderer::renderSucceeded);
    const int id = renderer.render(anImage(), QSize(160, 120), nullptr, 2.0);
    ASSERT_TRUE(server.answerWith(QVariant(id), Qt::red));
    ASSERT_EQ(succeeded.size(), 1);
    const QPixmap pixmap = succeeded[0][1].value<QPixmap>();
    EXPECT_EQ(succeeded[0][0].toInt(), id);
    // The signal carries the size as asked for, 160 x 120, while the pixmap holds twice as many
    // pixels each way and a ratio of 2.
    EXPECT_EQ(succeeded[0][2].toSize(), QSize(160, 120));
    EXPECT_EQ(pixmap.size(), QSize(320, 240));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_FALSE(renderer.isPending(id));
    // A second answer for the same id is dropped.
    server.submitted.last().pending = true;
    // The request was marked pending again by hand so that the server delivers twice; the renderer
    // has already forgotten the id.
    server.answerWith(QVariant(id), Qt::red);
    EXPECT_EQ(succeeded.size(), 1);
}

TEST_F(FileRendererTest, FailuresArriveOnceAndOnlyFromTheEventLoop)
{
    FileRenderer renderer(&server);
    QSignalSpy failed(&renderer, &FileRenderer::renderFailed);
    const int empty = renderer.render(anImage(), QSize(40, 30), nullptr, 1.0);
    server.answerEmpty(QVariant(empty));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][1].toSize(), QSize(40, 30));

    // Stays set to the end of the test, so every later submission is refused, the last one
    // included.
    server.refuse = true;
    const int refused = renderer.render(anImage(), QSize(40, 30), nullptr, 1.0);
    EXPECT_EQ(failed.size(), 1) << "a refusal is never reported inside render";
    const int cancelled = renderer.render(anImage(), QSize(40, 30), nullptr, 1.0);
    // This render was refused as well, but it is cancelled before the event loop could report it.
    // The failures therefore end at two: the empty answer and the first refusal.
    renderer.cancelRender(cancelled);
    QCoreApplication::processEvents();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[1][0].toInt(), refused);
    EXPECT_EQ(renderer.pendingCount(), 0);
    // Ids keep growing after failures and cancels.
    EXPECT_EQ(renderer.render(anImage(), QSize(40, 30), nullptr, 1.0), cancelled + 1);
}

TEST_F(FileRendererTest, SwitchedOffItAnswersBlackWithoutTheCache)
{
    // Written before the renderer is created, so that it starts switched off.
    QSettings().setValue(QStringLiteral("Debug/FileRendererEnabled"), false);
    FileRenderer renderer(&server);
    EXPECT_FALSE(renderer.isEnabled());
    QSignalSpy succeeded(&renderer, &FileRenderer::renderSucceeded);
    const int shown = renderer.render(anImage(), QSize(33, 21), nullptr, 2.0);
    const int dropped = renderer.render(anImage(), QSize(33, 21), nullptr, 2.0);
    renderer.cancelRender(dropped);
    EXPECT_EQ(succeeded.size(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_EQ(succeeded[0][0].toInt(), shown);
    const QImage image = succeeded[0][1].value<QPixmap>().toImage();
    // The black picture has the plain requested size and a ratio of 1, although 2.0 was passed: 33
    // x 21, not 66 x 42.
    EXPECT_EQ(image.size(), QSize(33, 21));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 1.0);
    EXPECT_EQ(image.pixelColor(16, 10), QColor(Qt::black));
    EXPECT_TRUE(server.submitted.isEmpty());
}

TEST_F(FileRendererTest, DestructionCancelsEveryPendingRenderAtTheServer)
{
    class NamedRenderer : public FileRenderer
    {
    public:
        using FileRenderer::FileRenderer;
    };
    auto renderer = std::make_unique<NamedRenderer>(&server);
    // A subclass keeps the object name of the base class.
    EXPECT_EQ(renderer->objectName(), QStringLiteral("FileRenderer"));
    renderer->render(anImage(), QSize(40, 30), nullptr, 1.0);
    renderer->render(anImage(), QSize(40, 30), nullptr, 1.0);
    EXPECT_EQ(server.pendingCount(), 2);
    renderer.reset();
    // Both requests were still unanswered when the renderer went, so its destructor has to
    // withdraw them.
    EXPECT_EQ(server.pendingCount(), 0);
    EXPECT_FALSE(server.hasClient(nullptr));
}

} // namespace
