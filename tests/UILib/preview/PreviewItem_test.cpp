/*
 * Drives a preview item against a recording request server and checks which renders it asks for,
 * when, and what it does with each answer. A test usually shows an image, lets it paint so that
 * the first background request goes out, and then plays the renderer by answering pending requests
 * by identifier. The item answers back through its pixmaps, its failure flag and the scene's
 * signals. Geometry changes are throttled by time, so most tests that move the item put a clock of
 * their own in it, while a few wait in real time. Answering takes a request off the pending list,
 * but it stays in the submitted one.
 */
#include "FourCharCode.h"
#include "PreviewFixture.h"

#include "InPreviewParameterControl.h"

#include <QGraphicsRectItem>
#include <QSignalSpy>

namespace {

// A tool over the preview that counts what it is told about the zoom, and
// the scale it saw each time.
class ZoomCountingTool : public InPreviewParameterControl
{
public:
    QVector<int> GetParameterKeys() const override { return {}; }
    void ResetToDefaults() override {}
    void SetValueWithKey(int, QVariant) override {}
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    // The scale is read during the call, so being told too early would record the old zoom. -1
    // marks a call made while the tool has no parent.
    void previewZoomChanged() override { scales.append(parentItem() ? parentItem()->scale() : -1); }
    QList<double> scales;
};

class PreviewRenderCycle : public PreviewFixture
{
protected:
    // Shown fitted and painted once: the first background request is out.
    void showPainted(int w = 4000, int h = 3000)
    {
        show(w, h);
        paintOnce();
    }
    // Places the item and lets the geometry throttle run at once.
    void place(const QPointF& pos, double scale)
    {
        // The placement happens at time 0 and the second notification at 1000, well past the 50 ms
        // throttle, so the new geometry is processed before this method returns and no test has to
        // wait.
        qint64 now = 0;
        item()->setClock([&now] { return now; });
        scene->setZoom(pos, scale);
        now = 1000;
        item()->geometryChanged();
        // The first clock refers to the local variable, so it must be replaced before the method
        // returns. From here on the item reads a constant 0.
        item()->setClock([] { return qint64(0); });
    }
    // Counts answered requests too, so a repeat shows as 2 even when nothing is pending.
    int submittedWith(const QVariant& id) const
    {
        int n = 0;
        for (const auto& s : server.submitted)
            n += s.identifier == id ? 1 : 0;
        return n;
    }
};

TEST_F(PreviewRenderCycle, NothingIsRequestedBeforeTheFirstPaint)
{
    // Sets the item directly, without the fixture's show, so that the list can be checked before
    // the event loop has had a chance to paint.
    scene->setMediaItem(image(4000, 3000), QPixmap());
    EXPECT_TRUE(server.submitted.isEmpty());
    // The view's first paint asks for the first render.
    ASSERT_TRUE(waitFor([this] { return !server.submitted.isEmpty(); }));
    // One more paint must not add a second request while the first is unanswered.
    paintOnce();
    ASSERT_EQ(server.submitted.size(), 1);
    const MediaCacheRequest& r = server.submitted.first().request;
    EXPECT_EQ(server.submitted.first().identifier, item()->backgroundId());
    // Fitted at 0.2375 (at most one-to-one): a FullResPreview of 950 x 712.5
    // device pixels per unit ratio, rounded.
    EXPECT_EQ(r.kind, int(MediaCacheRequest::FullResPreview));
    // The width follows the screen's ratio: 4000 x 0.2375 = 950 at ratio 1, and 1900 at ratio 2.
    EXPECT_EQ(r.targetArea.Width(), qRound(950 * d()));
    EXPECT_TRUE(r.toImage);
    EXPECT_TRUE(r.applyCurrentEdit);
    EXPECT_EQ(r.maxChannelValue, 255);
    EXPECT_EQ(r.devicePixelRatio, d());
}

// The display mode of the shown item (clipping warnings, say) is the one the
// items model holds for it; the split view's originals take it as well.
TEST_F(PreviewRenderCycle, OriginalsAndEditTakeTheDisplayParametersTheCacheGivesTheItem)
{
    const int clipping = PreviewDisplayParams::displayModeFromParameter(fourCharCode("PVob"));
    // With a mode of zero, the comparisons below could also hold for a request whose mode had
    // simply not been set.
    ASSERT_NE(clipping, 0);
    std::shared_ptr<ImageMediaItem> askedFor;
    server.setDisplayParamsSource([&](const std::shared_ptr<ImageMediaItem>& item) {
        askedFor = item;
        DisplayParams params;
        params.setDisplayMode(clipping);
        return params;
    });
    showPainted();
    ASSERT_NE(server.pending(item()->backgroundId()), nullptr);
    EXPECT_EQ(server.pending(item()->backgroundId())->displayMode, clipping);

    // The edited background is still unanswered here: the original's request goes out at once and
    // does not wait for it.
    scene->setSplitMode(MainScene::OriginalLeft);
    const auto* original = server.pending(item()->originalBackgroundId());
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->displayMode, clipping);
    EXPECT_FALSE(original->request.applyCurrentEdit);
    ASSERT_TRUE(askedFor);
    EXPECT_EQ(askedFor->id(), item()->mediaItem()->id());

    // Zoomed in, the original detail as well.
    server.answerWith(item()->backgroundId(), Qt::gray);
    place(QPointF(-1500, -1100), 1);
    ASSERT_TRUE(item()->geometry().isPartial);
    // Until the detail arrives the view shows the whole image.
    EXPECT_EQ(item()->displayedPixmap().toImage().pixelColor(0, 0), QColor(Qt::gray));
    // The original detail is asked for only after the edited one has arrived, so this answer has
    // to come before the lookup below.
    ASSERT_TRUE(server.answerWith(item()->detailId(), Qt::red));
    const auto* originalDetail = server.pending(item()->originalDetailId());
    ASSERT_NE(originalDetail, nullptr);
    EXPECT_EQ(originalDetail->displayMode, clipping);
    // The source captures two locals by reference, so it is taken out before they go out of scope.
    server.setDisplayParamsSource(nullptr);
}

TEST_F(PreviewRenderCycle, ZoomedInTheDetailComesFirstAndTheBackgroundAfterIt)
{
    showPainted();
    server.answerWith(item()->backgroundId(), Qt::gray);
    place(QPointF(-1500, -1100), 1);
    ASSERT_TRUE(item()->geometry().isPartial);
    const auto* detail = server.pending(item()->detailId());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->request.kind, int(MediaCacheRequest::FullResPreview));
    EXPECT_EQ(detail->request.targetArea, item()->geometry().desiredArea);
    // The earlier background request was answered above, so null means that zooming in has not
    // asked for a new one yet. It is held back until the detail is there.
    EXPECT_EQ(server.pending(item()->backgroundId()), nullptr);

    ASSERT_TRUE(server.answerWith(item()->detailId(), Qt::red));
    EXPECT_FALSE(item()->detailPixmap().isNull());
    // The comparison of two views reads what each shows.
    EXPECT_EQ(item()->displayedPixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    const auto* background = server.pending(item()->backgroundId());
    ASSERT_NE(background, nullptr);
    // With a detail in front, the background is requested under a kind of its own and for the
    // whole fitted image, not for the visible window.
    EXPECT_EQ(background->request.kind, int(MediaCacheRequest::FullResPreviewBackground));
    EXPECT_EQ(background->request.targetArea, item()->geometry().fittedDesiredArea);

    // Back to fit: the detail is dropped.
    qint64 now = 0;
    // The same two steps as in place(), written out because zoomFit() chooses the position and
    // scale itself.
    item()->setClock([&now] { return now; });
    scene->zoomFit();
    now = 1000;
    item()->geometryChanged();
    EXPECT_TRUE(item()->detailPixmap().isNull());
    // Gray is the very first background answer. The request sent after the detail is still open,
    // so the old pixmap must have survived the zoom.
    EXPECT_EQ(item()->displayedPixmap().toImage().pixelColor(0, 0), QColor(Qt::gray));
}

TEST_F(PreviewRenderCycle, ADragCostsOneRequestPerResult)
{
    showPainted();
    const int before = server.submitted.size();
    for (int i = 0; i < 5; ++i) {
        item()->redraw();  // the slider moves while the render runs
        EXPECT_EQ(server.submitted.size(), before);
    }
    // The five redraws collapse into one: the first answer releases a single new request, and the
    // second releases none because nothing has changed since.
    server.answerWith(item()->backgroundId(), Qt::gray);
    EXPECT_EQ(server.submitted.size(), before + 1);
    server.answerWith(item()->backgroundId(), Qt::gray);
    EXPECT_EQ(server.submitted.size(), before + 1);
}

// An answer marked as made from thumbnail data is shown but followed by one more request. The mark
// on that second answer must not start another round, or a server that kept sending such answers
// would be asked without end. Hence the count goes from 1 to 2 and stays there.
TEST_F(PreviewRenderCycle, AThumbnailDataAnswerRedrawsExactlyOnceMore)
{
    showPainted();
    auto thumbnailAnswer = [this] {
        auto* pending = server.pending(item()->backgroundId());
        QImage image = RecordingRequestServer::renderFor(pending->request, Qt::gray);
        image.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("true"));
        return server.answer(item()->backgroundId(), image);
    };
    ASSERT_TRUE(thumbnailAnswer());
    EXPECT_EQ(submittedWith(item()->backgroundId()), 2);
    ASSERT_TRUE(thumbnailAnswer());
    EXPECT_EQ(submittedWith(item()->backgroundId()), 2);
    EXPECT_FALSE(server.submitted.last().request.countsAsPrecache);  // no more thumbnail data
}

TEST_F(PreviewRenderCycle, TheNoticeComesAfterTheDelayAndClosesWithTheResult)
{
    show(4000, 3000);
    // Set before the paint, because the paint sends the request whose delay is being measured.
    item()->setNotificationDelay(30);
    QSignalSpy present(scene.get(), &MainScene::presentRenderingNotification);
    QSignalSpy close(scene.get(), &MainScene::closeRenderingNotification);
    paintOnce();
    ASSERT_TRUE(present.wait(1000));
    server.answerWith(item()->backgroundId(), Qt::gray);
    EXPECT_EQ(close.count(), 1);
    EXPECT_FALSE(item()->isNotificationShown());
}

TEST_F(PreviewRenderCycle, TheNoticeWaitsTwoSecondsInRealTime)
{
    QSignalSpy present(scene.get(), &MainScene::presentRenderingNotification);
    scene->setMediaItem(image(4000, 3000), QPixmap());
    QElapsedTimer clock;
    clock.start();  // the view's first paint submits within this turn of the loop
    ASSERT_TRUE(present.wait(3000));
    // Allows 10 ms below the two seconds for timer inaccuracy. The upper bound equals the longest
    // wait above.
    EXPECT_GE(clock.elapsed(), 1990);
    EXPECT_LT(clock.elapsed(), 3000);
}

// A failed render must not pass for the current edit.
TEST_F(PreviewRenderCycle, AFailedRenderKeepsThePixmapAndMarksThePreview)
{
    show(4000, 3000);
    item()->setNotificationDelay(10);
    paintOnce();
    server.answerWith(item()->backgroundId(), Qt::green);
    const QImage good = item()->backgroundFittedPixmap().toImage();
    QSignalSpy failed(scene.get(), &MainScene::renderFailedChanged);
    QSignalSpy close(scene.get(), &MainScene::closeRenderingNotification);
    QSignalSpy present(scene.get(), &MainScene::presentRenderingNotification);
    item()->redraw();
    // The failure is answered only once the notice is up, so that its closing can be counted
    // below.
    ASSERT_TRUE(present.wait(5000));  // the notice shows
    // A null image is how the server reports a failed render.
    ASSERT_TRUE(server.answer(item()->backgroundId(), QImage()));
    EXPECT_EQ(item()->backgroundFittedPixmap().toImage(), good);
    EXPECT_TRUE(item()->renderFailed());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toBool());
    EXPECT_EQ(close.count(), 1);
    item()->redraw();
    server.answerWith(item()->backgroundId(), Qt::blue);
    EXPECT_FALSE(item()->renderFailed());
    // The signal reports changes in both directions: once with true for the failure, and once more
    // when the good render clears it.
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(PreviewRenderCycle, AnswersOfTheWrongSizeOrPlaceNeverReplaceAGoodPixmap)
{
    showPainted();
    server.answerWith(item()->backgroundId(), Qt::green);
    const QImage good = item()->backgroundFittedPixmap().toImage();
    item()->redraw();
    auto* pending = server.pending(item()->backgroundId());
    // Each rejected answer still uses up its request, which is why a redraw precedes each of them.
    // This one fails on its size, the next one has the right size but an offset that does not
    // match the requested area.
    QImage wrongSize(17, 9, QImage::Format_RGB32);
    wrongSize.fill(Qt::red);
    ASSERT_TRUE(server.answer(item()->backgroundId(), wrongSize));
    EXPECT_EQ(item()->backgroundFittedPixmap().toImage(), good);
    item()->redraw();
    pending = server.pending(item()->backgroundId());
    QImage elsewhere = RecordingRequestServer::renderFor(pending->request, Qt::red);
    elsewhere.setOffset(QPoint(5, 5));
    ASSERT_TRUE(server.answer(item()->backgroundId(), elsewhere));
    EXPECT_EQ(item()->backgroundFittedPixmap().toImage(), good);
    // Not a QImage at all, or an identifier of nobody: ignored.
    item()->requestFinished(QVariant(42), item()->backgroundId(), QVariant());
    // These calls go straight to the item, past the server: 42 is not an image, and 7 is not one
    // of the item's identifiers.
    item()->requestFinished(QVariant(good), QVariant(7), QVariant());
    EXPECT_EQ(item()->backgroundFittedPixmap().toImage(), good);
}

TEST_F(PreviewRenderCycle, PlacementsBeyondTheScaleLimitsAreRefused)
{
    // The image is only 16 pixels high so that the lower limit is reached at a moderate scale. The
    // spy is created after the placement, so it counts only what the calls below cause.
    show(4000, 16);
    QSignalSpy footprint(scene.get(), &MainScene::CurrentRectangleChanged);
    const QPointF pos = item()->pos();
    const double scale = item()->scale();
    EXPECT_FALSE(item()->setPosAndScale(QPointF(0, 0), 51));
    EXPECT_FALSE(item()->setPosAndScale(QPointF(0, 0), 0.5));  // 16 x 0.5 = 8 px < 10
    EXPECT_EQ(item()->pos(), pos);
    EXPECT_EQ(item()->scale(), scale);
    EXPECT_EQ(footprint.count(), 0);
    // The upper limit itself is allowed: 50 passes where 51 was refused.
    EXPECT_TRUE(item()->setPosAndScale(QPointF(0, 0), 50));
}

TEST_F(PreviewRenderCycle, GeometryChangesOfABurstAreProcessedOnceAboutFiftyMsLater)
{
    showPainted();
    QTest::qWait(100);  // the placement's own burst is over
    QSignalSpy updated(scene.get(), &MainScene::geometryUpdated);
    QElapsedTimer clock;
    clock.start();
    item()->geometryChanged();
    QTest::qWait(5);
    item()->geometryChanged();
    ASSERT_TRUE(updated.wait(500));
    const qint64 at = clock.elapsed();
    EXPECT_GE(at, 50);
    EXPECT_LT(at, 200);  // generous: the machine may be busy
    QTest::qWait(100);
    EXPECT_EQ(updated.count(), 1);

    // The same with the clock in the test's hand.
    qint64 now = 0;
    // No event loop runs from here on, so only these direct calls can process the change. The
    // limit is exclusive: at 50 ms the burst is still held, at 51 it is processed.
    item()->setClock([&now] { return now; });
    item()->geometryChanged();
    now = 50;
    item()->geometryChanged();
    EXPECT_EQ(updated.count(), 1);
    now = 51;
    item()->geometryChanged();
    EXPECT_EQ(updated.count(), 2);
}

// A settle re-renders only what its placement changed: one that changes
// nothing keeps the render on its way (or the one received); a new view size
// or zoom asks for one render at the new size, and a failed render is tried
// again.
TEST_F(PreviewRenderCycle, ASettleRendersAgainOnlyWhenTheSizeOrZoomChanged)
{
    enum Answer { None, Good, Failed };
    struct Case {
        const char* name;
        Answer answer;
        std::function<void()> change;
        // How many renderRequested signals the settle may cause, not counting the first render.
        int renders;
    };
    const Case cases[] = {
        {"nothing, the render running", None, [] {}, 0},
        {"nothing, the render received", Good, [] {}, 0},
        {"nothing, the render failed", Failed, [] {}, 1},
        {"the view shrinks", Good, [this] { scene->setViewRect(QRect(0, 0, 500, 400)); }, 1},
        {"one-to-one", Good, [this] { scene->setZoom(QPointF(-1500, -1100), 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps the pixmaps, zoom and failure flag of the previous one
        // out of it.
        makeScene(QStringLiteral("test"));
        showPainted();
        ASSERT_NE(server.pending(item()->backgroundId()), nullptr);
        // Copied by value, since the pending entry goes away once it is answered.
        const MediaCacheRequest first = server.pending(item()->backgroundId())->request;
        if (c.answer != None) {
            // The invalid colour plays the failed render.
            ASSERT_TRUE(server.answerWith(item()->backgroundId(), c.answer == Good ? QColor(Qt::gray) : QColor()));
        }
        // Created after the first render was requested, so that one is not counted.
        QSignalSpy renders(item(), &PreviewItem::renderRequested);
        qint64 now = 0;
        item()->setClock([&now] { return now; });
        c.change();
        item()->geometryChanged();
        now = 1000;
        item()->geometryChanged();
        item()->setClock([] { return qint64(0); });
        ASSERT_FALSE(item()->geometrySettling());
        EXPECT_EQ(renders.count(), c.renders);
        const bool partial = item()->geometry().isPartial;
        // Only the one-to-one case ends up partial, and there the detail is requested first. The
        // others wait for the background.
        const auto* sent = server.pending(partial ? item()->detailId() : item()->backgroundId());
        // Something is pending if the first render was left unanswered or a new one was asked for.
        // Only the second case, received and unchanged, leaves nothing.
        EXPECT_EQ(sent != nullptr, c.answer == None || c.renders == 1) << "the running render is kept";
        // The failed case is left out because its retry asks for the same size again.
        if (sent && c.change && c.renders == 1 && c.answer == Good) {
            EXPECT_NE(sent->request.targetArea, first.targetArea) << "rendered at the new size";
        }
    }
}

TEST_F(PreviewRenderCycle, AnEmptyItemHasA64PixelSquareAndNeverRequests)
{
    // A size of -1 x -1 means the dimensions are unknown, so there is no area to ask for, whether
    // by painting or by an explicit redraw.
    scene->setMediaItem(std::make_shared<ImageMediaItem>(QUuid(), 0, 1, QSize(-1, -1)), QPixmap());
    paintOnce();
    item()->redraw();
    EXPECT_EQ(item()->boundingRect(), QRectF(0, 0, 64, 64));
    EXPECT_TRUE(server.submitted.isEmpty());
}

TEST_F(PreviewRenderCycle, AlphaInARenderTurnsTheGridOnForGood)
{
    showPainted();
    auto* pending = server.pending(item()->backgroundId());
    // The target area is in device pixels, so the image takes its size unscaled and is given its
    // ratio afterwards.
    QImage image(pending->request.targetArea.Width(), pending->request.targetArea.Height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(d());
    server.answer(item()->backgroundId(), image);
    EXPECT_TRUE(item()->hasAlpha());
    item()->redraw();
    server.answerWith(item()->backgroundId(), Qt::gray);
    // The later gray render does not take the flag back.
    EXPECT_TRUE(item()->hasAlpha());
}

TEST_F(PreviewRenderCycle, TheOriginalBackgroundNamesTheOriginalDetailItGoesWith)
{
    showPainted();
    server.answerWith(item()->backgroundId(), Qt::gray);
    scene->setSplitMode(MainScene::OriginalLeft);
    // Fitted, no original detail is asked for: no companion.
    item()->redraw();
    const auto* fitted = server.pending(item()->originalBackgroundId());
    ASSERT_NE(fitted, nullptr);
    // Zero stands for no companion.
    EXPECT_EQ(fitted->request.companionRequestNumber, 0);
    EXPECT_EQ(server.pending(item()->originalDetailId()), nullptr);

    place(QPointF(-1500, -1100), 1);
    // This one answer releases three requests: the edited background, the original detail and the
    // original background.
    ASSERT_TRUE(server.answerWith(item()->detailId(), Qt::red));  // then the background and the originals
    const auto* detail = server.pending(item()->originalDetailId());
    const auto* background = server.pending(item()->originalBackgroundId());
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(background, nullptr);
    // Must be checked first: if both numbers were zero, the next comparison would hold without any
    // link.
    EXPECT_NE(detail->request.requestNumber, 0);
    EXPECT_EQ(background->request.companionRequestNumber, detail->request.requestNumber);
    // The number that links them is not the one that orders the queue.
    EXPECT_EQ(background->request.dependsOn, 0);
}

TEST_F(PreviewRenderCycle, TheToolsOverThePreviewHearOfEveryZoomAtTheNewScale)
{
    showPainted();
    ZoomCountingTool tool;
    scene->setToolItems({&tool});
    ASSERT_EQ(tool.scales.size(), 1) << "told once when handed over";
    EXPECT_DOUBLE_EQ(tool.scales.last(), item()->scale());
    // Drops the call made at the handover, so that what follows comes from the zoom alone.
    tool.scales.clear();
    place(QPointF(-1500, -1100), 1);
    ASSERT_FALSE(tool.scales.isEmpty());
    EXPECT_TRUE(tool.scales.contains(1.0)) << "told after the scale was set";
    EXPECT_DOUBLE_EQ(item()->scale(), 1.0);
    // A plain graphics item among the tools is carried, not told.
    QGraphicsRectItem plain(0, 0, 5, 5);
    scene->setToolItems({&tool, &plain});
    EXPECT_EQ(plain.parentItem(), item());
    // Both tools live on the stack, so the scene gives them up before they go out of scope.
    scene->clearToolItems();
}

}  // namespace
