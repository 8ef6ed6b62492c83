/*
 * Tests when the layer model asks for thumbnails and what it does with the answers. The fixture's
 * renderer records each request, and a test answers it by id with succeed or fail, so no real
 * rendering takes place. Requests need a window, a model that is not suspended and a suitable
 * current image. Edits go through a timer that the tests fire by hand, while a new layer, size or
 * screen leads to a request directly. The pictures carry their row number in the colour, which
 * shows where each one ended up.
 */
#include "LayersTestFixture.h"

#include "ImageMediaItem.h"
#include "LayersRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWindow>

namespace {
using Role = LayersTableModel::Role;
using ImagePairs = QList<QPair<QImage, QImage>>;

QImage filled(QRgb colour)
{
    // A new QImage has undefined pixels, so the fill is needed before a pixel is compared.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QRgb colourOf(const QVariant &pixmap)
{
    return pixmap.value<QPixmap>().toImage().pixel(0, 0);
}

// The index is added to the colour, which changes the blue part. Starting from 0xff000010, row 2
// gets 0xff000012, so a picture in the wrong row is noticed.
ImagePairs pairs(int count, QRgb layer, QRgb mask)
{
    ImagePairs list;
    for (int i = 0; i < count; ++i)
        list << qMakePair(filled(layer + i), filled(mask + i));
    return list;
}

class LayerThumbnailsTest : public LayersModelTest
{
protected:
    // The size is stored outside the model and read by the next one created. Without this reset, a
    // test that sets 96 would change the starting size of the tests after it.
    ~LayerThumbnailsTest() override { model->setThumbnailSize(QSize(24, 24)); }

    // Runs the delayed render without waiting. The timer must be active, so the call also checks
    // that a render was scheduled. A failed ASSERT leaves only this helper, and the test itself
    // goes on.
    void fireTimer()
    {
        QTimer *timer = model->findChild<QTimer *>();
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isActive());
        // Stopping first keeps the real timeout from firing a second time later.
        timer->stop();
        // The signal is invoked by name because QTimer::timeout is private and cannot be emitted
        // from outside.
        QMetaObject::invokeMethod(timer, "timeout");
    }

    // Needs at least one recorded request, since last() must not be called on an empty list.
    int lastId() const { return renderer.requests.last().id; }

    QWindow window;
};

TEST_F(LayerThumbnailsTest, SizeComesFromTheStoredSetting)
{
    ASSERT_EQ(LayersTableModel::thumbnailSizes().size(), 3);
    EXPECT_EQ(LayersTableModel::thumbnailSizes().at(0).label, QStringLiteral("Small Thumbnails"));
    EXPECT_EQ(LayersTableModel::thumbnailSizes().at(1).size, QSize(60, 60));
    EXPECT_EQ(LayersTableModel::thumbnailSizes().at(2).label, QStringLiteral("Large Thumbnails"));
    EXPECT_EQ(model->thumbnailSize(), QSize(24, 24));

    model->setThumbnailSize(QSize(96, 96));
    // The old model is destroyed before the new one is built, so the two never work on the same
    // items at once. The 96 can then only come from the stored setting.
    model.reset();
    model = std::make_unique<LayersTableModel>(&items, &renderer, &brushPanel);
    EXPECT_EQ(model->thumbnailSize(), QSize(96, 96));
}

TEST_F(LayerThumbnailsTest, SameSizeChangesNothing)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    // Drops the request made by showing the window, so that the list shows only what the size call
    // causes.
    renderer.requests.clear();
    QSignalSpy sized(model.get(), &LayersTableModel::thumbnailSizeChanged);
    model->setThumbnailSize(QSize(24, 24));
    EXPECT_EQ(sized.count(), 0);
    EXPECT_TRUE(renderer.requests.isEmpty());
}

TEST_F(LayerThumbnailsTest, RendererAsksForDevicePixels)
{
    LayersRenderer layers(&renderer);
    const auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(10, 10));
    // The size is given in logical pixels: 60 times the ratio 2.0 gives the 120 expected below.
    layers.requestLayers(item, QSize(60, 60), ColorManager::sRGBProfile(), true, 2.0);
    ASSERT_EQ(renderer.requests.size(), 1);
    EXPECT_EQ(renderer.requests.at(0).request.kind, int(MediaCacheRequest::RenderAllLayers));
    EXPECT_EQ(renderer.requests.at(0).request.targetSize, QSize(120, 120));
    EXPECT_TRUE(renderer.requests.at(0).request.allowThumbnailData);
}

TEST_F(LayerThumbnailsTest, ShowingTheWindowRendersAndAnswersFillTheRows)
{
    start({layeredEdit({"a", "b", "c", "d", "e"})});
    EXPECT_TRUE(renderer.requests.isEmpty());
    model->setWindow(&window);
    ASSERT_EQ(renderer.requests.size(), 1);
    EXPECT_EQ(renderer.requests.at(0).request.targetSize, QSize(24, 24));

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Three pairs answer a model of five rows. One signal still covers rows 0 to 4, and row 3 has
    // no picture because the answer ends before it.
    renderer.succeed(lastId(), pairs(3, 0xff000010, 0xff000020));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    EXPECT_EQ(colourOf(rowValue(2, Role::LayerThumbnailRole)), QRgb(0xff000012));
    EXPECT_EQ(colourOf(rowValue(2, Role::MaskThumbnailRole)), QRgb(0xff000022));
    EXPECT_FALSE(rowValue(3, Role::LayerThumbnailRole).isValid());
    // Answers for ids that are no longer pending are ignored.
    renderer.succeed(lastId(), pairs(5, 0xff000030, 0xff000040));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LayerThumbnailsTest, NullPicturesKeepThePreviousOnes)
{
    start({layeredEdit({"a", "b", "c"})});
    model->setWindow(&window);
    renderer.succeed(lastId(), pairs(3, 0xff000010, 0xff000020));

    // The new size creates a fresh pending request, whose id the hand-made answer below needs in
    // order to be accepted.
    model->setThumbnailSize(QSize(60, 60));
    LayersRenderer *layers = model->findChild<LayersRenderer *>();
    ASSERT_NE(layers, nullptr);
    LayersRenderer::Thumbnails answer;
    for (int i = 0; i < 3; ++i)
        answer << qMakePair(QPixmap::fromImage(filled(0xff000050)), QPixmap::fromImage(filled(0xff000060)));
    answer[2].first = QPixmap();
    // Emitted on the model's own LayersRenderer child, which allows a null pixmap in the answer.
    // Layer and mask are judged separately: row 2 keeps its old layer picture 0xff000012 but takes
    // the new mask 0xff000060.
    emit layers->layersRendered(lastId(), false, answer);
    EXPECT_EQ(colourOf(rowValue(2, Role::LayerThumbnailRole)), QRgb(0xff000012));
    EXPECT_EQ(colourOf(rowValue(2, Role::MaskThumbnailRole)), QRgb(0xff000060));
    EXPECT_EQ(colourOf(rowValue(1, Role::LayerThumbnailRole)), QRgb(0xff000050));
}

TEST_F(LayerThumbnailsTest, FailedRendersKeepThePictures)
{
    start({layeredEdit({"a", "b"})});
    model->setWindow(&window);
    renderer.succeed(lastId(), pairs(2, 0xff000010, 0xff000020));
    model->setThumbnailSize(QSize(96, 96));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    renderer.fail(lastId());
    // A failure is still announced once, although the pictures stay the same.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(colourOf(rowValue(1, Role::LayerThumbnailRole)), QRgb(0xff000011));
}

TEST_F(LayerThumbnailsTest, ChangesWhileRenderingAreFoldedIntoOneMoreRender)
{
    start({layeredEdit({"a", "b"})});
    model->setWindow(&window);
    ASSERT_EQ(renderer.requests.size(), 1);

    model->setData(model->index(0, 0), 50, Role::IntensityRole);
    model->setData(model->index(0, 0), 60, Role::IntensityRole);
    // The first render is still pending, so the timeout sends nothing. Once the answer is in, the
    // timer must be active again, and its timeout sends a single request for both intensity
    // changes.
    fireTimer();
    EXPECT_EQ(renderer.requests.size(), 1);

    renderer.succeed(lastId(), pairs(2, 0xff000010, 0xff000020));
    fireTimer();
    ASSERT_EQ(renderer.requests.size(), 2);
    EXPECT_TRUE(renderer.requests.last().request.allowThumbnailData);
}

TEST_F(LayerThumbnailsTest, PausedRendererNotesNothing)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    QTimer *timer = model->findChild<QTimer *>();
    // Stopped by hand so that an active timer at the end could only have been started by the size
    // change or the answer.
    timer->stop();
    renderer.setPaused(true);
    model->setThumbnailSize(QSize(60, 60));
    renderer.succeed(lastId(), pairs(1, 0xff000010, 0xff000020));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(renderer.requests.size(), 1);
}

TEST_F(LayerThumbnailsTest, AFastAnswerIsFollowedByAFullRender)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    ImagePairs fast = pairs(1, 0xff000010, 0xff000020);
    // This text on a picture marks the answer as made from thumbnail data. The model then asks
    // again at once with such data disallowed. The second answer has no mark, so the count stays
    // at 2.
    fast[0].first.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("true"));
    renderer.succeed(lastId(), fast);
    ASSERT_EQ(renderer.requests.size(), 2);
    EXPECT_FALSE(renderer.requests.last().request.allowThumbnailData);
    renderer.succeed(lastId(), pairs(1, 0xff000030, 0xff000040));
    EXPECT_EQ(renderer.requests.size(), 2);
}

TEST_F(LayerThumbnailsTest, AddingALayerRendersAtOnce)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    renderer.succeed(lastId(), pairs(1, 0xff000010, 0xff000020));
    // No timer is fired here, so the second request must come from the call itself.
    model->appendLayer();
    EXPECT_EQ(renderer.requests.size(), 2);
}

TEST_F(LayerThumbnailsTest, HidingTheWindowCancelsPendingRenders)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    const int id = lastId();
    model->setWindow(nullptr);
    EXPECT_EQ(renderer.cancelled, QList<int>({id}));
    // Without a window even a size change requests nothing, so the count stays at the one
    // cancelled request.
    model->setThumbnailSize(QSize(60, 60));
    EXPECT_EQ(renderer.requests.size(), 1);
}

TEST_F(LayerThumbnailsTest, AnotherScreenRendersAgain)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    renderer.succeed(lastId(), pairs(1, 0xff000010, 0xff000020));
    // The signal alone is enough: the screen passed is the one the window already has.
    emit window.screenChanged(window.screen());
    EXPECT_EQ(renderer.requests.size(), 2);
}

TEST_F(LayerThumbnailsTest, SuspendingCancelsPendingRenders)
{
    start({layeredEdit({"a"})});
    model->setWindow(&window);
    const int id = lastId();
    model->setSuspended(true);
    EXPECT_EQ(renderer.cancelled, QList<int>({id}));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // An answer that arrives after its request was cancelled is dropped and changes no row.
    renderer.succeed(id, pairs(1, 0xff000010, 0xff000020));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LayerThumbnailsTest, OnlyImagesWithIdentifierAndRenderableFilesGetThumbnails)
{
    items.addItem(std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::EmptyItem), MediaParams());
    items.addItem(std::make_shared<ImageMediaItem>(QUuid(), 2, 1, QSize(4, 4)), MediaParams());
    items.addImage(MediaParams(), 1);
    model->setWindow(&window);
    model->setSuspended(false);
    // Each of the three items becomes current in turn, with the window set and the model active,
    // and none may cause a request. The size change after the loop tries only the last one again.
    for (int row = 0; row < 3; ++row)
        items.selectionModel()->setCurrentIndex(items.index(row, 0), QItemSelectionModel::ClearAndSelect);
    model->setThumbnailSize(QSize(60, 60));
    EXPECT_TRUE(renderer.requests.isEmpty());
}

TEST_F(LayerThumbnailsTest, PicturesSurviveAnUnloadOfTheSameImageOnly)
{
    const int a = items.addImage(layeredEdit({"a", "b"}));
    const int b = items.addImage(layeredEdit({"c", "d"}));
    items.select({a}, a);
    model->setSuspended(false);
    model->setWindow(&window);
    renderer.succeed(lastId(), pairs(2, 0xff000010, 0xff000020));
    QItemSelectionModel *selection = items.selectionModel();

    // Moving to another image discards the pictures, so coming back to the first one also starts
    // without any.
    selection->setCurrentIndex(items.index(b, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(rowValue(0, Role::LayerThumbnailRole).isValid());
    selection->setCurrentIndex(items.index(a, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(rowValue(0, Role::LayerThumbnailRole).isValid());

    renderer.succeed(lastId(), pairs(2, 0xff000010, 0xff000020));
    // After the clear, lastId can only refer to the request that the timer sends.
    renderer.requests.clear();
    fireTimer();
    renderer.succeed(lastId(), pairs(2, 0xff000010, 0xff000020));
    // Unlike a switch to another image, a reset followed by the same image brings the pictures
    // back without a new answer.
    items.resetItems();
    selection->setCurrentIndex(items.index(a, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(colourOf(rowValue(1, Role::LayerThumbnailRole)), QRgb(0xff000011));
}
} // namespace
