/*
 * Drives the eyedropper handler and its magnifier with synthetic mouse events and render results
 * delivered by hand. The fixture keeps two request servers apart: one takes what the preview
 * widget asks for, the other what the handler asks for, so the counts read from the latter are the
 * handler's own. A typical test makes a thumbnail current, starts picking, answers the recorded
 * request through requestFinished and then moves or presses on the graphics view's viewport. The
 * outcome is read from the handler's signals, its picked buffer and the magnifier's image. The
 * tests at the end use the magnifier alone and check grabbed pixels.
 */
#include "FakeThumbnailList.h"
#include "ImageDifference.h"
#include "ImageIO2.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "PixelPickHandler.h"
#include "RenderManager.h"
#include "PixelPicker.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "StyleManager.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// An 8-bit RGB buffer of w x h whose pixels come from colour(x, y).
BFImageBufferPtr rgbBuffer(int w, int h, const std::function<QRgb(int, int)>& colour)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, w, h), 1);
    std::shared_ptr<QImage> shared = ImageIO2::toQImage(buffer);  // the same memory
    // Writing through the image fills the buffer itself, so nothing is copied back. This holds
    // only while the QImage stays the sole owner of its view: a second QImage copy would make
    // setPixel detach and leave the buffer unfilled.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shared->setPixel(x, y, colour(x, y));
    return buffer;
}

// Where each pixel says where it is: red x, green y.
QRgb coordinates(int x, int y)
{
    // The values wrap at 256, so a colour names one position only in renderings up to 256 pixels a
    // side; the largest used here is 200 x 100.
    return qRgb(x % 256, y % 256, 128);
}

// A preview area showing item 0 of a fake grid (4000 x 3000), the grid's
// selection model, and a handler whose renders go to a recording server.
class PixelPickTest : public ::testing::Test
{
protected:
    // The preview has to show item 0 before the handler is made, hence the click and the event
    // round first. The selection model still has no current index at the end, so a test's first
    // setCurrentIndex is a real change.
    void SetUp() override
    {
        widget = std::make_unique<MainWidget>(nullptr, &previewServer);
        widget->resize(1000, 800);
        widget->init(&list.model);
        widget->setThumbnailList(&list);
        widget->show();
        widget->activate();
        list.click(0);
        QCoreApplication::processEvents();
        handler = std::make_unique<PixelPickHandler>(&server, &selection, widget.get());
    }
    void TearDown() override
    {
        // The handler was given a plain pointer to the widget, so it goes first. Both go before
        // the list, the selection and the servers, which they also know by pointer.
        handler.reset();
        widget.reset();
    }

    QWidget* viewport() const { return widget->mainView()->graphicsView()->viewport(); }
    // The screen point of image point (u, v), 0..1 across.
    QPoint globalAtImage(double u, double v) const
    {
        // Goes from item to scene to viewport to screen, taking the item's bounds to start at (0,
        // 0). mapFromScene rounds to whole view pixels, so the hot spot can differ a little from
        // (u, v); tests that need the exact value read handler->position().
        PreviewItem* item = widget->mainView()->scene()->previewItem();
        const QRectF b = item->boundingRect();
        const QPointF scenePoint = item->mapToScene(QPointF(b.width() * u, b.height() * v));
        const QPoint local = widget->mainView()->graphicsView()->mapFromScene(scenePoint);
        return viewport()->mapToGlobal(local);
    }
    void moveTo(const QPoint& global)
    {
        // The real pointer and the event carry the same point, so code that reads either one
        // agrees. sendEvent delivers before it returns, so a test can check the result straight
        // away.
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, viewport()->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    void press(Qt::MouseButton button)
    {
        // The press lands on a fixed viewport point, not where the pointer was moved to. A left
        // press after a move over the image still finishes with true, so the last move decides
        // what is picked.
        QTest::mousePress(viewport(), button, Qt::NoModifier, QPoint(10, 10));
    }
    // The current index changes and the handler asks at once (as picking does).
    void pickWithRendering(int w, int h, const std::function<QRgb(int, int)>& colour)
    {
        // A new current item: the rendering is asked for as picking starts.
        const int row = selection.currentIndex().row() == 0 ? 1 : 0;
        // With no current index row() is -1, so the first call takes row 0 and later calls
        // alternate. QItemSelectionModel signals a change only when the index differs; the same
        // row again would ask for nothing new.
        selection.setCurrentIndex(list.model.index(row, 0), QItemSelectionModel::NoUpdate);
        handler->startPicking(PixelPickHandler::Eyedropper);
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(server.pendingCount(), 1);
        const QVariant id = server.submitted.last().identifier;
        // Marks the request as answered, so a second call in the same test again finds exactly one
        // pending.
        server.submitted.last().pending = false;
        // A result needs two buffers; a list of one is refused, as a later test shows. Both hold
        // the same picture, so it does not matter here which one a reading uses.
        const QVariantList result = {QVariant::fromValue(rgbBuffer(w, h, colour)),
                                     QVariant::fromValue(rgbBuffer(w, h, colour))};
        handler->requestFinished(QVariant(result), id, QVariant());
        ASSERT_TRUE(handler->hasData());
    }

    RecordingRequestServer previewServer;
    RecordingRequestServer server;
    FakeThumbnailList list{2};
    // Built from the address of list.model, so it must stay declared after list.
    QItemSelectionModel selection{&list.model};
    std::unique_ptr<MainWidget> widget;
    std::unique_ptr<PixelPickHandler> handler;
};

TEST_F(PixelPickTest, TheRenderingIsAskedAfterTheDelayOrAtOnceWhenPickingStarts)
{
    selection.setCurrentIndex(list.model.index(0, 0), QItemSelectionModel::NoUpdate);
    // A mere change of the current item starts only the countdown, in milliseconds; nothing is
    // submitted until it runs out or picking starts.
    EXPECT_TRUE(handler->renderDelayTimer()->isActive());
    EXPECT_EQ(handler->renderDelayTimer()->interval(), 3000);
    EXPECT_TRUE(server.submitted.isEmpty());
    handler->startPicking(PixelPickHandler::Eyedropper);
    ASSERT_EQ(server.submitted.size(), 1);
    const MediaCacheRequest& request = server.submitted.first().request;
    EXPECT_EQ(request.kind, MediaCacheRequest::PixelPickingRequest);
    EXPECT_TRUE(request.options.value(2).toBool());
    EXPECT_TRUE(request.applyCurrentEdit);
    EXPECT_EQ(request.maxChannelValue, 255);
    // 4000 x 3000 into 2048 x 1440 (4096 x 2880 on a dense screen): the
    // height limits, 0.48 (0.96).
    const QSize expected = widget->devicePixelRatio() > 1 ? QSize(3840, 2880) : QSize(1920, 1440);
    // The smaller ratio wins: the width would allow 2048 / 4000 = 0.512, the height only 1440 /
    // 3000 = 0.48, which gives 1920 x 1440.
    EXPECT_EQ(request.targetSize, expected);
    EXPECT_TRUE(handler->magnifier()->isBusy());
    EXPECT_FALSE(handler->renderDelayTimer()->isActive());
    // The picking cursor is an override for the whole application, so picking is ended before the
    // next test starts.
    handler->cancelPicking();
}

TEST_F(PixelPickTest, TheDelayRunsInRealTime)
{
    QElapsedTimer clock;
    clock.start();
    selection.setCurrentIndex(list.model.index(1, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(waitFor([&] { return !server.submitted.isEmpty(); }, 6000));
    EXPECT_NEAR(double(clock.elapsed()), 3000.0, 400.0);
    // A file operation holds the rendering back.
    handler->setFileOperationInProgress([] { return true; });
    selection.setCurrentIndex(list.model.index(0, 0), QItemSelectionModel::NoUpdate);
    // Longer than one countdown of 3000 ms. The timer running again afterwards shows that the
    // rendering was put off for another round and not dropped.
    QTest::qWait(3300);
    EXPECT_EQ(server.submitted.size(), 1);
    EXPECT_TRUE(handler->renderDelayTimer()->isActive());
}

// With the program's rendering switched off the eyedropper asks for nothing.
TEST_F(PixelPickTest, NothingIsRenderedWhileRenderingIsSwitchedOff)
{
    // The manager gets its own server, so whatever it submits does not count among the handler's
    // requests.
    RecordingRequestServer renders;
    RenderManager manager(&list.model, &renders);
    handler->setRenderManager(&manager);
    const struct {
        bool enabled;
        int requests;
    } rows[] = {{false, 0}, {true, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.enabled);
        manager.setEnabled(row.enabled);
        // Clearing first makes index 0 a new current item in both rounds; without it the second
        // round would see no change.
        selection.clearCurrentIndex();
        selection.setCurrentIndex(list.model.index(0, 0), QItemSelectionModel::NoUpdate);
        handler->startPicking(PixelPickHandler::Eyedropper);
        // The count runs on over both rounds, because the recording is not emptied: 0 after the
        // first, 1 after the second.
        EXPECT_EQ(server.submitted.size(), row.requests);
        handler->cancelPicking();
    }
    // The manager is a local and dies before the handler does in TearDown, so the handler has to
    // let go of it here.
    handler->setRenderManager(nullptr);
}

TEST_F(PixelPickTest, AClickWhileTheRenderingIsPendingPicksNothing)
{
    selection.setCurrentIndex(list.model.index(0, 0), QItemSelectionModel::NoUpdate);
    handler->startPicking(PixelPickHandler::Eyedropper);
    QSignalSpy finished(handler.get(), &PixelPickHandler::finished);
    // The magnifier appears over the image even without data, in its busy state.
    moveTo(globalAtImage(0.5, 0.5));
    EXPECT_TRUE(handler->isMagnifierShown());
    EXPECT_TRUE(handler->magnifier()->isBusy());
    press(Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_FALSE(handler->isPicking());
    EXPECT_FALSE(handler->magnifier()->isVisible());
}

TEST_F(PixelPickTest, TheMagnifierShowsThePixelsAroundTheHotSpot)
{
    pickWithRendering(200, 100, coordinates);
    QSignalSpy selections(handler.get(), &PixelPickHandler::selectionChanged);
    QSignalSpy finished(handler.get(), &PixelPickHandler::finished);
    const QPoint global = globalAtImage(0.5, 0.5);
    moveTo(global);
    ASSERT_TRUE(handler->isMagnifierShown());
    EXPECT_EQ(handler->magnifier()->pos(), global + QPoint(16, 16));
    // Every move over the image with data reports the live sample.
    ASSERT_GE(selections.size(), 1);
    EXPECT_TRUE(selections.last().first().toBool());
    // x0 = int(200 * u - 5): the sample's pixel (i, j) is image pixel (x0 + i, y0 + j).
    const QPointF at = handler->position();
    // The sample is 11 pixels wide with the hot spot in column 5. At u = 0.5 the left edge is
    // int(200 * 0.5 - 5) = 95, so column 5 is image pixel 100; likewise y0 = 45 and row 5 is pixel
    // 50.
    const int x0 = int(200 * at.x() - 5);
    const int y0 = int(100 * at.y() - 5);
    const QImage sample = handler->magnifier()->image();
    ASSERT_EQ(sample.size(), QSize(11, 11));
    EXPECT_EQ(sample.pixel(0, 0) & 0xffffff, coordinates(x0, y0) & 0xffffff);
    EXPECT_EQ(sample.pixel(10, 7) & 0xffffff, coordinates(x0 + 10, y0 + 7) & 0xffffff);
    ASSERT_NE(handler->pickedBuffer(), nullptr);
    // Right and bottom are exclusive: a sample starting at 95 ends at 106 and covers 95 to 105.
    EXPECT_EQ(handler->pickedBuffer()->area, IntRect(x0, y0, x0 + 11, y0 + 11));

    press(Qt::RightButton);  // swallowed; picking goes on
    EXPECT_TRUE(handler->isPicking());
    press(Qt::LeftButton);
    // A count of one also proves that the right press before it ended nothing.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_NE(handler->pickedBuffer(), nullptr);  // the panels read it afterwards
}

TEST_F(PixelPickTest, LeavingTheImageHidesTheMagnifierOnce)
{
    pickWithRendering(200, 100, coordinates);
    QSignalSpy selections(handler.get(), &PixelPickHandler::selectionChanged);
    moveTo(globalAtImage(0.5, 0.5));
    moveTo(viewport()->mapToGlobal(QPoint(2, 2)));  // the margin around the image
    // A second point outside the image, which must not report the leaving again.
    moveTo(viewport()->mapToGlobal(QPoint(3, 2)));
    EXPECT_FALSE(handler->isMagnifierShown());
    EXPECT_EQ(handler->pickedBuffer(), nullptr);
    moveTo(globalAtImage(0.4, 0.5));
    // Moves over the image repeat true; leaving says false once.
    QList<bool> seen;
    // Folds runs of equal values into one, so the number of moves reported over the image does not
    // matter.
    for (const auto& signal : selections) {
        if (seen.isEmpty() || seen.last() != signal.first().toBool())
            seen.append(signal.first().toBool());
    }
    EXPECT_EQ(seen, (QList<bool>{true, false, true}));
    // The folded list would hide a repeated false, so these are counted on the raw signals.
    int falses = 0;
    for (const auto& signal : selections)
        falses += signal.first().toBool() ? 0 : 1;
    EXPECT_EQ(falses, 1);
    handler->cancelPicking();
}

TEST_F(PixelPickTest, AtTheLeftEdgeTheSampleIsTransparentOutsideTheImage)
{
    pickWithRendering(200, 100, coordinates);
    // 200 * 0.001 = 0.2, a hot spot within pixel 0.
    moveTo(globalAtImage(0.001, 0.5));
    ASSERT_TRUE(handler->isMagnifierShown());
    ASSERT_LT(200 * handler->position().x(), 1.0);
    // x0 = int(200 u - 5) truncates toward zero: -4 or -5 for a hot spot in pixel 0.
    const int x0 = int(200 * handler->position().x() - 5);
    ASSERT_LE(x0, -4);
    const QImage sample = handler->magnifier()->image();
    // Column i shows image column x0 + i. With x0 = -4, columns 0 to 3 lie outside and are
    // transparent, and image column 0 lands in column 4. Row 5 is well inside the image
    // vertically.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(qAlpha(sample.pixel(i, 5)), i < -x0 ? 0 : 255) << i;
    // The picked area is clipped to the rendering: columns 0 .. x0 + 10.
    ASSERT_NE(handler->pickedBuffer(), nullptr);
    EXPECT_EQ(handler->pickedBuffer()->area.left, 0);
    // With x0 = -4 the right edge is 7, exclusive: the seven columns 0 to 6 remain of the eleven.
    EXPECT_EQ(handler->pickedBuffer()->area.right, x0 + 11);
    handler->cancelPicking();
}

TEST_F(PixelPickTest, WeightedReadings)
{
    // Grey: no pixel has a hue, so none is read (never red).
    pickWithRendering(100, 100, [](int, int) { return qRgb(128, 128, 128); });
    moveTo(globalAtImage(0.5, 0.5));
    // -1 stands for no hue, since 0 is a real one (red).
    EXPECT_DOUBLE_EQ(handler->pickedHue(), -1.0);
    double l = 0, chroma = 0, h = 0;
    handler->pickedLCh(l, chroma, h);
    EXPECT_DOUBLE_EQ(h, -1.0);
    EXPECT_LT(chroma, 0.5);
    // Encoded ProPhoto 128/255 is linear 0.502^1.8 = 0.2893: L* = 116 x 0.2893^(1/3) - 16 = 60.9.
    EXPECT_NEAR(l, 60.9, 0.5);
    handler->cancelPicking();

    // Hues 350 and 10 degrees in mirrored columns average to 0, not 0.5.
    // The centre column c is x0 + 5 for the hot spot the pointer gives.
    const QPoint global = globalAtImage(0.5, 0.5);
    // The position still comes from the grey picking above, at the same screen point. The stripes
    // must be laid around c before the rendering that contains them is delivered.
    const int c = int(100 * handler->position().x() - 5) + 5;
    const QRgb at350 = QColor::fromHsvF(350.0 / 360, 0.8, 0.8).rgb();
    const QRgb at10 = QColor::fromHsvF(10.0 / 360, 0.8, 0.8).rgb();
    // The grey centre column has no hue and so favours neither side; the five columns on each side
    // balance.
    pickWithRendering(100, 100, [&](int x, int) { return x < c ? at350 : x > c ? at10 : qRgb(90, 90, 90); });
    // One pixel down and back gives real moves over the new rendering and ends on the hot spot
    // that c was worked out for; the assertion below checks that.
    moveTo(global + QPoint(0, 1));
    moveTo(global);
    ASSERT_EQ(int(100 * handler->position().x() - 5) + 5, c);
    const double hue = handler->pickedHue();
    // Hue is a circle, so rounding may leave it just above 0 or just below 1. Taking the shorter
    // way round accepts 0.9999999 as well as 0.0000001.
    EXPECT_LT(std::min(hue, 1.0 - hue), 1e-6) << hue;
    handler->cancelPicking();
}

TEST_F(PixelPickTest, EscapeAndPausingEndPicking)
{
    pickWithRendering(100, 100, coordinates);
    QSignalSpy finished(handler.get(), &PixelPickHandler::finished);
    QTest::keyClick(viewport(), Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.last().first().toBool());
    EXPECT_FALSE(handler->isPicking());
    // No override cursor may be left once picking has ended, or the whole application would keep
    // it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    handler->startPicking(PixelPickHandler::Cross);
    handler->setPickingPaused(true);  // the before view came on
    EXPECT_EQ(finished.size(), 2);
    EXPECT_TRUE(handler->isPaused());
    EXPECT_FALSE(handler->isPicking());
    // Picking resumes by itself with the tool it was started with: the cursor is the cross again
    // without another startPicking.
    handler->setPickingPaused(false);
    EXPECT_TRUE(handler->isPicking());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    handler->cancelPicking();
}

TEST_F(PixelPickTest, TheEyedropperIsTheStylesDropperPictureWithItsTipAsHotSpot)
{
    // The image folder as the style manager sets it up at start.
    StyleManager::initResources();
    // Search paths belong to the whole process, so the old ones are kept and put back at the end.
    const QStringList before = QDir::searchPaths(QStringLiteral("res"));
    QDir::setSearchPaths(QStringLiteral("res"), {QStringLiteral(":/res")});
    // The fixture's handler was made before the search path was set. This one has the path in
    // place from its construction on, whenever it loads the picture.
    handler = std::make_unique<PixelPickHandler>(&server, &selection, widget.get());
    const QImage dropper(QStringLiteral(":/res/eyedropper_white_16_normal.png"));
    ASSERT_FALSE(dropper.isNull());
    handler->startPicking(PixelPickHandler::Eyedropper);
    const QCursor* cursor = QApplication::overrideCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    // In a picture 16 pixels high the rows run from 0 to 15, so this is the bottom left corner.
    EXPECT_EQ(cursor->hotSpot(), QPoint(0, 15));
    EXPECT_LE(largestDifference(cursor->pixmap().toImage(), dropper), 2);
    handler->cancelPicking();
    handler->startPicking(PixelPickHandler::Cross);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    handler->cancelPicking();
    QDir::setSearchPaths(QStringLiteral("res"), before);
}

TEST_F(PixelPickTest, LateOrMalformedResultsAreIgnored)
{
    selection.setCurrentIndex(list.model.index(0, 0), QItemSelectionModel::NoUpdate);
    handler->startPicking(PixelPickHandler::Eyedropper);
    const QVariant id = server.submitted.last().identifier;
    // One buffer where two are needed: the answer is refused, yet the request counts as finished.
    handler->requestFinished(QVariant(QVariantList{QVariant::fromValue(rgbBuffer(4, 4, coordinates))}), id, {});
    EXPECT_FALSE(handler->hasData());
    EXPECT_FALSE(handler->isRequestPending());
    // A new current item drops the old request: its late answer changes nothing.
    handler->startPicking(PixelPickHandler::Eyedropper);
    selection.setCurrentIndex(list.model.index(1, 0), QItemSelectionModel::NoUpdate);
    const QVariantList good = {QVariant::fromValue(rgbBuffer(4, 4, coordinates)),
                               QVariant::fromValue(rgbBuffer(4, 4, coordinates))};
    // The result is well formed this time, so only its identifier, that of the first request, can
    // be the reason for refusing it.
    handler->requestFinished(QVariant(good), id, {});
    EXPECT_FALSE(handler->hasData());
    handler->cancelPicking();
}

// ---- The magnifier

TEST(PixelPickerTest, TheCentrePixelIsTheMiddleBlockUnderTheCrosshair)
{
    PixelPicker picker;
    QImage sample(11, 11, QImage::Format_ARGB32);
    sample.fill(qRgb(0, 0, 255));
    sample.setPixel(5, 5, qRgb(255, 0, 0));
    picker.setImage(sample);
    const QImage shot = picker.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal r = shot.devicePixelRatio();
    // Takes logical widget coordinates and scales them to device pixels, so the same numbers hold
    // on dense screens.
    const auto at = [&](int x, int y) { return shot.pixel(int(x * r), int(y * r)) & 0xffffff; };
    // Block 5 covers 5 x 13 = 65 to 77.
    for (int p : {65, 77})
        EXPECT_EQ(at(p, 66), 0xff0000u) << p;
    // One pixel outside block 5 on either side belongs to blocks 4 and 6, which are blue. Row 66
    // is inside the block but above the crosshair line met at row 69.
    EXPECT_EQ(at(64, 66), 0x0000ffu);
    EXPECT_EQ(at(78, 66), 0x0000ffu);
    EXPECT_EQ(at(71, 69), 0x000000u);  // the crosshair's upright
    // Pixel (2, 2) of the centre sample is pixel (5, 5) of the full one.
    EXPECT_EQ(picker.centreSample().pixel(2, 2) & 0xffffff, 0xff0000u);
    // 11 blocks of 13 pixels each.
    EXPECT_EQ(picker.size(), QSize(143, 143));
}

TEST(PixelPickerTest, TransparentPixelsShowTheCheckerboardAndBusyShowsTheDisc)
{
    PixelPicker picker;
    QImage sample(11, 11, QImage::Format_ARGB32);
    sample.fill(Qt::transparent);
    picker.setImage(sample);
    QImage shot = picker.grab().toImage();
    const qreal r = shot.devicePixelRatio();
    QSet<QRgb> colours;
    // Steps of 3 across several blocks, so that both shades are met whatever the phase of the
    // pattern.
    for (int x = 30; x < 110; x += 3)
        colours.insert(shot.pixel(int(x * r), int(40 * r)) & 0xffffff);
    EXPECT_GE(colours.size(), 2);  // light and dark squares
    picker.setBusy(true);
    shot = picker.grab().toImage();
    // Level with the centre but 41 pixels to its left, clear of the 20 x 20 activity picture, so
    // only the disc's grey is there.
    EXPECT_EQ(shot.pixel(int(30 * r), int(71 * r)) & 0xffffff, 0x777777u);
}

TEST(PixelPickerTest, BusyShowsTheStylesActivityPictureAtHalfSizeInTheCentre)
{
    StyleManager::initResources();
    const QStringList before = QDir::searchPaths(QStringLiteral("res"));
    QDir::setSearchPaths(QStringLiteral("res"), {QStringLiteral(":/res")});
    PixelPicker picker;
    picker.setBusy(true);
    const QImage shot = picker.grab().toImage();
    const qreal r = shot.devicePixelRatio();
    // The grey disc with the shipped picture, half its pixel size, centred.
    const bool dense = r > 1;
    QImage activity(dense ? QStringLiteral(":/res/activity@2x.png") : QStringLiteral(":/res/activity.png"));
    ASSERT_FALSE(activity.isNull());
    // Halving the pixels and then setting the ratio gives 20 x 20 logical pixels for either
    // picture: 40 / 2 at ratio 1, or 80 / 2 = 40 at ratio 2.
    activity = activity.scaledToHeight(activity.height() / 2, Qt::FastTransformation);
    activity.setDevicePixelRatio(dense ? 2 : 1);
    QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(r);
    // The background is taken from the shot itself, so the comparison judges the picture and not
    // the shade of grey.
    expected.fill(shot.pixel(int(30 * r), int(71 * r)));
    {
        // The block ends the painter before the image is copied and compared.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(71.5, 71.5);
        const QSizeF logical = QSizeF(activity.size()) / activity.devicePixelRatio();
        EXPECT_EQ(logical, QSizeF(20, 20));
        painter.drawImage(QPointF(-0.5 * logical.width(), -0.5 * logical.height()), activity);
    }
    // A 31 pixel square around the centre at 71.5. The picture spans 61.5 to 81.5, so it fits with
    // a margin, while the rim of the disc stays out.
    const QRect centre(int(56 * r), int(56 * r), int(31 * r), int(31 * r));
    EXPECT_LE(largestDifference(shot.copy(centre), expected.copy(centre)), 8);
    QDir::setSearchPaths(QStringLiteral("res"), before);
}

TEST(PixelPickerTest, TheActivityTurnsOnlyWhileBusyAndShown)
{
    PixelPicker picker;
    picker.setBusy(true);
    // Busy alone does not start the turning; the widget must be shown too.
    EXPECT_FALSE(picker.isAnimating());
    picker.show();
    EXPECT_TRUE(picker.isAnimating());
    picker.hide();
    EXPECT_FALSE(picker.isAnimating());
    // Hidden, the picker turns only through these calls. 18 steps of 20 degrees make 360, which
    // must wrap to 0; the 19th gives 20.
    for (int i = 0; i < 18; ++i)
        QMetaObject::invokeMethod(&picker, "stepBusyAnimation");
    EXPECT_DOUBLE_EQ(picker.activityAngle(), 0.0);
    QMetaObject::invokeMethod(&picker, "stepBusyAnimation");
    EXPECT_DOUBLE_EQ(picker.activityAngle(), 20.0);
}

}  // namespace
