// Cells of files whose catalog data is not read yet, in a real folder made by
// ImageMagick and exiftool: a file with an Exif thumbnail and an Orientation
// tag shows its thumbnail upright at once, and the render of the read item
// replaces it; a file without one stays blank until it is read.
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "Importer.h"
#include "MediaCache.h"
#include "MediaItem.h"
#include "RenderManager.h"
#include "StyleManager.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderer.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGraphicsScene>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

enum Hue { Red, Green, Blue, Magenta, Other };

Hue hueOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > g + 60 && r > b + 60)
        return Red;
    if (b > r + 60 && b > g + 60)
        return Blue;
    if (g > r + 60 && g > b + 60)
        return Green;
    if (r > g + 60 && b > g + 60)
        return Magenta;
    return Other;
}

// A 3000 x 2000 photograph, red at the top and blue at the bottom. With a
// thumbnail, that is 160 x 107, green over magenta, and the file says it is
// to be shown turned a quarter clockwise (Orientation 6).
bool makePhoto(const QString& path, bool withThumbnail, const QString& scratch)
{
    if (QProcess::execute("convert", {"-size", "3000x2000", "gradient:#d02020-#2020d0", "-strip", "-quality", "90",
                                      path})
        != 0)
        return false;
    if (!withThumbnail)
        return true;
    const QString thumb = scratch + "/thumb.jpg";
    return QProcess::execute("convert", {"-size", "160x54", "xc:#20c020", "-size", "160x53", "xc:#c020c0",
                                         "-append", thumb})
               == 0
           && QProcess::execute("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb,
                                             "-Orientation#=6", path})
                  == 0;
}

class UnreadFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(makePhoto(folder.filePath("with.jpg"), true, folder.path()));
        ASSERT_TRUE(makePhoto(folder.filePath("without.jpg"), false, folder.path()));
        registerEditParameters();
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        MediaCache::Options options;
        options.workerCount = 2;
        options.ramCacheBytes = 256LL * 1048576;
        cache = std::make_unique<MediaCache>(options);
        manager = std::make_unique<RenderManager>(&items, cache.get());
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        scene.addItem(grid);
        grid->setNumColumns(2);
        grid->setViewportSize(QSize(400, 200));
        for (const char* name : {"with.jpg", "without.jpg"}) {
            // As a folder's scan first lists a file: its size and edit unknown.
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1));
            item->setFolder(folder.path());
            item->setFileName(QLatin1String(name));
            auto* row = new QStandardItem;
            row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
            items.appendRow(row);
            photos.push_back(item);
            grid->addRow();
        }
        for (int i = 0; i < 2; ++i) {
            models.push_back(std::make_unique<ThumbnailModel>(&items, QPersistentModelIndex(items.index(i, 0)),
                                                              renderer.get(), &controls));
            ThumbnailGraphicsWidget* cell = grid->acquireCell(i);
            cell->attach(models.back().get(), &frames[i]);
            models.back()->setSize(cell->size());
            cells.push_back(cell);
        }
    }

    void TearDown() override
    {
        for (ThumbnailGraphicsWidget* cell : cells)
            cell->detach();
        models.clear();
        renderer.reset();
        manager.reset();
        if (cache)
            cache->shutdown();
    }

    // The fill: the item takes what a read of its file and sidecar gives
    // (size, orientation, edit), as the scanner's fill does.
    void fill(int i)
    {
        const auto read = Importer::itemForFile(QFileInfo(photos[i]->filePath()), [] { return false; });
        ASSERT_TRUE(read && read->isRenderable());
        photos[i]->copyFileAndEditData(*read);
        photos[i]->setFilled(true);
        photos[i]->setLoaded(true);
        items.setData(items.index(i, 0), QVariant::fromValue(MediaItemPtr(photos[i])), RenderManager::MediaItemRole);
        // The view asks every revealed cell whose image changed for a render.
        models[i]->requestRender(true);
    }

    QImage draw()
    {
        QImage image(QSize(400, 200), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 400, 200), QRectF(0, 0, 400, 200));
        painter.end();
        return image;
    }

    // The hues at the left and right, top and bottom of cell i's image.
    struct Sides
    {
        Hue left, right, top, bottom;
    };
    Sides sidesOf(const QImage& image, int i)
    {
        const QRectF r = models[i]->imageRect().translated(cells[i]->pos());
        const int cx = int(r.center().x()), cy = int(r.center().y());
        return {hueOf(image.pixel(int(r.left()) + 6, cy)), hueOf(image.pixel(int(r.right()) - 6, cy)),
                hueOf(image.pixel(cx, int(r.top()) + 6)), hueOf(image.pixel(cx, int(r.bottom()) - 6))};
    }

    QTemporaryDir folder;
    QStandardItemModel items;
    std::vector<ImageMediaItemPtr> photos;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
    ThumbnailControlState controls{QStringLiteral("EmbeddedPreviewTest"), false};
    QGraphicsScene scene;
    ThumbnailGridGroup* grid = new ThumbnailGridGroup;
    std::vector<std::unique_ptr<ThumbnailModel>> models;
    ThumbnailControlFrame frames[2];
    std::vector<ThumbnailGraphicsWidget*> cells;
};

TEST_F(UnreadFolder, APreviewShowsUprightBeforeTheFillAndTheRenderReplacesIt)
{
    ThumbnailModel& with = *models[0];
    ThumbnailModel& without = *models[1];
    with.setRevealed(true);
    without.setRevealed(true);
    ASSERT_TRUE(waitFor([&] { return with.isShowingEmbeddedPreview() && !without.isEmbeddedPreviewPending(); },
                        20000));
    EXPECT_FALSE(with.hasRenderedImage());
    // Turned a quarter clockwise: portrait, the thumbnail's green top now at
    // the right and its magenta bottom at the left.
    EXPECT_GT(with.imageRect().height(), with.imageRect().width());
    const QImage before = UiGrab::ofImage(draw(), "before-fill").image();
    const Sides preview = sidesOf(before, 0);
    EXPECT_EQ(preview.left, Magenta);
    EXPECT_EQ(preview.right, Green);
    // No preview: a blank cell, not a picture of a broken file.
    EXPECT_TRUE(without.displayPixmap().isNull());
    EXPECT_FALSE(without.isShowingPlaceholder());
    EXPECT_FALSE(without.hasRenderedImage());

    fill(0);
    fill(1);
    // Once read, the unedited preview is gone at once.
    EXPECT_FALSE(with.isShowingEmbeddedPreview());
    renderer->setDetailedThumbnailsPermitted(true);
    auto detailed = [](const ThumbnailModel& m) {
        return m.hasRenderedImage() && !m.isFromThumbnailData() && !m.isRenderPending();
    };
    ASSERT_TRUE(waitFor([&] { return detailed(with) && detailed(without); }, 60000));
    EXPECT_FALSE(with.isShowingEmbeddedPreview());
    const QImage after = UiGrab::ofImage(draw(), "after-fill").image();
    // The image itself, turned the same way: red top at the right, blue at the left.
    EXPECT_GT(with.imageRect().height(), with.imageRect().width());
    const Sides turned = sidesOf(after, 0);
    EXPECT_EQ(turned.left, Blue);
    EXPECT_EQ(turned.right, Red);
    EXPECT_GT(without.imageRect().width(), without.imageRect().height());
    const Sides upright = sidesOf(after, 1);
    EXPECT_EQ(upright.top, Red);
    EXPECT_EQ(upright.bottom, Blue);
}

TEST_F(UnreadFolder, AReadItemWithoutAnEditShowsThePreviewTurnedAsItIsUntilItsFirstRender)
{
    ThumbnailModel& with = *models[0];
    fill(0);
    // Renders held: only the preview can come.
    manager->setPaused(true);
    with.setRevealed(true);
    ASSERT_TRUE(waitFor([&] { return with.isShowingEmbeddedPreview(); }, 20000));
    EXPECT_FALSE(with.hasRenderedImage());
    EXPECT_GT(with.imageRect().height(), with.imageRect().width());
    const Sides preview = sidesOf(UiGrab::ofImage(draw()).image(), 0);
    EXPECT_EQ(preview.left, Magenta);
    EXPECT_EQ(preview.right, Green);
    manager->setPaused(false);
    ASSERT_TRUE(waitFor([&] { return with.hasRenderedImage(); }, 60000));
    EXPECT_FALSE(with.isShowingEmbeddedPreview());
    const Sides render = sidesOf(draw(), 0);
    EXPECT_NE(render.left, Magenta);
    EXPECT_NE(render.right, Green);
}

// What the fill brings decides whether the preview may still stand for the
// item: never one turned otherwise than the item, never one of an edited item.
struct FillCase
{
    const char* what;
    int orientation;  // 0: as the file says
    bool edited;
    bool portrait;
};

class UnreadFolderFill : public UnreadFolder, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(UnreadFolderFill, AfterTheFillAPreviewIsOnlyShownTurnedAsTheItemIsAndNeverForAnEdit)
{
    const FillCase c = GetParam();
    ThumbnailModel& with = *models[0];
    bool filled = false;
    int wrong = 0;
    int shownAfterFill = 0;
    QObject::connect(&with, &ThumbnailModel::imageChanged, [&] {
        if (!filled || !with.isShowingEmbeddedPreview())
            return;
        ++shownAfterFill;
        const QRectF r = with.imageRect();
        wrong += c.edited || (r.height() > r.width()) != c.portrait ? 1 : 0;
    });
    manager->setPaused(true);
    with.setRevealed(true);
    ASSERT_TRUE(waitFor([&] { return with.isShowingEmbeddedPreview(); }, 20000));
    filled = true;
    fill(0);
    if (c.orientation)
        photos[0]->setOrientation(c.orientation);
    if (c.edited)
        photos[0]->params().setValue(fourCharCode("Expo"), 1.0);
    ASSERT_EQ(photos[0]->params().hasEdits(), c.edited);
    with.requestRender(true);
    EXPECT_FALSE(with.isShowingEmbeddedPreview());
    // Long enough for a preview read; renders still held.
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(shownAfterFill > 0, !c.edited);
    manager->setPaused(false);
    ASSERT_TRUE(waitFor([&] { return with.hasRenderedImage() && !with.isRenderPending(); }, 60000));
    EXPECT_FALSE(with.isShowingEmbeddedPreview());
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Fills, UnreadFolderFill,
                         ::testing::Values(FillCase{"AsTheFileSays", 0, false, true},
                                           FillCase{"UprightBySidecar", 1, false, false},
                                           FillCase{"Edited", 0, true, true}),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.what); });

}  // namespace
