// The thumbnail cell in a grid scene, drawn and probed: tiles where the grid
// puts them, the selected and current backgrounds, the colour-label tint,
// the picked and plain frames, the rejected veil and the cut dashes; and its
// clicks, double clicks and drags.
#include "CopyPaster.h"
#include "FakeRequestServer.h"
#include "MediaItem.h"
#include "RenderManager.h"
#include "StyleManager.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailLinearGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Gives an invalid QColor while there is no StyleManager. Such a colour reads as (0, 0, 0), so a
// probe of an unpainted black pixel would match it; a test that relies on these colours should
// first assert that one of them is valid, as the tiles test does.
QColor palette(const char* name)
{
    return StyleManager::instance() ? StyleManager::instance()->color(QLatin1String(name)) : QColor();
}

// Compares red, green and blue separately and ignores alpha. The default tolerance of 2 absorbs
// the rounding of blended colours; negated with a large tolerance it says that a pixel is clearly
// some other colour.
bool near(QRgb actual, const QColor& expected, int tolerance = 2)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
           && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

// A QRgb streamed into a failure message would print as one large number, so the channels are
// spelled out, for example (0, 153, 0).
std::string describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour)).toStdString();
}

// Three cells of 100 x 100 in a grid 300 wide; every image 90 x 60, which
// fits the image area (5, 5, 90, 90) as it is and sits at (5, 20).
class CellScene : public ::testing::Test
{
protected:
    // StripScene overrides this to run the same build with another group and other sizes, so the
    // setup itself stays in build().
    void SetUp() override { build(grid, QSize(300, 100), QSize(90, 60)); }

    // Fills the scene in two passes: first the items, their cached pictures and the layout rows,
    // then a thumbnail model and a cell for each row. The second pass depends on the first, since
    // a persistent index needs its row and acquireCell(i) needs the layout to have a tile i.
    void build(ThumbnailGroup* group, const QSize& viewport, const QSize& imageSize)
    {
        MediaItem::registerMetaType();
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        manager = std::make_unique<RenderManager>(&items, &server);
        renderer = std::make_unique<ThumbnailRenderer>(manager.get());
        scene.addItem(group);
        // Addresses are compared here, so the grid must still be alive; it is deleted in the other
        // branch, after the comparison.
        if (group == grid) {
            grid->setNumColumns(3);
        } else {
            // A scene owns the items added to it and nothing else. The grid made by the member
            // initialiser was never added in this case, so it would leak if it were not deleted
            // here.
            delete grid;  // the strip's scene has no grid
            grid = nullptr;
        }
        group->setViewportSize(viewport);
        const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
        for (int i = 0; i < 3; ++i) {
            // 900 x 600 has the same 3:2 shape as the 90 x 60 test picture, so the picture agrees
            // with the size its item claims.
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(900, 600));
            auto* row = new QStandardItem;
            row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
            items.appendRow(row);
            QPixmap pixmap(imageSize);
            pixmap.fill(colours[i]);
            // The picture goes into the cache under the item's id before a thumbnail model exists.
            // The cells can then show it without a render, which the fake server would not answer
            // by itself.
            renderer->renderCache()->insert(item->id(), pixmap, false, false);
            group->addRow();
        }
        for (int i = 0; i < 3; ++i) {
            models.push_back(std::make_unique<ThumbnailModel>(&items, QPersistentModelIndex(items.index(i, 0)),
                                                              renderer.get(), &controls));
            models.back()->setCopyPaster(&paster);
            ThumbnailGraphicsWidget* cell = group->acquireCell(i);
            // The cell gets plain pointers to the model and the frame. Both keep their addresses:
            // the model sits behind a unique_ptr, which a growing vector does not move, and the
            // frames are a fixed array.
            cell->attach(models.back().get(), &frames[i]);
            // The size comes from the cell, which the layout has already placed, so the model
            // works out its image area from the real tile.
            models.back()->setSize(cell->size());
            models.back()->setRevealed(true, true);
            cells.push_back(cell);
        }
    }

    // Renders the scene at one unit per logical pixel, so scene coordinates are logical image
    // coordinates. QImage::pixel() counts device pixels instead: at ratio 2 the 300 x 100 scene
    // gives a 600 x 200 image, and scene point (50, 50) is read at (100, 100).
    QImage draw(double ratio = 1.0, const QSize& size = QSize(300, 100))
    {
        QImage image(size * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        // Whatever no item paints stays black. The test of the detached cell recognises an
        // unpainted cell by this.
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
        painter.end();
        return image;
    }

    // Members are destroyed in reverse order, so the items and the server, whose addresses the
    // manager holds, must stay declared before it.
    QStandardItemModel items;
    FakeRequestServer server;
    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<ThumbnailRenderer> renderer;
    ThumbnailControlState controls{QStringLiteral("CellTest"), false};
    CopyPaster paster{nullptr};
    QGraphicsScene scene;
    // A plain pointer, because the scene takes ownership in build(). When another group is used,
    // build() deletes it and sets it to null.
    ThumbnailGridGroup* grid = new ThumbnailGridGroup;
    std::vector<std::unique_ptr<ThumbnailModel>> models;
    ThumbnailControlFrame frames[3];
    std::vector<ThumbnailGraphicsWidget*> cells;
};

// The three rows are given different states after their cells were attached, so the test also
// covers attached cells taking up later changes. One drawing is then probed at points where a
// single layer shows.
TEST_F(CellScene, TilesBackgroundsFramesTintAndVeil)
{
    ASSERT_TRUE(palette("BackgroundUnselected").isValid());
    items.setData(items.index(0, 0), 1, 280);        // picked
    items.setData(items.index(1, 0), "Blue", 279);   // blue label
    items.setData(items.index(2, 0), 2, 280);        // rejected
    models[1]->setSelected(true);
    models[2]->setCurrent(true);
    // The 100 x 100 cell leaves a 90 x 90 image area at (5, 5). A 90 x 60 picture fills its width
    // and is centred in height: 5 + (90 - 60) / 2 = 20.
    EXPECT_EQ(models[0]->imageRect(), QRectF(5, 20, 90, 60));
    const QImage image = UiGrab::ofImage(draw()).image();

    // Image centres at the tiles the grid gives.
    for (int i : {0, 1}) {
        const QPointF centre = grid->geometryFor(i).center();
        const QColor expected = i == 0 ? QColor(Qt::red) : QColor(Qt::blue);
        EXPECT_TRUE(near(image.pixel(centre.toPoint()), expected)) << i << describe(image.pixel(centre.toPoint()));
    }
    // The rejected image under a veil of black at 0.4: 0.6 of its green.
    const QRgb veiled = image.pixel(grid->geometryFor(2).center().toPoint());
    // Qt::green is (0, 255, 0), and 255 x 0.6 = 153.
    EXPECT_TRUE(near(veiled, QColor(0, 153, 0))) << describe(veiled);

    // Backgrounds: unselected; selected tinted blue by (4 x background + label) / 5; current.
    EXPECT_TRUE(near(image.pixel(50, 3), palette("BackgroundUnselected"))) << describe(image.pixel(50, 3));
    const QColor selected = palette("BackgroundSelected");
    // The label's own colour is (152, 220, 251) and makes up a fifth of the mix. A background
    // channel of 100 would give (400 + 152) / 5 = 110; the fraction lost in the division stays
    // within the tolerance of near().
    const QColor blueTint((4 * selected.red() + 152) / 5, (4 * selected.green() + 220) / 5,
                          (4 * selected.blue() + 251) / 5);
    EXPECT_TRUE(near(image.pixel(150, 3), blueTint)) << describe(image.pixel(150, 3));
    // Cell 2 is current without being selected, so this background has to come from the current
    // state alone. Row 3 lies above the image, clear of its frame and the veil.
    EXPECT_TRUE(near(image.pixel(250, 3), palette("BackgroundSelectedCurrent"))) << describe(image.pixel(250, 3));

    // A picked image's frame is 3 white pixels; a plain one 1 of COLOR1.
    EXPECT_TRUE(near(image.pixel(2, 50), Qt::white)) << describe(image.pixel(2, 50));
    // The image begins at x = 5, so a 3-pixel frame covers x = 2, 3 and 4. Probing 2 and 4 as
    // white and 1 as background pins both its edges.
    EXPECT_TRUE(near(image.pixel(4, 50), Qt::white)) << describe(image.pixel(4, 50));
    EXPECT_TRUE(near(image.pixel(1, 50), palette("BackgroundUnselected")));
    // Cell 1 starts at x = 100 and its image at 105. A 1-pixel frame is therefore x = 104 alone,
    // and 103 already shows the tinted background.
    EXPECT_TRUE(near(image.pixel(104, 50), palette("COLOR1"))) << describe(image.pixel(104, 50));
    EXPECT_TRUE(near(image.pixel(103, 50), blueTint));
}

// Marks the file through the same CopyPaster the models were given in build(), so the mark has to
// travel from there to the painted outline.
TEST_F(CellScene, ACutCellIsOutlinedInDashes)
{
    paster.markFiles(QModelIndexList{items.index(0, 0)}, true);
    ASSERT_TRUE(models[0]->isMarked());
    const QImage image = UiGrab::ofImage(draw()).image();
    const QColor background = palette("BackgroundUnselected");
    // Lightened by half twice, so the dash has about 2.25 times the brightness of the background,
    // up to the maximum.
    const QColor dash = background.lighter(150).lighter(150);
    // Dashes of 6 on, 6 off along the top edge.
    EXPECT_TRUE(near(image.pixel(2, 0), dash)) << describe(image.pixel(2, 0));
    // The pattern repeats every 12 pixels: x = 2 lies in the first dash (0 to 5), 8 in the gap (6
    // to 11) and 14 in the second dash (12 to 17).
    EXPECT_TRUE(near(image.pixel(8, 0), background)) << describe(image.pixel(8, 0));
    EXPECT_TRUE(near(image.pixel(14, 0), dash)) << describe(image.pixel(14, 0));
    // The uncut neighbour has no outline.
    EXPECT_TRUE(near(image.pixel(102, 0), background));
}

TEST_F(CellScene, AtRatioTwoTheSameTilesHaveTwiceThePixels)
{
    // The probes use doubled coordinates: (100, 100) is the centre of cell 0, (300, 100) that of
    // cell 1, and (100, 6) the strip of background at logical (50, 3).
    const QImage image = UiGrab::ofImage(draw(2.0)).image();
    EXPECT_EQ(image.size(), QSize(600, 200));
    EXPECT_TRUE(near(image.pixel(100, 100), Qt::red)) << describe(image.pixel(100, 100));
    EXPECT_TRUE(near(image.pixel(300, 100), Qt::blue));
    EXPECT_TRUE(near(image.pixel(100, 6), palette("BackgroundUnselected")));
}

// The filmstrip: square tiles as high as its viewport, 120, in one row.
class StripScene : public CellScene
{
protected:
    // 120 x 120 cells: image area (5, 5) 110 x 110, images 110 x 73.
    void SetUp() override { build(strip, QSize(500, 120), QSize(110, 73)); }

    // Handed to the scene in build(), which owns it from then on.
    ThumbnailLinearGroup* strip = new ThumbnailLinearGroup;
};

TEST_F(StripScene, TilesAreSquaresOfTheViewportsHeightInOneRow)
{
    // The viewport is 500 wide, but three tiles of 120 cover 360, so that much is drawn.
    const QImage image = UiGrab::ofImage(draw(1.0, QSize(360, 120))).image();
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strip->geometryFor(i), QRectF(120 * i, 0, 120, 120));
        EXPECT_EQ(cells[i]->boundingRect(), QRectF(0, 0, 120, 120));
        // The 73-high picture is centred in the 110-high area, so it starts near 5 + (110 - 73) /
        // 2 = 23.5. A probe at y = 10 is therefore well inside the band above it.
        const QPoint centre = strip->geometryFor(i).center().toPoint();
        EXPECT_TRUE(near(image.pixel(centre), colours[i])) << i << describe(image.pixel(centre));
        // Above and below the 73-high image the cell's background shows.
        EXPECT_TRUE(near(image.pixel(centre.x(), 10), palette("BackgroundUnselected"))) << i;
    }
}

// Sends the event straight to the scene, without a view or window, and it is handled before this
// returns.
void sendMouse(QGraphicsScene& scene, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    // Follows Qt's convention: a move names no button as its cause, and after a release the button
    // no longer counts as held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : button);
    event.setScenePos(at);
    event.setButtonDownScenePos(button, at);
    event.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &event);
}

TEST_F(CellScene, ClicksDoubleClicksAndDragsAreReported)
{
    qRegisterMetaType<ThumbnailModel*>();
    ThumbnailGraphicsWidget* cell = cells[1];
    QSignalSpy current(cell, &ThumbnailGraphicsWidget::clickCurrent);
    QSignalSpy toggle(cell, &ThumbnailGraphicsWidget::toggleSelection);
    QSignalSpy extend(cell, &ThumbnailGraphicsWidget::extendSelection);
    QSignalSpy activated(cell, &ThumbnailGraphicsWidget::activated);
    QSignalSpy drags(cell, &ThumbnailGraphicsWidget::startDrag);
    // The centre of cell 1, whose signals the spies watch.
    const QPointF at(150, 50);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton, Qt::ControlModifier);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton, Qt::ControlModifier);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(toggle.count(), 1);
    EXPECT_EQ(extend.count(), 1);
    // Released outside: nothing.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    // The press made cell 1 the scene's mouse grabber, so this release reaches cell 1 although the
    // point lies over cell 2. The cell itself has to see that it was let go outside.
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(250, 50), Qt::LeftButton);
    EXPECT_EQ(current.count(), 1);
    // A double click's release only activates.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseDoubleClick, at, Qt::LeftButton);
    // Without special care this release would look like the end of another click, so the count of
    // plain clicks must still be the 1 from the first pair above.
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(current.count(), 1);

    // A drag starts beyond the start distance, not with Shift, not during a file operation.
    const int distance = QApplication::startDragDistance();
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    {
        // One move event is reused, and the refused moves fail for a single reason apiece: one
        // pixel too near, Shift held, a file operation running. The last move is the accepted one,
        // so a drag that never started at all would be noticed.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setButtons(Qt::LeftButton);
        move.setScenePos(at + QPointF(distance - 1, 0));
        move.setModifiers(Qt::NoModifier);
        QApplication::sendEvent(&scene, &move);
        EXPECT_EQ(drags.count(), 0);
        move.setScenePos(at + QPointF(distance, 2));
        move.setModifiers(Qt::ShiftModifier);
        QApplication::sendEvent(&scene, &move);
        EXPECT_EQ(drags.count(), 0);
        frames[1].setFileOperationInProgress(true);
        move.setModifiers(Qt::NoModifier);
        QApplication::sendEvent(&scene, &move);
        EXPECT_EQ(drags.count(), 0);
        frames[1].setFileOperationInProgress(false);
        QApplication::sendEvent(&scene, &move);
        ASSERT_EQ(drags.count(), 1);
        // The signal carries the thumbnail model, from which the receiver learns what is dragged.
        EXPECT_EQ(qvariant_cast<QObject*>(drags.at(0).at(0)), models[1].get());
    }
    // Ends the press, so the cell does not stay the scene's mouse grabber.
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton);
}

TEST_F(CellScene, AnUnattachedCellPaintsNothingAndPositionsFollowTheImage)
{
    // Positions are fractions of the image rectangle (5, 20, 90, 60): its top left is (0, 0), and
    // (5 + 90, 20 + 60) = (95, 80) is (1, 1).
    EXPECT_EQ(cells[0]->relativeImagePosition(QPointF(5, 20)), QPointF(0, 0));
    EXPECT_EQ(cells[0]->relativeImagePosition(QPointF(95, 80)), QPointF(1, 1));
    EXPECT_EQ(cells[0]->detach(), &frames[0]);
    // Without a model there is no image rectangle to divide by, and the cell answers with the
    // middle.
    EXPECT_EQ(cells[0]->relativeImagePosition(QPointF(5, 20)), QPointF(0.5, 0.5));
    const QImage image = draw();
    EXPECT_TRUE(near(image.pixel(50, 50), Qt::black)) << describe(image.pixel(50, 50));
    QSignalSpy current(cells[0], &ThumbnailGraphicsWidget::clickCurrent);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(50, 50), Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50), Qt::LeftButton);
    EXPECT_EQ(current.count(), 0);
}

// A photograph whose sidecar is corrupt is still shown, with the corrupt
// badge over the lower left corner of its image; a sound one has none.
TEST_F(CellScene, ACorruptSidecarIsBadgedOverTheShownImage)
{
    // The model hands out the base MediaItemPtr; the cast yields the image item behind it, still
    // shared with the model, so a change made here is seen by the thumbnail.
    const auto item = std::dynamic_pointer_cast<ImageMediaItem>(
        items.index(0, 0).data(RenderManager::MediaItemRole).value<MediaItemPtr>());
    ASSERT_TRUE(item);
    // Set directly on the item, which does not go through the item model, so the thumbnails are
    // refreshed by hand below. The sound neighbour is refreshed too, to show that the refresh
    // alone brings no badge.
    item->setSidecarValidity(MediaFile::kSidecarRefused);
    models[0]->updateDisplayPixmap();
    models[1]->updateDisplayPixmap();
    ASSERT_TRUE(item->isRenderable());
    EXPECT_FALSE(models[0]->isShowingPlaceholder());
    ASSERT_FALSE(models[0]->cornerBadge().isNull());
    EXPECT_TRUE(models[1]->cornerBadge().isNull());

    const QImage image = UiGrab::ofImage(draw()).image();
    // The image (5, 20, 90, 60) shows its render; the badge, at most 20
    // pixels, sits at (7, 58) over it.
    EXPECT_TRUE(near(image.pixel(50, 40), Qt::red)) << describe(image.pixel(50, 40));
    // A badge of up to 20 pixels at (7, 58) covers x 7 to 26 and y 58 to 77, so (9, 76) is near
    // its lower left corner. The wide tolerance demands a colour clearly other than red. (109, 76)
    // is the same spot in the cell without a badge.
    EXPECT_FALSE(near(image.pixel(9, 76), Qt::red, 40)) << describe(image.pixel(9, 76));
    EXPECT_TRUE(near(image.pixel(109, 76), Qt::blue)) << describe(image.pixel(109, 76));
}

}  // namespace
