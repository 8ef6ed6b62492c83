// The histogram panel's request cycle over a real render manager and item
// model, with a render server the test answers by hand: coalescing, one
// request in flight, stale answers, the thumbnail recheck and the overlays.
#include "DoubleSliderControl.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HistogramPanel.h"
#include "HistogramParameterControl.h"
#include "HistogramRenderer.h"
#include "HistogramWidget.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "MediaItemsSelectionModel.h"
#include "NoEditWindow.h"
#include "PicklistWidget.h"
#include "Popover.h"
#include "RenderManager.h"
#include "RequestClient.h"
#include "RequestServer.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "SliderEditBox.h"
#include "TestItems.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps what it is asked for; the test answers.
class HandServer : public RequestServer
{
public:
    // One submission as it arrived. The item is shared, so it stays alive with the record, but
    // client is a plain pointer: answer while the client still exists.
    struct Asked
    {
        std::shared_ptr<ImageMediaItem> item;
        MediaCacheRequest request;
        RequestClient* client;
        QVariant identifier;
    };
    bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams&, MediaCacheRequest& request,
                       RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate>) override
    {
        // The request is copied here, so a check made later sees it as it was when submitted.
        asked.append({ item, request, client, identifier });
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    // Only notes the identifier. The entry stays in asked, which is what lets a test answer a
    // request after it was cancelled.
    void cancelRequest(RequestClient*, const QVariant& identifier) override { cancelled << identifier.toInt(); }
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}

    // Delivers a successful result straight into the client, before this returns. The index counts
    // submissions from 0, and the identifier goes back unchanged so that the client can match the
    // answer to its request.
    void answer(int index, const HistogramData& data)
    {
        const Asked& a = asked.at(index);
        a.client->requestFinished(QVariant::fromValue(data), a.identifier, QVariant());
    }

    QList<Asked> asked;
    QList<int> cancelled;
};

// Stands in for the window the panel draws its clipping overlays on. It keeps the calls in order,
// black before white in a pair, and holds the black threshold as a plain value that a test can set
// or read.
class OverlayWindow : public NoEditWindow
{
public:
    bool setClipOverlays(bool black, bool white) override
    {
        overlays << qMakePair(black, white);
        return true;
    }
    void setClipBlackThreshold(float threshold) override { black = threshold; }
    float clipBlackThreshold() const override { return black; }
    QList<QPair<bool, bool>> overlays;
    float black = 0.5f;
};

// Channels 1 to 3 get 256 bins holding the same count, so maximum(1) equals that count. Tests pass
// 5, 6 or 7 to tell which answer is on show.
HistogramData flatHistogram(qint64 count, bool fromThumbnail = false)
{
    HistogramData data;
    for (int channel = 1; channel <= 3; ++channel)
        data.setChannelHistogram(channel, QVector<qint64>(256, count));
    data.setFromThumbnail(fromThumbnail);
    return data;
}

// The members depend on one another by pointer: the manager on the model and the server, the
// renderer on the manager, the panel on the window and the renderer. Declaration order builds them
// in that sequence and destroys the panel first, so keep it.
class HistogramPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // A panel takes over the channel and clipping an earlier one left behind, so stored state
        // from a previous test has to go before the panel is built.
        SharedSettings().remove(QStringLiteral("ControlPanel-Histogram"));
        for (const char* name : { "a.jpg", "b.jpg" }) {
            auto item = makeItem(QStringLiteral("/histogram/"), QLatin1String(name));
            item->setImageSize(QSize(6000, 4000));
            item->setFilled(true);
            items_ << item;
            model_.appendMediaItem(item);
        }
        panel_ = std::make_unique<HistogramPanel>(&window_, &renderer_);
        // The first interval gathers edits, the second delays the thumbnail recheck. The waits of
        // 260 and 350 ms in the tests are chosen to outlast them; raise those too if these grow.
        panel_->setTimerIntervals(200, 300);
        panel_->setExpanded(true);
        panel_->setModel(&model_);
    }

    void makeCurrent(int row)
    {
        model_.selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    // Announces a change of the current row without altering the item. It needs a current index,
    // so call makeCurrent() first.
    void changeCurrentEdit(const QVector<int>& roles = { MediaItemsModel::RenderParamsRole })
    {
        const QModelIndex index = model_.selectionModel()->currentIndex();
        emit model_.dataChanged(index, index, roles);
    }

    OverlayWindow window_;
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    HandServer server_;
    RenderManager manager_ { &model_, &server_ };
    HistogramRenderer renderer_ { &manager_, nullptr, nullptr };
    std::unique_ptr<HistogramPanel> panel_;
};

TEST_F(HistogramPanelTest, ARequestFitsTheImageIntoTheSmallSizeAndAsksForEightBits)
{
    // 6000 x 4000 into 300 x 300: 300 x 200; a smaller image stays as it is.
    const MediaCacheRequest big = renderer_.requestFor(*items_.at(0), true);
    EXPECT_EQ(big.kind, MediaCacheRequest::CalculateHistogram);
    EXPECT_EQ(big.targetSize, QSize(300, 200));
    EXPECT_EQ(big.maxChannelValue, 255);
    EXPECT_TRUE(big.applyCurrentEdit);
    items_.at(1)->setImageSize(QSize(200, 100));
    EXPECT_EQ(renderer_.requestFor(*items_.at(1), false).targetSize, QSize(200, 100));
    QSignalSpy shown(&renderer_, &HistogramRenderer::showOriginalChanged);
    renderer_.setShowOriginal(true);
    renderer_.setShowOriginal(true);
    // Setting the same state twice signals one change.
    EXPECT_EQ(shown.count(), 1);
    // Showing the original wins over the argument: true is passed here, yet the edit is left out.
    EXPECT_FALSE(renderer_.requestFor(*items_.at(0), true).applyCurrentEdit);
}

TEST_F(HistogramPanelTest, AChangeOfImageCancelsTheOldRequestAndShowsTheNewAnswer)
{
    makeCurrent(0);
    // Gives the event loop a turn, so that a request started by a timer reaches the server before
    // it is counted.
    QTest::qWait(1);
    ASSERT_EQ(server_.asked.size(), 1);
    // Read before the switch, because the second image's request replaces it.
    const int first = panel_->pendingRenderId();
    makeCurrent(1);
    QTest::qWait(1);
    EXPECT_EQ(server_.cancelled, QList<int>{ first });
    ASSERT_EQ(server_.asked.size(), 2);
    EXPECT_EQ(server_.asked.at(1).item->id(), items_.at(1)->id());
    // The cancelled answer is stale; the new one shows.
    server_.answer(0, flatHistogram(5));
    EXPECT_FALSE(panel_->histogramWidget()->hasData());
    server_.answer(1, flatHistogram(7));
    EXPECT_EQ(panel_->histogramWidget()->histogramData().maximum(1), 7);
    // -1 stands for no request being out.
    EXPECT_EQ(panel_->pendingRenderId(), -1);
}

TEST_F(HistogramPanelTest, BurstsOfEditsAreCoalescedWithOneRequestInFlight)
{
    makeCurrent(0);
    QTest::qWait(1);
    // Ends the first request. Were it still out, the edits below would only mark a reload.
    server_.answer(0, flatHistogram(5));
    // Three changes within 200 ms: one request.
    changeCurrentEdit();
    changeCurrentEdit();
    changeCurrentEdit();
    // A change that does not touch the image asks nothing.
    changeCurrentEdit({ MediaItemsModel::StarRatingRole });
    QTest::qWait(260);
    // The request for the new image plus one for the whole burst.
    ASSERT_EQ(server_.asked.size(), 2);
    // While it is out, another change only marks a reload...
    changeCurrentEdit();
    QTest::qWait(260);
    EXPECT_EQ(server_.asked.size(), 2);
    EXPECT_TRUE(panel_->isReloadPending());
    // ...which the answer starts.
    server_.answer(1, flatHistogram(6));
    // The mark is gone as soon as the answer is in, but the third request is looked for only after
    // another coalescing interval.
    EXPECT_FALSE(panel_->isReloadPending());
    QTest::qWait(260);
    EXPECT_EQ(server_.asked.size(), 3);
}

TEST_F(HistogramPanelTest, AThumbnailHistogramIsMeasuredAgainOnARenderOnce)
{
    makeCurrent(0);
    QTest::qWait(1);
    // The first request may count as precache work; the recheck below must not.
    EXPECT_TRUE(server_.asked.at(0).request.countsAsPrecache);
    server_.answer(0, flatHistogram(5, true));
    QTest::qWait(350);
    ASSERT_EQ(server_.asked.size(), 2);
    EXPECT_FALSE(server_.asked.at(1).request.countsAsPrecache);
    // This answer comes from a render, so no further recheck follows and the count stays at 2.
    server_.answer(1, flatHistogram(5, false));
    QTest::qWait(350);
    EXPECT_EQ(server_.asked.size(), 2);
}

TEST_F(HistogramPanelTest, AFailedRenderLeavesWhatWasShown)
{
    makeCurrent(0);
    QTest::qWait(1);
    server_.answer(0, flatHistogram(5));
    changeCurrentEdit();
    QTest::qWait(260);
    ASSERT_EQ(server_.asked.size(), 2);
    // An empty result is a failed render. It carries the right identifier, so it is not dropped as
    // stale: it must end the pending request and still leave the 5 in place.
    server_.asked[1].client->requestFinished(QVariant(), server_.asked.at(1).identifier, QVariant());
    EXPECT_EQ(panel_->pendingRenderId(), -1);
    EXPECT_EQ(panel_->histogramWidget()->histogramData().maximum(1), 5);
}

TEST_F(HistogramPanelTest, CollapsingTurnsTheOverlaysOffAndExpandingBringsThemBack)
{
    HistogramWidget* widget = panel_->histogramWidget();
    widget->setShadowClipping(true);
    // Drops the calls made by switching clipping on, so that what follows comes from collapsing.
    window_.overlays.clear();
    panel_->setExpanded(false);
    ASSERT_FALSE(window_.overlays.isEmpty());
    EXPECT_EQ(window_.overlays.last(), qMakePair(false, false));
    panel_->setExpanded(true);
    EXPECT_EQ(window_.overlays.last(), qMakePair(true, false));
    // The wish outlives the panel.
    panel_->refreshState();
    panel_->channelPicklist()->setCurrentIndex(2);
    panel_->refreshState();
    // Built while the first panel still exists, so the stored state must already be complete and
    // cannot wait for that panel's destructor.
    auto next = std::make_unique<HistogramPanel>(&window_, &renderer_);
    EXPECT_EQ(next->channelPicklist()->currentText(), QStringLiteral("Green"));
    EXPECT_EQ(next->histogramWidget()->channel(), 2);
    window_.overlays.clear();
    next->setExpanded(true);
    next->setModel(&model_);
    ASSERT_FALSE(window_.overlays.isEmpty());
    EXPECT_EQ(window_.overlays.last(), qMakePair(true, false));
}

TEST_F(HistogramPanelTest, TheThresholdPopoverShowsTheWindowsThresholdAndSetsIt)
{
    // Differs from the initial 0.5, so the text in the popover must have come from the window.
    window_.black = 3.25f;
    panel_->show();
    QString shown;
    // Answered from the popover's own loop.
    QTimer::singleShot(0, [&] {
        // The popover need not be the active popup, so the visible top-level widgets are searched
        // as well. The timer is set before the action is triggered because the popover's loop
        // holds up trigger() until it closes.
        auto* popover = qobject_cast<Popover*>(QApplication::activePopupWidget());
        if (!popover) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<Popover*>(top) && top->isVisible())
                    popover = qobject_cast<Popover*>(top);
        }
        // A failure here leaves the lambda, not the test; shown then stays empty and the
        // comparison at the end fails too.
        ASSERT_NE(popover, nullptr);
        shown = panel_->blackThresholdSlider()->editBox()->text();
        panel_->blackThresholdSlider()->setValueQuietly(10.0);
        popover->close();
    });
    for (QAction* action : panel_->clippingMenu()->actions())
        if (action->text() == QStringLiteral("Set Black Clipping Threshold..."))
            action->trigger();
    EXPECT_EQ(shown, QStringLiteral("3.25"));
    EXPECT_FLOAT_EQ(window_.black, 10.0f);
    // The threshold's widget is kept for the next time, outside any popover.
    EXPECT_EQ(panel_->blackThresholdSlider()->window()->parentWidget(), nullptr);
}

TEST_F(HistogramPanelTest, ShowingTheOriginalMeasuresAnEditedImageWithoutItsEdit)
{
    makeCurrent(0);
    QTest::qWait(1);
    server_.answer(0, flatHistogram(5));
    panel_->activeChanged(true);
    renderer_.setShowOriginal(true);
    // Not edited: nothing to measure again.
    EXPECT_EQ(server_.asked.size(), 1);
    // Back to the edited view first, since a second setShowOriginal(true) in a row would not count
    // as a change.
    renderer_.setShowOriginal(false);
    MediaParams edit;
    edit.setValue(fourCharCode("SEmo"), true);
    // With a parameter set, the item counts as edited. The request then goes out within
    // setShowOriginal(true), so no wait is needed before counting.
    items_.at(0)->setParams(edit);
    renderer_.setShowOriginal(true);
    ASSERT_EQ(server_.asked.size(), 2);
    EXPECT_FALSE(server_.asked.at(1).request.applyCurrentEdit);
    // While the original shows, edits ask for nothing.
    server_.answer(1, flatHistogram(4));
    changeCurrentEdit();
    QTest::qWait(260);
    EXPECT_EQ(server_.asked.size(), 2);
}

} // namespace
