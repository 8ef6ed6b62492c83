// The layers panel's renderer: one render of all layers per request, turned
// into a pixmap pair per layer when the media cache answers.
#include "FakeRenderManager.h"
#include "ImageMediaItem.h"
#include "LayerClipboard.h"
#include "LayersRenderer.h"
#include "RenderAllLayersResult.h"
#include "StrokeList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

// The "fromThumbnailData" text is written for both cases, as "true" or "false", and travels inside
// the image. The answer test relies on it to tell which images were made from thumbnail data.
QImage filled(QRgb colour, bool fromThumbnail = false)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    image.setText(QStringLiteral("fromThumbnailData"), fromThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    return image;
}

// Reads one inner pixel, so the pixmap has to be at least 2x2. The colours compared are opaque
// (alpha 0xff), so converting to a pixmap and back leaves them exact.
QRgb colourOf(const QPixmap &pixmap)
{
    return pixmap.toImage().pixel(1, 1);
}

ImageMediaItemPtr anItem()
{
    return std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(40, 30));
}

struct Answer
{
    int id;
    bool fromThumbnailData;
    LayersRenderer::Thumbnails thumbnails;
};

// The renderer's answers as they arrive.
class Answers
{
public:
    // Connected without a context object, so the connection lasts as long as the renderer. The
    // lambda holds this object's address, which must stay valid while answers can arrive.
    explicit Answers(LayersRenderer &renderer)
    {
        QObject::connect(&renderer, &LayersRenderer::layersRendered,
                         [this](int id, bool fromThumbnailData, const LayersRenderer::Thumbnails &thumbnails) {
                             seen.append({id, fromThumbnailData, thumbnails});
                         });
    }
    int count() const { return seen.size(); }
    QList<Answer> seen;
};

// Takes the answer out of the list, so a later count() of 0 means that nothing new came. With no
// answer it returns id -1 instead of calling takeFirst() on an empty list, which Qt does not
// allow.
Answer only(Answers &answers)
{
    EXPECT_EQ(answers.count(), 1);
    if (answers.seen.isEmpty())
        return {-1, false, {}};
    return answers.seen.takeFirst();
}

}  // namespace

TEST(LayersRenderer, AsksForOneRenderOfAllLayers)
{
    FakeRenderManager manager;
    LayersRenderer renderer(&manager);
    // 25 x 1.5 is 37.5, which must come out as 37 on both sides. Multiplying a QSize by a factor
    // would round it to 38.
    const int id = renderer.requestLayers(anItem(), QSize(25, 25), ColorManager::sRGBProfile(), false, 1.5);
    ASSERT_EQ(manager.requests.size(), 1);
    const MediaCacheRequest &request = manager.requests.at(0).request;
    EXPECT_EQ(request.kind, int(MediaCacheRequest::RenderAllLayers));
    EXPECT_EQ(request.targetSize, QSize(37, 37)) << "truncated";
    EXPECT_EQ(request.targetArea, IntRect(0, 0, 37, 37));
    EXPECT_FALSE(request.allowThumbnailData);
    EXPECT_TRUE(request.toImage) << "the answer must hold display images";
    EXPECT_EQ(request.maxChannelValue, 255);
    EXPECT_TRUE(renderer.isPending(id));
    // The first cancel ends the pending state and reaches the manager. The second finds nothing
    // pending and must stop in the renderer.
    renderer.cancelLayers(id);
    EXPECT_FALSE(renderer.isPending(id));
    EXPECT_EQ(manager.cancelled, QList<int>{id});
    renderer.cancelLayers(id);
    EXPECT_EQ(manager.cancelled.size(), 1) << "an id no longer pending is not cancelled again";
}

TEST(LayersRenderer, AnswersBecomePixmapPairsInLayerOrder)
{
    FakeRenderManager manager;
    LayersRenderer renderer(&manager);
    Answers spy(renderer);
    // A second listener beside Answers: the spy stores arguments as QVariant, so it also shows
    // that Thumbnails works as a metatype, which the typed lambda would not reveal.
    QSignalSpy signals_(&renderer, &LayersRenderer::layersRendered);

    const int id = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    // Each pair is image, then mask. The last byte tells them apart: 0x1n for the image of layer
    // n, 0x2n for its mask. Layer 1 has no image, and the thumbnail flag sits on the last mask
    // alone.
    manager.succeed(id, {qMakePair(filled(0xff000010), filled(0xff000020)),
                         qMakePair(QImage(), filled(0xff000021)),
                         qMakePair(filled(0xff000012), filled(0xff000022, true))});
    Answer const answer = only(spy);
    ASSERT_EQ(signals_.count(), 1);
    EXPECT_EQ(signals_.at(0).at(2).value<LayersRenderer::Thumbnails>().size(), 3) << "a type queued signals carry";
    EXPECT_EQ(answer.id, id);
    EXPECT_TRUE(answer.fromThumbnailData) << "one image made from thumbnail data is enough";
    ASSERT_EQ(answer.thumbnails.size(), 3);
    EXPECT_EQ(colourOf(answer.thumbnails[1].first), QRgb(0xff000010)) << "a null image repeats the layer below";
    EXPECT_EQ(colourOf(answer.thumbnails[1].second), QRgb(0xff000021));
    EXPECT_EQ(colourOf(answer.thumbnails[2].first), QRgb(0xff000012));
    EXPECT_FALSE(renderer.isPending(id));

    // Late, unknown and cancelled ids are ignored.
    manager.succeed(id, {qMakePair(filled(0xff000010), filled(0xff000020))});
    manager.succeed(id + 1000, {qMakePair(filled(0xff000010), filled(0xff000020))});
    // This id is cancelled before its answer comes, whereas the first one was already answered and
    // id + 1000 was not handed out here. None of the three may produce a signal.
    const int cancelled = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    renderer.cancelLayers(cancelled);
    manager.succeed(cancelled, {qMakePair(filled(0xff000010), filled(0xff000020))});
    EXPECT_EQ(spy.count(), 0);
}

TEST(LayersRenderer, FailuresAndResultsOfOtherKinds)
{
    FakeRenderManager manager;
    LayersRenderer renderer(&manager);
    Answers spy(renderer);

    const int failed = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    // A failure is still answered, with the request's id and an empty list, so whoever waits for
    // that id is not left waiting.
    manager.fail(failed);
    Answer const failure = only(spy);
    EXPECT_EQ(failure.id, failed);
    EXPECT_FALSE(failure.fromThumbnailData);
    EXPECT_TRUE(failure.thumbnails.isEmpty());
    EXPECT_FALSE(renderer.isPending(failed));
    manager.fail(failed);
    EXPECT_EQ(spy.count(), 0) << "once only";

    // A result that is not a render of all layers gives an empty list.
    const int other = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    manager.succeed(other, QVariant::fromValue(QStringLiteral("not layers")));
    EXPECT_TRUE(only(spy).thumbnails.isEmpty());

    // Fewer masks than images: the layers without one get an empty mask.
    const int short_ = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    auto result = std::make_shared<RenderAllLayersResult>(true, 1.0);
    result->layerImages() << filled(0xff000010) << filled(0xff000011);
    result->maskImages() << filled(0xff000020);
    // The QVariant overload is used because pairs could not express two images with one mask. The
    // number of images sets the length of the answer, here 2.
    manager.succeed(short_, QVariant::fromValue(result));
    Answer const shortAnswer = only(spy);
    ASSERT_EQ(shortAnswer.thumbnails.size(), 2);
    EXPECT_TRUE(shortAnswer.thumbnails[1].second.isNull());
}

TEST(LayersRenderer, RendersStillPendingAreCancelledWithTheRenderer)
{
    FakeRenderManager manager;
    int id = -1;
    {
        // The inner scope destroys the renderer while the manager lives on, so the list checked
        // below shows what the destructor cancelled.
        LayersRenderer renderer(&manager);
        id = renderer.requestLayers(anItem(), QSize(20, 20), ColorManager::sRGBProfile(), true, 1.0);
    }
    EXPECT_EQ(manager.cancelled, QList<int>{id});
}

TEST(LayerClipboard, CopiesMasksSettingsAndWholeLayers)
{
    LayerClipboard clipboard;
    EXPECT_FALSE(clipboard.hasMask());
    EXPECT_FALSE(clipboard.hasSettings());
    EXPECT_EQ(clipboard.settings().name, QStringLiteral("Layer 1"));
    EXPECT_EQ(clipboard.sourceLayer(), -1);

    // A layer never painted gives an empty inverted stroke list, not an invalid value.
    MediaParams::Layer plain(3);
    clipboard.copyMask(plain);
    // Checked first because value<StrokeList>() on an unsuitable variant would quietly give a
    // default-constructed list.
    ASSERT_TRUE(clipboard.mask().canConvert<StrokeList>());
    EXPECT_EQ(clipboard.mask().value<StrokeList>(), StrokeList(true));

    MediaParams::Layer layer(1);
    layer.uuid = QStringLiteral("{layer}");
    for (const char *key : {"BRst", "BRls", "BRlm", "BRli", "pLUU", "LyIn", "Expo"})
        layer.values.insert(MediaParams::stringToKey(QString::fromLatin1(key)), QStringLiteral("v"));
    clipboard.copyLayer(layer, 2);
    EXPECT_EQ(clipboard.sourceLayer(), 2);
    EXPECT_EQ(clipboard.mask().toString(), QStringLiteral("v"));
    const MediaParams::Layer settings = clipboard.settings();
    // The layer was built with index 1 and given no name, so the copy is called "Layer 2", the
    // index plus one.
    EXPECT_EQ(settings.name, QStringLiteral("Layer 2"));
    EXPECT_EQ(settings.uuid, layer.uuid);
    // Seven keys went in. Five are left out of the settings, and "LyIn" and "Expo" remain.
    EXPECT_EQ(settings.values.size(), 2);
    for (const char *key : {"LyIn", "Expo"})
        EXPECT_TRUE(settings.values.contains(MediaParams::stringToKey(QString::fromLatin1(key)))) << key;
    clipboard.copySettings(layer);
    EXPECT_EQ(clipboard.sourceLayer(), -1);
    // Sets the source layer to 2 again, so the -1 below is the work of copyMask(). Copying a part
    // means that the clipboard no longer stands for one whole layer, though both parts stay
    // available.
    clipboard.copyLayer(layer, 2);
    clipboard.copyMask(layer);
    EXPECT_EQ(clipboard.sourceLayer(), -1);
    EXPECT_TRUE(clipboard.hasMask() && clipboard.hasSettings());
}
