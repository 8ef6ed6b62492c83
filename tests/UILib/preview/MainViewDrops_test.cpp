#include "FakeThumbnailList.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QMimeData> thumbnailDrag(const QList<QUuid>& ids, const QByteArray& type = "specifiedImages")
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("x-lumivane/type"), type);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QUuid& id : ids)
        stream << id;
    data->setData(QStringLiteral("serializedThumbnailModelPointers"), bytes);
    return data;
}

std::unique_ptr<QMimeData> presetDrag(const QByteArray& json)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("application/json"), json);
    return data;
}

// View 1 of a two-view area over four fake items.
class MainViewDropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(800, 600);
        widget->init(&list.model);
        widget->setThumbnailList(&list);
        widget->setLayout(MainWidget::Vertical);
        widget->show();
        widget->activate();
        list.click(0);
    }
    void TearDown() override { widget.reset(); }
    MainView* view() const { return widget->views().at(1); }
    QUuid idOf(int row) const
    {
        return list.model.index(row, 0).data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>()->id();
    }
    // A drag that enters the view and is dropped, as the window system
    // delivers them; true when the view took the drop.
    bool drop(const QMimeData* data)
    {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &event);
        return event.isAccepted();
    }

    RecordingRequestServer server;
    FakeThumbnailList list{4};
    std::unique_ptr<MainWidget> widget;
};

TEST_F(MainViewDropsTest, ThumbnailDragsAreTakenOnlyFromOurOwnWidgetsOnANormalViewWithItsBar)
{
    QWidget grid;  // stands for the thumbnail view the drag started in
    const auto data = thumbnailDrag({idOf(3), idOf(2)});
    EXPECT_TRUE(view()->acceptsDrop(data.get(), &grid));
    EXPECT_FALSE(view()->acceptsDrop(data.get(), nullptr));  // another program
    EXPECT_TRUE(view()->acceptsDrop(thumbnailDrag({idOf(3)}, "selectedImages").get(), &grid));
    view()->setAwaitingPreset(true);
    EXPECT_FALSE(view()->acceptsDrop(data.get(), &grid));
    view()->setAwaitingPreset(false);
    view()->setControlsVisible(false);
    EXPECT_FALSE(view()->acceptsDrop(data.get(), &grid));
    // A preset is taken by the same view either way.
    EXPECT_TRUE(view()->acceptsDrop(presetDrag(R"({"dragType":"preset","settingId":"p1"})").get(), nullptr));
}

TEST_F(MainViewDropsTest, TwoThumbnailsShowTheFirstAndBadPayloadsNameNothing)
{
    QSignalSpy dropped(view(), &MainView::thumbnailDropped);
    view()->handleDrop(thumbnailDrag({idOf(3), idOf(2)}).get());
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(FakeThumbnailList::row(dropped.first().first().value<ThumbnailModel*>()), 3);
    EXPECT_EQ(FakeThumbnailList::row(view()->thumbnailModel()), 3);
    EXPECT_TRUE(view()->isPinned());

    // Unknown ids, an empty list and a torn stream emit nothing.
    view()->handleDrop(thumbnailDrag({QUuid::createUuid()}).get());
    view()->handleDrop(thumbnailDrag({}).get());
    auto torn = thumbnailDrag({idOf(1)});
    torn->setData(QStringLiteral("serializedThumbnailModelPointers"),
                  torn->data(QStringLiteral("serializedThumbnailModelPointers")).left(9));
    EXPECT_TRUE(MainView::droppedItemIds(torn.get()).isEmpty());
    view()->handleDrop(torn.get());
    EXPECT_EQ(dropped.size(), 1);
}

TEST_F(MainViewDropsTest, OnlyAPresetDragWithASettingIdIsAPreset)
{
    struct Case {
        const char* json;
        bool preset;
    };
    const QList<Case> cases = {
        {R"({"dragType":"preset","settingId":"p1"})", true},
        {R"({"dragType":"preset","settingId":""})", false},
        {R"({"dragType":"look","settingId":"p1"})", false},
        {R"({"dragType":"preset"})", false},
        {R"({"dragType":"preset","settingId":"p1")", false},  // broken
        {R"(["preset","p1"])", false},
    };
    QSignalSpy presets(view(), &MainView::presetDropped);
    for (const Case& c : cases) {
        QString id;
        EXPECT_EQ(MainView::droppedPresetId(presetDrag(c.json).get(), id), c.preset) << c.json;
        EXPECT_EQ(drop(presetDrag(c.json).get()), c.preset) << c.json;
    }
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.first().first().toString(), QStringLiteral("p1"));
    // A file from the desktop is left to the window.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"))});
    EXPECT_FALSE(drop(&file));
}

}  // namespace

TEST_F(MainViewDropsTest, FilesDroppedOnAViewReachTheMainWindowWhereverTheViewIsShown)
{
    // Stands for the main window: takes file drags, as its import does.
    QList<QEvent::Type> seen;
    widget->setDropHandoff([&](QDropEvent* event) {
        seen << event->type();
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    });
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg"))});
    // The area is its own top-level window here, as when it is lent to the
    // second display: its parents never lead to the main window.
    ASSERT_TRUE(widget->isWindow());
    EXPECT_TRUE(drop(files.get()));
    EXPECT_EQ(seen, (QList<QEvent::Type>{QEvent::DragEnter, QEvent::Drop}));
    // A preset is the view's own and never reaches the window.
    seen.clear();
    const auto preset = presetDrag(R"({"dragType":"preset","settingId":"p1"})");
    ASSERT_TRUE(view()->acceptsDrop(preset.get(), nullptr));
    EXPECT_TRUE(drop(preset.get()));
    EXPECT_TRUE(seen.isEmpty());
    widget->setDropHandoff(nullptr);
}
