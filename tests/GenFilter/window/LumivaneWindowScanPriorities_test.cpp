// Scan priorities in the assembled window over a folder of unread JPEGs:
// the scanner is asked first for the thumbnails on the centre grid's
// screen, in display order, then for the next screenful; scrolling moves
// the request along with the screen.
#include "AutoSelector.h"
#include "EditWindowOverModel.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "ScanPrioritizer.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailModelList.h"
#include "Undoer.h"
#include "WindowTestItems.h"

#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kItems = 150;

// The window with the selector a catalog launch makes for it handed in.
struct SelectorWindow : LumivaneWindow
{
    using LumivaneWindow::LumivaneWindow;
    using FilterWindow::setAutoSelector;
};

class LumivaneWindowScanPriorities : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const QString first = folder_.filePath(QStringLiteral("p000.jpg"));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "60x40", "xc:#707070", first }), 0);
        for (int i = 0; i < kItems; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            if (i > 0) {
                ASSERT_TRUE(QFile::copy(first, folder_.filePath(name)));
            }
            auto item = scannedJpegItem(folder_.path(), name, QSize(60, 40));
            item->setFilePath(FilePathString(folder_.filePath(name)));
            // Listed by the folder's first pass, not read yet.
            item->setFilled(false);
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        // The catalog program's selector of imported files, which asks for
        // the files it waits on.
        selector_ = new AutoSelector(&window_);
        selector_->setModel(&model_);
        window_.setAutoSelector(selector_);
        window_.Init();
        ASSERT_NE(window_.scanPrioritizer(), nullptr);
        window_.scanPrioritizer()->setHotSetSink([this](const MediaList& hot) { sent_ << hot; });
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_TRUE(waitForCondition([&] { return grid()->cellAt(0) != nullptr; }, 5000));
    }

    void TearDown() override { waitForThumbnailRenders(grid(), kItems); }

    ThumbnailGroupView* grid() const { return window_.gridView(); }
    // The items of the cells on screen, in display order.
    MediaList onScreen() const
    {
        MediaList shown;
        for (int position = 0; position < kItems; ++position)
            if (grid()->cellAt(position))
                shown << items_.at(grid()->modelList()->at(position)->persistentIndex().row());
        return shown;
    }
    int positionOf(const MediaItemPtr& item) const
    {
        return grid()->positionForIndex(model_.index(items_.indexOf(std::static_pointer_cast<ImageMediaItem>(item)), 0));
    }
    // The latest hot set once it starts with the screen's items.
    bool sentStartsWithTheScreen()
    {
        return waitForCondition(
            [&] {
                const MediaList shown = onScreen();
                return !shown.isEmpty() && !sent_.isEmpty() && sent_.last().mid(0, shown.size()) == shown;
            },
            5000);
    }

    QTemporaryDir folder_;
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    Undoer undoer_;
    SelectorWindow window_ { nullptr, nullptr };
    QList<MediaList> sent_;
    AutoSelector* selector_ = nullptr;
};

} // namespace

TEST_F(LumivaneWindowScanPriorities, TheThumbnailsOnScreenAreReadFirstThenTheNextScreenful)
{
    ASSERT_TRUE(sentStartsWithTheScreen());
    const MediaList shown = onScreen();
    ASSERT_LT(shown.size(), kItems / 2) << "the window shows too much to have a next screenful";
    const MediaList hot = sent_.last();
    // Then the screenful below, in display order, and nothing further.
    ASSERT_EQ(hot.size(), 2 * shown.size());
    const int lastShown = positionOf(shown.last());
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_EQ(positionOf(hot.at(shown.size() + i)), lastShown + 1 + i);

    // Read items are not asked for again.
    for (const MediaItemPtr& item : shown)
        item->setFilled(true);
    sent_.clear();
    // The scroll bar dragged to the end.
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForCondition([&] { return grid()->cellAt(kItems - 1) != nullptr; }, 5000));
    ASSERT_TRUE(sentStartsWithTheScreen());
    for (const MediaList& run : qAsConst(sent_))
        for (const MediaItemPtr& item : run)
            EXPECT_FALSE(shown.contains(item)) << "position " << positionOf(item);

    // Scrolling back up, the screenful above comes next.
    QScrollBar* bar = grid()->verticalScrollBar();
    bar->setValue(bar->value() - bar->pageStep());
    ASSERT_TRUE(waitForCondition([&] { return grid()->cellAt(kItems - 1) == nullptr; }, 5000));
    ASSERT_TRUE(sentStartsWithTheScreen());
    const MediaList now = onScreen();
    const MediaList above = sent_.last().mid(now.size());
    ASSERT_FALSE(above.isEmpty());
    for (int i = 0; i < above.size(); ++i) {
        EXPECT_LT(positionOf(above.at(i)), positionOf(now.first()));
        if (i > 0) {
            EXPECT_EQ(positionOf(above.at(i)), positionOf(above.at(i - 1)) + 1);
        }
    }
}

TEST_F(LumivaneWindowScanPriorities, AFileTheSelectorWaitsOnIsReadBeforeTheScreen)
{
    ASSERT_TRUE(sentStartsWithTheScreen());
    const MediaItemPtr awaited = items_.at(kItems - 3);
    ASSERT_FALSE(onScreen().contains(awaited));
    sent_.clear();
    emit selector_->prioritizeForScanning(model_.index(kItems - 3, 0));
    ASSERT_TRUE(waitForCondition([&] { return !sent_.isEmpty(); }, 5000));
    EXPECT_EQ(sent_.last().first(), awaited);
    EXPECT_EQ(sent_.last().mid(1, onScreen().size()), onScreen());
}
