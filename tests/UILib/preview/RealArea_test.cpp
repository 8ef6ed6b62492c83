#include "EditParameterTable.h"
#include "FakeThumbnailList.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "PreviewItem.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Six real JPEGs, each one flat grey of its own level (ImageMagick), shown
// by a preview area through the media cache.
class RealAreaTest : public ::testing::Test
{
protected:
    static constexpr int kCount = 6;
    // Grey levels far enough apart that JPEG rounding never mixes them up.
    static int level(int row) { return 20 + row * 40; }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        std::vector<std::shared_ptr<ImageMediaItem>> items;
        for (int row = 0; row < kCount; ++row) {
            const QString name = QStringLiteral("photo%1.jpg").arg(row);
            const QString grey = QStringLiteral("rgb(%1,%1,%1)").arg(level(row));
            ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                        {QStringLiteral("-size"), QStringLiteral("1200x800"),
                                         QStringLiteral("xc:%1").arg(grey), QDir(folder.path()).filePath(name)}),
                      0);
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(1200, 800));
            item->setFolder(folder.path());
            item->setFileName(name);
            items.push_back(item);
        }
        registerEditParameters();
        MediaCache::Options options;
        options.workerCount = 2;
        cache = std::make_unique<MediaCache>(options);
        list = std::make_unique<FakeThumbnailList>(items);
        widget = std::make_unique<MainWidget>(nullptr, cache.get());
        widget->resize(1000, 800);
        widget->init(&list->model);
        widget->setThumbnailList(list.get());
        widget->show();
        widget->activate();
    }
    void TearDown() override
    {
        widget.reset();
        list.reset();
        cache->shutdown();
    }

    // The grey level view i paints at its centre, -1 before a render.
    int paintedLevel(int i) const
    {
        PreviewItem* item = widget->views().at(i)->scene()->previewItem();
        const QImage image = item ? item->backgroundFittedPixmap().toImage() : QImage();
        return image.isNull() ? -1 : qGreen(image.pixel(image.width() / 2, image.height() / 2));
    }
    // Every view of the layout paints the file of its row.
    bool showsFiles(const QList<int>& rows) const
    {
        return waitFor(
            [&] {
                for (int i = 0; i < rows.size(); ++i) {
                    if (std::abs(paintedLevel(i) - level(rows.at(i))) > 4)
                        return false;
                }
                return true;
            },
            30000);
    }
    QList<int> shown() const
    {
        QList<int> rows;
        for (int i = 0; i < MainWidget::viewCount(widget->layout()); ++i)
            rows.append(FakeThumbnailList::row(widget->views().at(i)->thumbnailModel()));
        return rows;
    }

    QTemporaryDir folder;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<FakeThumbnailList> list;
    std::unique_ptr<MainWidget> widget;
};

TEST_F(RealAreaTest, PickedImagesShowInSingleThenInQuadWithAPinnedViewKeptWhileStepping)
{
    list->click(2);
    EXPECT_TRUE(showsFiles({2})) << paintedLevel(0);
    widget->setLayout(MainWidget::Quad);
    EXPECT_EQ(shown(), (QList<int>{2, 3, 4, 5}));
    EXPECT_TRUE(showsFiles({2, 3, 4, 5}));
    widget->views().at(0)->setPinned(true);
    // Stepping as Shift+wheel does: the pinned view keeps photo 2.
    emit widget->views().at(1)->scene()->prevRequested();
    emit widget->views().at(1)->scene()->prevRequested();
    EXPECT_EQ(list->current, 0);
    EXPECT_EQ(shown(), (QList<int>{2, 0, 1, 3}));
    EXPECT_TRUE(showsFiles({2, 0, 1, 3}));
    // The bars: view 1 shows the current item, the others neither current
    // nor selected; the lower two carry theirs at the bottom.
    EXPECT_EQ(widget->views().at(1)->highlightState(), 3);
    EXPECT_EQ(widget->views().at(0)->highlightState(), 1);
    EXPECT_EQ(widget->views().at(2)->controlsPosition(), 1);
    // Kept in the test program's folder for a look, never where the run started.
    widget->grab().save(UiGrab::keptPath(QStringLiteral("preview-area-quad")));
}

}  // namespace
