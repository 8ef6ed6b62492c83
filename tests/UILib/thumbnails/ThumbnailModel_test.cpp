// One thumbnail's renders: the small speculative request while hidden, the
// cached pixmap on reveal, the detailed render after an embedded one, hiding
// cancels, the render of an unread item held until its read, the display
// mode each request was made under, and rotations that write the orientation
// and turn the pixmap as the geometry says.
#include "Analytics.h"
#include "ExifOrientationCases.h"
#include "FakeRequestServer.h"
#include "MediaFile.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "RenderManager.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlState.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

class ThumbnailModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
        row->setData(1, 273);
        items.appendRow(row);
        manager = std::make_unique<RenderManager>(&items, &server);
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        thumbnail = std::make_unique<ThumbnailModel>(&items, QPersistentModelIndex(items.index(0, 0)),
                                                     renderer.get(), &controls);
        // 300 x 300 in mini bars: the image area is (5, 21) 290 x 258.
        thumbnail->setSize(QSizeF(300, 300));
    }

    const MediaCacheRequest& lastRequest() const { return server.submitted.last().request; }

    void answer(QSize size, bool fromThumbnailData)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        if (fromThumbnailData)
            image.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("true"));
        ASSERT_TRUE(server.finish(manager.get(), server.submitted.last().identifier, image));
    }

    void answer(const QImage& image)
    {
        ASSERT_TRUE(server.finish(manager.get(), server.submitted.last().identifier, image));
    }

    ImageMediaItemPtr item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    QStandardItemModel items;
    FakeRequestServer server;
    ThumbnailControlState controls{QStringLiteral("ModelTest"), true};
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
    std::unique_ptr<ThumbnailModel> thumbnail;
};

TEST_F(ThumbnailModelTest, AHiddenThumbnailIsAskedForSmallInDevicePixels)
{
    EXPECT_EQ(thumbnail->imageArea(), QRect(5, 21, 290, 258));
    EXPECT_EQ(thumbnail->id(), item->id());
    thumbnail->setDisplayProfile(nullptr, 2.0);
    thumbnail->requestRender(true);
    ASSERT_EQ(server.submitted.size(), 1);
    // 200 device pixels a side: 100 logical at ratio 2.
    EXPECT_EQ(lastRequest().targetSize, QSize(200, 200));
    // A second ask while one is out folds into one later render.
    thumbnail->requestRender(true);
    EXPECT_EQ(server.submitted.size(), 1);
    answer(QSize(200, 133), false);
    EXPECT_EQ(server.submitted.size(), 2);
}

// A request made while one is out folds into one render after the answer,
// but not while rendering is paused: the paused request goes again on
// resume. An answer for another id leaves the model waiting.
TEST_F(ThumbnailModelTest, AnAskWhileOneIsOutIsDroppedWhilePausedAndAnotherIdsAnswerChangesNothing)
{
    thumbnail->setRevealed(true);
    ASSERT_EQ(server.submitted.size(), 1);
    const int asked = thumbnail->renderId();
    manager->setPaused(true);
    thumbnail->requestRender(true);
    manager->setPaused(false);
    ASSERT_EQ(server.submitted.size(), 1);
    QSignalSpy changed(thumbnail.get(), &ThumbnailModel::imageChanged);
    thumbnail->onThumbnailRendered(asked + 1, false, QPixmap(10, 10), false);
    EXPECT_EQ(thumbnail->renderId(), asked);
    EXPECT_FALSE(thumbnail->hasRenderedImage());
    EXPECT_EQ(changed.count(), 0);
    answer(QSize(290, 193), false);
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_TRUE(thumbnail->hasRenderedImage());
    EXPECT_EQ(server.submitted.size(), 1);
}

TEST_F(ThumbnailModelTest, AnEmbeddedAnswerIsFollowedByADetailedRenderOncePermitted)
{
    QSignalSpy changed(thumbnail.get(), &ThumbnailModel::imageChanged);
    thumbnail->setRevealed(true);
    ASSERT_EQ(server.submitted.size(), 1);
    EXPECT_EQ(lastRequest().targetSize, QSize(290, 258));
    EXPECT_TRUE(lastRequest().allowThumbnailData);
    answer(QSize(160, 107), true);
    EXPECT_TRUE(thumbnail->isFromThumbnailData());
    EXPECT_FALSE(thumbnail->displayPixmap().isNull());
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(thumbnail->isWaitingForDetail());
    EXPECT_EQ(server.submitted.size(), 1);
    // Permission for another item changes nothing.
    renderer->setDetailedThumbnailPermittedFor(QUuid::createUuid());
    EXPECT_EQ(server.submitted.size(), 1);
    renderer->setDetailedThumbnailPermittedFor(item->id());
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_FALSE(lastRequest().allowThumbnailData);
    EXPECT_FALSE(thumbnail->isWaitingForDetail());
    answer(QSize(290, 193), false);
    EXPECT_FALSE(thumbnail->isFromThumbnailData());
    // Fits the area's width: shown as rendered.
    EXPECT_EQ(thumbnail->displayPixmap().size(), QSize(290, 193));
    EXPECT_EQ(thumbnail->imageRect(), QRectF(5, 21 + (258 - 193) / 2.0, 290, 193));
}

TEST_F(ThumbnailModelTest, RevealingShowsTheCacheAtOnceAndKeepsItWhenAskedTo)
{
    renderer->renderCache()->insert(item->id(), QPixmap(290, 193), false, false);
    thumbnail->setRevealed(true);
    EXPECT_EQ(thumbnail->displayPixmap().size(), QSize(290, 193));
    EXPECT_EQ(server.submitted.size(), 1);

    ThumbnailModel again(&items, QPersistentModelIndex(items.index(0, 0)), renderer.get(), &controls);
    again.setSize(QSizeF(300, 300));
    again.setRevealed(true, true);
    EXPECT_FALSE(again.displayPixmap().isNull());
    EXPECT_EQ(server.submitted.size(), 1);
}

TEST_F(ThumbnailModelTest, HidingCancelsTheRenderAndDropsThePixmaps)
{
    thumbnail->setRevealed(true);
    const QVariant sent = server.submitted.last().identifier;
    thumbnail->setRevealed(false);
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_EQ(server.cancelled, QList<QVariant>{sent});
    EXPECT_TRUE(thumbnail->displayPixmap().isNull());
    QSignalSpy changed(thumbnail.get(), &ThumbnailModel::imageChanged);
    server.finish(manager.get(), sent, QImage(10, 10, QImage::Format_ARGB32));
    EXPECT_EQ(changed.count(), 0);
    // A hidden thumbnail holding a pixmap only marks its display stale.
    thumbnail->setSize(QSizeF(300, 300));
    EXPECT_EQ(server.submitted.size(), 1);
}

// A page torn down after the window's renderer, with a render asked for.
TEST_F(ThumbnailModelTest, HidingAfterTheRendererWentCancelsNothing)
{
    thumbnail->setRevealed(true);
    ASSERT_TRUE(thumbnail->isRenderPending());
    renderer.reset();
    thumbnail->setRevealed(false);
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_TRUE(server.cancelled.isEmpty());
}

TEST_F(ThumbnailModelTest, ARotationWritesTheOrientationAndTurnsThePixmap)
{
    // A turn pressed before the thumbnail has come is not lost: the item
    // turns, and the render that comes shows it.
    thumbnail->onRotateLeft();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 8);
    EXPECT_TRUE(thumbnail->renderedPixmap().isNull());
    thumbnail->setRevealed(true);
    answer(QSize(290, 193), false);
    thumbnail->onRotateLeft();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 3);
    EXPECT_EQ(thumbnail->renderedPixmap().size(), QSize(193, 290));
    thumbnail->onFlipHorizontally();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 4);
}

// Every turn from a thumbnail is a usage event of its own.
TEST_F(ThumbnailModelTest, EachTurnIsRecordedAsATransformEvent)
{
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    const struct
    {
        void (ThumbnailModel::*turn)();
        const char* name;
    } turns[] = {
        {&ThumbnailModel::onRotateLeft, "Rotate Left"},
        {&ThumbnailModel::onRotateRight, "Rotate Right"},
        {&ThumbnailModel::onFlipHorizontally, "Flip Horizontally"},
        {&ThumbnailModel::onFlipVertically, "Flip Vertically"},
    };
    for (const auto& turn : turns) {
        events.clear();
        (thumbnail.get()->*turn.turn)();
        ASSERT_EQ(events.count(), 1) << turn.name;
        EXPECT_EQ(events.first().at(0).toString(), QStringLiteral("Transform"));
        EXPECT_EQ(events.first().at(1).toString(), QLatin1String(turn.name));
    }
    Analytics::destroyInstance();
}

// While the crop and rotate tool has the image, no thumbnail turns.
TEST_F(ThumbnailModelTest, TurnsAreRefusedWhileTheCropToolIsOpen)
{
    bool cropping = true;
    ThumbnailModel::setTurnsRefused([&cropping] { return cropping; });
    // Also before the thumbnail has come.
    thumbnail->onRotateLeft();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 1);
    thumbnail->setRevealed(true);
    answer(QSize(290, 193), false);
    thumbnail->onRotateLeft();
    thumbnail->onRotateRight();
    thumbnail->onFlipHorizontally();
    thumbnail->onFlipVertically();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 1);
    EXPECT_EQ(thumbnail->renderedPixmap().size(), QSize(290, 193));
    cropping = false;
    thumbnail->onRotateRight();
    EXPECT_EQ(items.index(0, 0).data(273).toInt(), 6);
    EXPECT_EQ(thumbnail->renderedPixmap().size(), QSize(193, 290));
    ThumbnailModel::setTurnsRefused(nullptr);
}

TEST(ThumbnailModelOrientation, TablesTurnAndFlipEveryOrientation)
{
    // As the picture is shown: a mirrored picture (2) turned right is the
    // transverse one (7), and a picture turned right (6) mirrored left to
    // right is the transposed one (5).
    const int left[] = {8, 8, 5, 6, 7, 4, 1, 2, 3};
    const int right[] = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    const int horizontal[] = {2, 2, 1, 4, 3, 6, 5, 8, 7};
    const int vertical[] = {4, 4, 3, 2, 1, 8, 7, 6, 5};
    for (int o = 0; o <= 8; ++o) {
        EXPECT_EQ(ThumbnailModel::rotatedLeft(o), left[o]) << o;
        EXPECT_EQ(ThumbnailModel::rotatedRight(o), right[o]) << o;
        EXPECT_EQ(ThumbnailModel::flippedHorizontally(o), horizontal[o]) << o;
        EXPECT_EQ(ThumbnailModel::flippedVertically(o), vertical[o]) << o;
        if (o >= 1) {
            // Four left turns come back; a right turn undoes a left one.
            EXPECT_EQ(ThumbnailModel::rotatedRight(ThumbnailModel::rotatedLeft(o)), o);
        }
    }
    for (int bad : {9, -1})
        EXPECT_EQ(ThumbnailModel::rotatedLeft(bad) + ThumbnailModel::rotatedRight(bad)
                      + ThumbnailModel::flippedHorizontally(bad) + ThumbnailModel::flippedVertically(bad),
                  0);
    bool h = true;
    bool v = true;
    ThumbnailModel::flipRelation(5, 6, h, v);
    EXPECT_TRUE(h);
    EXPECT_FALSE(v);
    ThumbnailModel::flipRelation(7, 6, h, v);
    EXPECT_FALSE(h);
    EXPECT_TRUE(v);
    ThumbnailModel::flipRelation(0, 2, h, v);
    EXPECT_FALSE(h || v);
}

// --- Turns and flips against the geometry: the shown picture of every
// orientation is turned as the user asks, and the orientation the table
// gives must show exactly that picture, which the cell shows at once.

// A picture as samples, row by row.
struct Grid
{
    int width;
    std::vector<int> samples;
    int height() const { return int(samples.size()) / width; }
    int at(int row, int column) const { return samples.at(std::size_t(row * width + column)); }
    bool operator==(const Grid& other) const { return width == other.width && samples == other.samples; }
};

Grid uprightFor(int orientation)
{
    for (const ExifOrientationCase& shown : exifOrientationCases())
        if (shown.code == (orientation == 0 ? 1 : orientation))
            return {shown.width, shown.expected};
    return {0, {}};
}

enum class Turn { Left, Right, Horizontal, Vertical };

Grid turned(const Grid& from, Turn turn)
{
    const int w = from.width;
    const int h = from.height();
    const bool quarter = turn == Turn::Left || turn == Turn::Right;
    Grid to{quarter ? h : w, {}};
    const int rows = quarter ? w : h;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < to.width; ++c) {
            switch (turn) {
            case Turn::Left: to.samples.push_back(from.at(c, w - 1 - r)); break;
            case Turn::Right: to.samples.push_back(from.at(h - 1 - c, r)); break;
            case Turn::Horizontal: to.samples.push_back(from.at(r, w - 1 - c)); break;
            case Turn::Vertical: to.samples.push_back(from.at(h - 1 - r, c)); break;
            }
        }
    }
    return to;
}

// The orientation code whose upright picture is this one; 0 for none.
int codeShowing(const Grid& picture)
{
    for (int code = 1; code <= 8; ++code)
        if (uprightFor(code) == picture)
            return code;
    return 0;
}

constexpr int Block = 10;

QRgb colourOf(int sample)
{
    return qRgb(sample * 20, 250 - sample * 20, 128);
}

QImage imageOf(const Grid& picture)
{
    QImage image(picture.width * Block, picture.height() * Block, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colourOf(picture.at(y / Block, x / Block)));
    return image;
}

// The samples read back at the middle of each block.
Grid gridOf(const QImage& image)
{
    Grid picture{image.width() / Block, {}};
    for (int r = 0; r < image.height() / Block; ++r) {
        for (int c = 0; c < picture.width; ++c) {
            const QRgb pixel = image.pixel(c * Block + Block / 2, r * Block + Block / 2);
            picture.samples.push_back(qRed(pixel) / 20);
        }
    }
    return picture;
}

struct TurnCase
{
    Turn turn;
    void (ThumbnailModel::*slot)();
    int (*table)(int);
};

const TurnCase turnCases[] = {
    {Turn::Left, &ThumbnailModel::onRotateLeft, &ThumbnailModel::rotatedLeft},
    {Turn::Right, &ThumbnailModel::onRotateRight, &ThumbnailModel::rotatedRight},
    {Turn::Horizontal, &ThumbnailModel::onFlipHorizontally, &ThumbnailModel::flippedHorizontally},
    {Turn::Vertical, &ThumbnailModel::onFlipVertically, &ThumbnailModel::flippedVertically},
};

class ThumbnailTurnGeometry : public ThumbnailModelTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThumbnailTurnGeometry, TheNewOrientationShowsThePictureAsTurned)
{
    const int from = GetParam();
    for (const TurnCase& turn : turnCases) {
        const int name = int(turn.turn);
        items.setData(items.index(0, 0), from, 273);
        thumbnail->refresh();
        ASSERT_TRUE(thumbnail->isRenderPending()) << name;
        answer(imageOf(uprightFor(from)));
        ASSERT_FALSE(thumbnail->isRenderPending()) << name;
        const int expected = codeShowing(turned(uprightFor(from), turn.turn));
        ASSERT_NE(expected, 0) << name;
        EXPECT_EQ(turn.table(from), expected) << "from " << from << ", turn " << name;
        (thumbnail.get()->*turn.slot)();
        EXPECT_EQ(items.index(0, 0).data(273).toInt(), expected) << "from " << from << ", turn " << name;
        // Shown at once as the next render of the new orientation will be.
        EXPECT_TRUE(gridOf(thumbnail->renderedPixmap().toImage()) == uprightFor(expected))
            << "from " << from << ", turn " << name;
    }
    // A flip is what flipRelation reports between the two orientations.
    if (from >= 1) {
        bool horizontal = false;
        bool vertical = false;
        ThumbnailModel::flipRelation(from, codeShowing(turned(uprightFor(from), Turn::Horizontal)), horizontal,
                                     vertical);
        EXPECT_TRUE(horizontal && !vertical) << from;
        ThumbnailModel::flipRelation(from, codeShowing(turned(uprightFor(from), Turn::Vertical)), horizontal,
                                     vertical);
        EXPECT_TRUE(vertical && !horizontal) << from;
    }
}

// 0 (never set) turns as 1 does.
INSTANTIATE_TEST_SUITE_P(EveryOrientation, ThumbnailTurnGeometry, ::testing::Range(0, 9));

// --- An item whose file is not read yet (as a folder's scan first lists it:
// size and edit unknown) is asked for like any other; the render waits for
// the read and is sent once the items model reports it, with the read item.
class UnreadThumbnailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        item->setFileName(QStringLiteral("unread.jpg"));
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
        items.appendRow(row);
        manager = std::make_unique<RenderManager>(&items, &server);
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        thumbnail = std::make_unique<ThumbnailModel>(&items, QPersistentModelIndex(items.index(0, 0)),
                                                     renderer.get(), &controls);
        // 300 x 300 in mini bars: the image area is 290 x 258.
        thumbnail->setSize(QSizeF(300, 300));
    }

    void read(int fileValidity = MediaFile::kValid)
    {
        item->setImageSize(QSize(600, 400));
        item->setMediaFileValidity(fileValidity);
        item->setFilled(true);
    }
    void reportRead()
    {
        emit items.dataChanged(items.index(0, 0), items.index(0, 0), {MediaItemsModel::ItemFilledRole});
    }

    const RenderManager::PendingRender* pending() const { return manager->pendingRender(thumbnail->renderId()); }

    ImageMediaItemPtr item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    QStandardItemModel items;
    FakeRequestServer server;
    ThumbnailControlState controls{QStringLiteral("UnreadTest"), true};
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
    std::unique_ptr<ThumbnailModel> thumbnail;
};

struct UnreadCase
{
    const char* what;
    bool revealed;
    double ratio;
    QSize devicePixels;  // what the render is asked for
};

class UnreadThumbnailRequest : public UnreadThumbnailTest, public ::testing::WithParamInterface<UnreadCase>
{
};

TEST_P(UnreadThumbnailRequest, IsMadeAtOnceAndSentOnceTheReadIsReported)
{
    const UnreadCase c = GetParam();
    ASSERT_FALSE(item->isFilled());
    thumbnail->setDisplayProfile(nullptr, c.ratio);
    QList<bool> speculative;
    QObject::connect(renderer.get(), &ThumbnailRenderer::thumbnailRendered,
                     [&](int, bool, QPixmap, bool guess) { speculative << guess; });
    if (c.revealed)
        thumbnail->setRevealed(true);
    else
        thumbnail->requestRender(true);
    ASSERT_TRUE(thumbnail->isRenderPending());
    ASSERT_NE(pending(), nullptr);
    EXPECT_EQ(pending()->request.targetSize, c.devicePixels);
    // Held: the file's edit is not known yet.
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_TRUE(renderer->isWaitingForItem(thumbnail->renderId()));
    EXPECT_FALSE(thumbnail->isShowingPlaceholder());

    read();
    reportRead();
    ASSERT_EQ(server.submitted.size(), 1);
    EXPECT_EQ(server.submitted.at(0).item->id(), item->id());
    EXPECT_EQ(server.submitted.at(0).item->imageSize(), QSize(600, 400));
    // The view asks the revealed cell of a read item for a render: the one
    // on its way already renders the read item.
    thumbnail->requestRender(true);
    EXPECT_EQ(server.submitted.size(), 1);
    QImage image(c.devicePixels.width(), c.devicePixels.width() * 2 / 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(server.finish(manager.get(), server.submitted.at(0).identifier, image));
    EXPECT_EQ(speculative, QList<bool>({!c.revealed}));
    EXPECT_TRUE(thumbnail->hasRenderedImage());
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_EQ(server.submitted.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadThumbnailRequest,
                         ::testing::Values(UnreadCase{"HiddenIsSmall", false, 1.0, QSize(200, 200)},
                                           UnreadCase{"HiddenAtRatioTwoIsSmallInDevicePixels", false, 2.0,
                                                      QSize(200, 200)},
                                           UnreadCase{"RevealedTakesTheImageArea", true, 1.0, QSize(290, 258)}),
                         [](const ::testing::TestParamInfo<UnreadCase>& info) { return std::string(info.param.what); });

// Read without a report from the items model: the held request would wait
// for ever, so the next ask goes with the read item instead.
TEST_F(UnreadThumbnailTest, AReadTheModelDidNotReportIsAskedForAgainWithTheReadItem)
{
    thumbnail->setRevealed(true);
    const int held = thumbnail->renderId();
    ASSERT_NE(held, -1);
    read();
    thumbnail->requestRender(true);
    EXPECT_EQ(manager->pendingRender(held), nullptr);
    ASSERT_EQ(server.submitted.size(), 1);
    EXPECT_EQ(server.submitted.at(0).identifier.toInt(), thumbnail->renderId());
    EXPECT_EQ(server.submitted.at(0).item->imageSize(), QSize(600, 400));
    EXPECT_EQ(server.submitted.at(0).request.targetSize, QSize(290, 258));
}

// The read finds the file unusable: no render is sent, the cell shows why.
TEST_F(UnreadThumbnailTest, AFileTheReadFindsUnusableShowsItsPlaceholder)
{
    thumbnail->setRevealed(true);
    ASSERT_TRUE(thumbnail->isRenderPending());
    read(1);
    reportRead();
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_TRUE(thumbnail->isShowingPlaceholder());
    EXPECT_FALSE(thumbnail->displayPixmap().isNull());
    // Asked again, it stays so without a request.
    thumbnail->requestRender(true);
    EXPECT_FALSE(thumbnail->isRenderPending());
    EXPECT_TRUE(thumbnail->isShowingPlaceholder());
}

// --- The display mode a render was asked under: the browser's display
// parameters of the current item at the time of the request.
class ThumbnailDisplayModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        while (items.rowCount() > 0)
            items.removeMediaItemAt(items.index(0, 0));
        shown->setFilled(true);
        other->setFilled(true);
        items.appendMediaItem(shown);
        items.appendMediaItem(other);
        manager = std::make_unique<RenderManager>(&items, &server);
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        for (int row = 0; row < 2; ++row) {
            thumbnails[row] = std::make_unique<ThumbnailModel>(&items, QPersistentModelIndex(items.index(row, 0)),
                                                               renderer.get(), &controls);
            thumbnails[row]->setSize(QSizeF(300, 300));
        }
        items.selectionModel()->setCurrentIndex(items.index(0, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(items.setData(items.index(0, 0), MediaItemsModel::LayerMaskDisplayMode,
                                  MediaItemsModel::DisplayModeRole));
    }

    ImageMediaItemPtr shown = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    ImageMediaItemPtr other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    SimpleMediaItemsModel items;
    FakeRequestServer server;
    ThumbnailControlState controls{QStringLiteral("DisplayModeTest"), true};
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
    std::unique_ptr<ThumbnailModel> thumbnails[2];
};

TEST_F(ThumbnailDisplayModeTest, ARequestRecordsTheModeUntilItIsAnsweredOrCancelled)
{
    ThumbnailModel& current = *thumbnails[0];
    EXPECT_EQ(current.displayModeAtRequest(), 0);
    current.setRevealed(true);
    ASSERT_TRUE(current.isRenderPending());
    EXPECT_EQ(current.displayModeAtRequest(), MediaItemsModel::LayerMaskDisplayMode);
    // The record is of the request: a later change of the mode leaves it.
    items.setData(items.index(0, 0), 0, MediaItemsModel::DisplayModeRole);
    EXPECT_EQ(current.displayModeAtRequest(), MediaItemsModel::LayerMaskDisplayMode);
    QImage image(290, 193, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(server.finish(manager.get(), server.submitted.last().identifier, image));
    EXPECT_FALSE(current.isRenderPending());
    EXPECT_EQ(current.displayModeAtRequest(), 0);

    items.setData(items.index(0, 0), MediaItemsModel::LayerMaskDisplayMode, MediaItemsModel::DisplayModeRole);
    current.refresh();
    ASSERT_TRUE(current.isRenderPending());
    EXPECT_EQ(current.displayModeAtRequest(), MediaItemsModel::LayerMaskDisplayMode);
    current.cancelRender();
    EXPECT_EQ(current.displayModeAtRequest(), 0);
}

TEST_F(ThumbnailDisplayModeTest, AnItemThatIsNotCurrentIsAskedForInNoMode)
{
    thumbnails[1]->setRevealed(true);
    ASSERT_TRUE(thumbnails[1]->isRenderPending());
    EXPECT_EQ(thumbnails[1]->displayModeAtRequest(), 0);
}

}  // namespace
