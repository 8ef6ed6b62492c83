#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "ThumbnailModel.h"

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
            cell->setData(QVariant::fromValue(MediaItemPtr(item)), MediaItemsModel::MediaItemRole);
            cell->appendRow(new QStandardItem);  // a child row: another parent
            model.appendRow({cell, new QStandardItem});
        }
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(1000, 800);
        widget->show();
        QCoreApplication::processEvents();
        view()->setModel(&model);
        thumbnail = std::make_unique<ThumbnailModel>(QPersistentModelIndex(model.index(1, 0)));
    }
    MainView* view() const { return widget->mainView(); }
    // Redraws that reached the item: requests after the first paint.
    int redraws()
    {
        QCoreApplication::processEvents();
        const int n = server.submitted.size();
        server.cancelRequests(view()->scene()->previewItem());
        return n;
    }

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
    redraws();
    server.submitted.clear();
    const QVector<int> edit = {MediaItemsModel::FileNameRole};
    emit model.dataChanged(model.index(0, 1), model.index(2, 1), edit);  // another column counts
    EXPECT_EQ(redraws(), 1);
    server.submitted.clear();
    const QModelIndex child = model.index(0, 0, model.index(1, 0));
    emit model.dataChanged(child, child, edit);  // another parent does not
    emit model.dataChanged(model.index(2, 0), model.index(2, 0), edit);  // another row does not
    EXPECT_EQ(redraws(), 0);
    emit model.dataChanged(model.index(1, 0), model.index(1, 0));  // no roles: redraw
    EXPECT_EQ(redraws(), 1);
}

TEST_F(MainViewTest, LoadingSomethingThatIsNoImageLeavesTheViewAsItWas)
{
    view()->load(thumbnail.get(), QPixmap());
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
    ASSERT_TRUE(server.answer(item->backgroundId(), QImage()));
    EXPECT_TRUE(view()->renderFailedNotice()->isVisible());
    EXPECT_EQ(view()->renderFailedNotice()->text(), QStringLiteral("Preview could not be rendered"));
    item->redraw();
    server.answerWith(item->backgroundId(), Qt::gray);
    EXPECT_FALSE(view()->renderFailedNotice()->isVisible());
}

TEST_F(MainViewTest, TheViewFollowsItsScreenAndTheSceneGetsTheProfile)
{
    QSignalSpy profile(widget.get(), &MainWidget::colorProfileChanged);
    widget->updateWindow();
    EXPECT_EQ(profile.count(), 1);
    EXPECT_NE(view()->windowColorProfile(), nullptr);
    EXPECT_EQ(view()->windowColorProfile(), widget->colorProfile());
}

}  // namespace
