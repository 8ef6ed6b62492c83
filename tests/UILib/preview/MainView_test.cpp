/*
 * Checks one view of the preview area inside a real MainWidget whose render requests go to a
 * recording server, so an image or a failure arrives when a test answers a request itself. The
 * tests share a three-row model and a thumbnail of its row 1. They load that thumbnail, change the
 * model, the thumbnail, the crop hooks or the server's answer, and read the outcome from the view,
 * its scene and its preview item. Requests can come from queued paint work, so several tests run
 * the event loop before looking for one. The crop hooks and the task tracker are process-wide, so
 * the tests that use them set them back.
 */
#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "TaskTracker.h"
#include "ThumbnailModel.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A main widget over a recording server, a two-level model whose rows 0..2
// of the top level hold image items, and a thumbnail of row 1.
class MainViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int row = 0; row < 3; ++row) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
            auto* cell = new QStandardItem;
            // The variant must hold the base type MediaItemPtr, because readers ask for
            // value<MediaItemPtr>(). A variant holding a pointer to the derived class would give
            // them null.
            cell->setData(QVariant::fromValue(MediaItemPtr(item)), MediaItemsModel::MediaItemRole);
            cell->appendRow(new QStandardItem);  // a child row: another parent
            model.appendRow({cell, new QStandardItem});
        }
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(1000, 800);
        widget->show();
        QCoreApplication::processEvents();
        view()->setModel(&model);
        // The model is filled first, since a persistent index needs an existing row to stand for.
        thumbnail = std::make_unique<ThumbnailModel>(QPersistentModelIndex(model.index(1, 0)));
    }
    MainView* view() const { return widget->mainView(); }
    // Redraws that reached the item: requests after the first paint.
    int redraws()
    {
        QCoreApplication::processEvents();
        // The count is the whole recorded list, not a difference, and cancelling comes after it. A
        // caller that has seen requests must clear server.submitted before the next change, or the
        // old ones are counted again.
        const int n = server.submitted.size();
        server.cancelRequests(view()->scene()->previewItem());
        return n;
    }

    // Members are destroyed in reverse order, so the thumbnail and the widget go before the server
    // and the model they refer to.
    QStandardItemModel model;
    RecordingRequestServer server;
    std::unique_ptr<MainWidget> widget;
    std::unique_ptr<ThumbnailModel> thumbnail;
};

TEST_F(MainViewTest, NamesFollowTheIndex)
{
    EXPECT_EQ(view()->objectName(), QStringLiteral("MainView-0"));
    EXPECT_EQ(view()->graphicsView()->objectName(), QStringLiteral("graphicsView"));
    EXPECT_EQ(view()->scene()->objectName(), QStringLiteral("MainScene-0"));
}

TEST_F(MainViewTest, OnlyChangesOfTheShownRowInItsParentRedraw)
{
    view()->load(thumbnail.get(), QPixmap());
    ASSERT_NE(view()->scene()->previewItem(), nullptr);
    // Uses up the requests of the first paint, so that they are not taken for redraws caused by
    // the edits below.
    redraws();
    server.submitted.clear();
    const QVector<int> edit = {MediaItemsModel::FileNameRole};
    // The range runs over rows 0 to 2, so it covers the shown row 1 although neither corner lies
    // on it.
    emit model.dataChanged(model.index(0, 1), model.index(2, 1), edit);  // another column counts
    EXPECT_EQ(redraws(), 1);
    server.submitted.clear();
    const QModelIndex child = model.index(0, 0, model.index(1, 0));
    emit model.dataChanged(child, child, edit);  // another parent does not
    emit model.dataChanged(model.index(2, 0), model.index(2, 0), edit);  // another row does not
    EXPECT_EQ(redraws(), 0);
    // In Qt an empty role list means that any role may have changed. The list of requests needs no
    // clearing here, because the check before found it empty.
    emit model.dataChanged(model.index(1, 0), model.index(1, 0));  // no roles: redraw
    EXPECT_EQ(redraws(), 1);
}

TEST_F(MainViewTest, LoadingSomethingThatIsNoImageLeavesTheViewAsItWas)
{
    view()->load(thumbnail.get(), QPixmap());
    // Kept to compare identity at the end: a refused load has to leave the very same preview item
    // in the scene, not an equal one built again.
    PreviewItem* shown = view()->scene()->previewItem();
    model.setData(model.index(2, 0), QVariant::fromValue(MediaItemPtr(std::make_shared<MediaItem>(QUuid::createUuid(), 0))),
                  MediaItemsModel::MediaItemRole);
    ThumbnailModel notAnImage{QPersistentModelIndex(model.index(2, 0))};
    view()->load(&notAnImage, QPixmap());
    ThumbnailModel invalid{QPersistentModelIndex()};
    view()->load(&invalid, QPixmap());
    view()->load(nullptr, QPixmap());
    EXPECT_EQ(view()->scene()->previewItem(), shown);
    EXPECT_EQ(view()->thumbnailModel(), thumbnail.get());
}

TEST_F(MainViewTest, TheCurrentThumbnailBringsTheToolItems)
{
    // The tool lives on the stack, while a graphics item deletes its children. It therefore has to
    // leave the preview item before unload() lets that item go, which setCurrent(false) brings
    // about below.
    QGraphicsRectItem tool(0, 0, 10, 10);
    widget->setToolItems({&tool});
    thumbnail->setCurrent(true);
    view()->load(thumbnail.get(), QPixmap());
    EXPECT_TRUE(view()->hostsToolItems());
    EXPECT_EQ(tool.parentItem(), view()->scene()->previewItem());
    thumbnail->setCurrent(false);
    EXPECT_FALSE(view()->hostsToolItems());
    EXPECT_EQ(tool.parentItem(), nullptr);
    view()->unload(false);
    EXPECT_EQ(view()->thumbnailModel(), nullptr);
    EXPECT_EQ(view()->scene()->previewItem(), nullptr);
}

TEST_F(MainViewTest, AFailedRenderShowsTheNoticeUntilTheNextSuccess)
{
    view()->load(thumbnail.get(), QPixmap());
    QCoreApplication::processEvents();
    PreviewItem* item = view()->scene()->previewItem();
    // A null image is the failed answer. It carries no reason, so the notice shows its fixed text
    // alone, without the colon and reason of the next test.
    ASSERT_TRUE(server.answer(item->backgroundId(), QImage()));
    EXPECT_TRUE(view()->renderFailedNotice()->isVisible());
    EXPECT_EQ(view()->renderFailedNotice()->text(), QStringLiteral("Preview could not be rendered"));
    item->redraw();
    server.answerWith(item->backgroundId(), Qt::gray);
    EXPECT_FALSE(view()->renderFailedNotice()->isVisible());
}

// A job that made nothing (a picture too large to decode whole, say) is a
// failed render too, and the notice says why as the job said it.
TEST_F(MainViewTest, ARenderThatMadeNothingShowsItsReason)
{
    view()->load(thumbnail.get(), QPixmap());
    QCoreApplication::processEvents();
    PreviewItem* item = view()->scene()->previewItem();
    const QString why = QStringLiteral("the image is too large to show at full size: decoding it needs 4578 MB, "
                                       "more than the 2048 MB of the Image RAM Cache");
    ASSERT_TRUE(server.answerNothingMade(item->backgroundId(), why));
    EXPECT_TRUE(item->renderFailed());
    EXPECT_TRUE(view()->renderFailedNotice()->isVisible());
    EXPECT_EQ(view()->renderFailedNotice()->text(), QStringLiteral("Preview could not be rendered: ") + why);
    // However long, the reason stays within the view.
    EXPECT_LE(view()->renderFailedNotice()->width(), view()->width());
    item->redraw();
    server.answerWith(item->backgroundId(), Qt::gray);
    EXPECT_FALSE(view()->renderFailedNotice()->isVisible());
}

TEST_F(MainViewTest, TheViewFollowsItsScreenAndTheSceneGetsTheProfile)
{
    // The spy starts after SetUp has shown the widget, so the count of 1 covers updateWindow()
    // alone.
    QSignalSpy profile(widget.get(), &MainWidget::colorProfileChanged);
    widget->updateWindow();
    EXPECT_EQ(profile.count(), 1);
    EXPECT_NE(view()->windowColorProfile(), nullptr);
    EXPECT_EQ(view()->windowColorProfile(), widget->colorProfile());
}

TEST_F(MainViewTest, AGlobalPointMapsToItsPlaceInTheImage)
{
    MainScene* scene = view()->scene();
    EXPECT_EQ(scene->mapGlobalToImage(false, 0, 0), QPointF(-1, -1)) << "nothing shown";
    view()->load(thumbnail.get(), QPixmap());
    PreviewItem* item = scene->previewItem();
    ASSERT_NE(item, nullptr);
    // Scene coordinates are used directly as view pixels, so this holds only while the two
    // coincide. Rounding to whole pixels is why the results are compared with a tolerance.
    const auto globalOf = [&](const QPointF& imagePoint) {
        return view()->graphicsView()->mapToGlobal(item->mapToScene(imagePoint).toPoint());
    };
    // A quarter across and half down the 4000 x 3000 image.
    const QPoint inside = globalOf(QPointF(1000, 1500));
    // The answer is a fraction of the image: 1000 / 4000 = 0.25 across and 1500 / 3000 = 0.5 down.
    // The first argument asks for clipping, which turns a point outside the image into (-1, -1).
    const QPointF mapped = scene->mapGlobalToImage(true, inside.x(), inside.y());
    EXPECT_NEAR(mapped.x(), 0.25, 0.002);
    EXPECT_NEAR(mapped.y(), 0.5, 0.002);
    // Left of the image, in the view's margin: clipped, or below 0.
    const QPoint margin = globalOf(QPointF(-200, 1500));
    EXPECT_EQ(scene->mapGlobalToImage(true, margin.x(), margin.y()), QPointF(-1, -1));
    // Without clipping the fraction runs on past the edge: -200 / 4000 is about -0.05 across,
    // while the height stays at 0.5.
    const QPointF unclipped = scene->mapGlobalToImage(false, margin.x(), margin.y());
    EXPECT_LT(unclipped.x(), 0);
    EXPECT_NEAR(unclipped.y(), 0.5, 0.002);
    // Outside the view altogether.
    const QPoint away = view()->graphicsView()->mapToGlobal(QPoint(-50, 100));
    EXPECT_EQ(scene->mapGlobalToImage(true, away.x(), away.y()), QPointF(-1, -1));
}

TEST_F(MainViewTest, LoadingIsTimedFromTheLoadToTheFittedRender)
{
    const auto shown = std::dynamic_pointer_cast<ImageMediaItem>(
        model.index(1, 0).data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
    ASSERT_NE(shown, nullptr);
    shown->setFileName(QStringLiteral("IMG_1.jpg"));
    TaskTracker::setEnabled(true);
    QSignalSpy finished(TaskTracker::instance(), &TaskTracker::taskFinished);
    view()->load(thumbnail.get(), QPixmap());
    ASSERT_TRUE(waitFor([&] { return server.pending(view()->scene()->previewItem()->backgroundId()) != nullptr; }));
    // Asking for the render ends no task. Both the load and the request are finished by the answer
    // below.
    EXPECT_EQ(finished.count(), 0);
    server.answerWith(view()->scene()->previewItem()->backgroundId(), Qt::gray);
    TaskTracker::setEnabled(false);
    QStringList tasks;
    // One entry of the spy is the argument list of one emission, and its first argument is the
    // task's name. Other tasks may finish too, so the names are looked up rather than compared as
    // a whole list.
    for (const QList<QVariant>& call : finished)
        tasks << call.at(0).toString();
    EXPECT_TRUE(tasks.contains(QStringLiteral("MainView Load IMG_1.jpg"))) << tasks.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(tasks.contains(QStringLiteral("Request backgroundFitted")));
}

TEST_F(MainViewTest, AnActiveCropGoesOnWithTheNewImageAndEndsWhenTheViewLetsGo)
{
    int restarts = 0;
    int finishes = 0;
    bool cropping = true;
    // The hooks capture locals of this test by reference, so PreviewHooks::reset() has to run
    // before the test returns.
    PreviewHooks::setCropToolActive([&] { return cropping; });
    PreviewHooks::setRestartCropTool([&] { ++restarts; });
    PreviewHooks::setFinishCropTool([&] { ++finishes; });
    QGraphicsRectItem tool(0, 0, 10, 10);
    widget->setToolItems({&tool});
    thumbnail->setCurrent(true);
    view()->load(thumbnail.get(), QPixmap());
    EXPECT_EQ(restarts, 1) << "the first image under the crop tool";
    ThumbnailModel next{QPersistentModelIndex(model.index(2, 0))};
    next.setCurrent(true);
    view()->load(&next, QPixmap());
    EXPECT_EQ(restarts, 2) << "the next image replaces it in place";
    EXPECT_EQ(finishes, 0);
    next.setCurrent(false);  // another view takes the current image
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(view()->hostsToolItems());
    next.setCurrent(true);
    EXPECT_EQ(restarts, 3);
    // Without a crop in progress nothing is asked of the tool.
    cropping = false;
    next.setCurrent(false);
    view()->load(thumbnail.get(), QPixmap());
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(finishes, 1);
    PreviewHooks::reset();
    // The last load gave the view a current thumbnail again, so the tool is let go here, while it
    // still exists on the stack.
    view()->unload(false);
}

}  // namespace
