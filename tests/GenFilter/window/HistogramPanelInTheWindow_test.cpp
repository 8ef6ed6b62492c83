// The histogram panel inside the real main window, over a real media cache
// reading a JPEG that ImageMagick made: the histogram comes from a render,
// dragging its Exposure band edits the image with one undo step and the
// histogram is measured again.
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "ExternalTools.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "HistogramPanel.h"
#include "HistogramParameterControl.h"
#include "HistogramRenderer.h"
#include "HistogramWidget.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaItemsSelectionModel.h"
#include "RenderManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiInput.h"
#include "Undoer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");

// The mean level of a channel's bins.
double meanLevel(const HistogramData& data, int channel)
{
    // Each level is weighted by its pixel count: bins {0, 2, 2} give (1*2 + 2*2) / 4 = 1.5.
    const QVector<qint64> bins = data.histogram(channel);
    double sum = 0;
    double count = 0;
    for (int i = 0; i < bins.size(); ++i) {
        sum += double(i) * double(bins.at(i));
        count += double(bins.at(i));
    }
    // An empty histogram gives -1, below any real level, so a wait for a higher mean goes on
    // instead of ending on missing data.
    return count > 0 ? sum / count : -1;
}

qint64 total(const HistogramData& data, int channel)
{
    qint64 sum = 0;
    for (qint64 bin : data.histogram(channel))
        sum += bin;
    return sum;
}

// The condition is tested before the deadline, so one that already holds succeeds whatever the
// limit. qWait runs the event loop between tries, which lets timers and queued signals of the
// render bring the condition about.
bool waitFor(const std::function<bool()>& condition, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// One image runs through the whole chain: the cache reads the file, the render manager works over
// the model and that cache, the histogram renderer uses both, and the panel shows the renderer's
// result while its parameter control is registered with the window.
class HistogramPanelInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // A skip here still leads to TearDown, with the cache and everything built on it null.
        if (!ExternalTools::present("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        // A dark grey JPEG, 1200 x 800: its histogram is measured at 300 x 200.
        item_ = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(1200, 800));
        item_->setMasterId(item_->id());
        MediaFile file(FilePathString(folder_.path() + QLatin1Char('/'), QStringLiteral("dark.jpg")));
        file.setFileType(3);
        file.setValidity(0);
        item_->setMediaFile(file);
        item_->setFolder(folder_.path() + QLatin1Char('/'));
        item_->setFileName(QStringLiteral("dark.jpg"));
        item_->setFilled(true);
        // The item must know its folder and file name by now, because convert writes to the path
        // the item itself reports.
        ASSERT_TRUE(ExternalTools::run("convert", { "-size", "1200x800", "xc:gray(25%)", "-quality", "95",
                                                    item_->filePath() }));
        model_.appendMediaItem(item_);
        auto* selection = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);

        MediaCache::Options options;
        options.workerCount = 2;
        options.renderThreads = 2;
        options.ramCacheBytes = 256LL * 1048576;
        options.devicePixelRatio = 1.0;
        cache_ = std::make_unique<MediaCache>(options);
        // Set before the manager and the renderer are given the cache, so no read they ask for
        // comes ahead of the factory.
        cache_->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
        manager_ = std::make_unique<RenderManager>(&model_, cache_.get());
        renderer_ = std::make_unique<HistogramRenderer>(manager_.get(), nullptr, cache_.get());
        panel_ = std::make_unique<HistogramPanel>(&window_, renderer_.get());
        panel_->resize(300, 160);
        panel_->setExpanded(true);
        window_.registerParameterControl(panel_->parameterControl(), false);
        panel_->setModel(&model_);
        // Selected last: the window, the panel and its control are all connected to the model when
        // the image becomes current.
        selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }

    void TearDown() override
    {
        // Users go before what they point to: the panel holds the renderer, the renderer the
        // manager and the cache. The cache is shut down once nothing here can ask it for more.
        panel_.reset();
        renderer_.reset();
        manager_.reset();
        if (cache_)
            cache_->shutdown();
    }

    // Members are destroyed in reverse order, so the folder with the JPEG outlives the window, the
    // model and the cache.
    QTemporaryDir folder_;
    SimpleMediaItemsModel model_;
    std::shared_ptr<ImageMediaItem> item_;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
    std::unique_ptr<MediaCache> cache_;
    std::unique_ptr<RenderManager> manager_;
    std::unique_ptr<HistogramRenderer> renderer_;
    std::unique_ptr<HistogramPanel> panel_;
};

TEST_F(HistogramPanelInTheWindow, DraggingExposureOnTheRenderedHistogramEditsTheImageWithOneUndoStep)
{
    QSignalSpy rendered(renderer_.get(), &HistogramRenderer::histogramRendered);
    panel_->show();
    HistogramWidget* widget = panel_->histogramWidget();
    ASSERT_TRUE(waitFor([&] { return widget->hasData(); }));
    const HistogramData before = widget->histogramData();
    ASSERT_EQ(before.binCount(), 256);
    // Every pixel of the 300 x 200 raster is counted once per channel.
    EXPECT_EQ(total(before, 1), 300 * 200);
    const double darkMean = meanLevel(before, 2);
    EXPECT_GT(darkMean, 40);
    EXPECT_LT(darkMean, 160);

    // Exposure is the middle band; a drag of a tenth of the width is a fifth
    // of -5..5: +2 stops.
    const int w = widget->width();
    const QPoint start(w / 2, 50);
    // The pointer first enters and moves with no button held, so that the band under it is the
    // active region before the press.
    UiInput::enter(widget, start);
    UiInput::mouse(widget, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(widget->parameterControl()->activeDragRegion(), 2);
    // Both counts are taken after the hover, so what is compared below comes from the drag alone.
    const int steps = undoer_.undoCount();
    const int answers = rendered.count();
    UiInput::drag(widget, start, start + QPoint(w / 10, 0));
    // w / 10 is an integer division, as in the drag itself: a width of 300 moves 30 px and gives
    // 2.0, a width of 296 moves 29 px and gives about 1.96.
    EXPECT_NEAR(item_->params().value(Exposure).toDouble(), 2.0 * (w / 10) * 10.0 / w, 1e-9);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);

    // The edit is measured again, and the histogram moves up.
    ASSERT_TRUE(waitFor([&] { return rendered.count() > answers && panel_->pendingRenderId() == -1
                                  && !panel_->isReloadPending(); }));
    // This asks the widget for what it shows, not the renderer for its answers: the mean must rise
    // by more than 20 levels, which a missing result cannot fulfil.
    ASSERT_TRUE(waitFor([&] { return meanLevel(widget->histogramData(), 2) > darkMean + 20; }));

    window_.Undo();
    // An invalid QVariant also reads as 0.0, so this holds whether the undo writes a zero back or
    // removes the value.
    EXPECT_DOUBLE_EQ(item_->params().value(Exposure).toDouble(), 0.0);
}

} // namespace
