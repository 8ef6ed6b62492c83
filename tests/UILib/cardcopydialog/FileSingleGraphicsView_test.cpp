/*
 * Sends key presses and item lists to a single-image view and checks what it hands back: signals
 * for the keys, cache entries for preloadItems. The fixture shows the view before each test, and
 * its sink stores the latest list of entries in a member that the queue test reads.
 */
#include "FileSingleGraphicsView.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MediaItem.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <optional>

namespace {

// Folder and file name are the same on each call, while the id is fresh, so the test tells images
// apart by pointer.
std::shared_ptr<ImageMediaItem> image(const QSize& size)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
    item->setFolder(QStringLiteral("/card/DCIM/100TESTS"));
    item->setFileName(QStringLiteral("IMG_0001.JPG"));
    return item;
}

class SingleViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.setPreCacheSink([this](const QList<PreCacheEntry>& entries) { queued = entries; });
        view.initialize();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    FileSingleGraphicsView view;
    // Has no value until the sink first runs, which separates "never called" from "called with an
    // empty list".
    std::optional<QList<PreCacheEntry>> queued;
};

TEST_F(SingleViewTest, ArrowsMoveWithoutExtendingAndSpaceToggles)
{
    QSignalSpy moves(&view, SIGNAL(moveCurrent(Qt::Orientation, bool, bool)));
    QSignalSpy toggles(&view, &FileSingleGraphicsView::toggleCurrent);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::Orientation direction;
        bool forward;
    };
    const Case cases[] = {
        {Qt::Key_Right, Qt::ShiftModifier, Qt::Horizontal, true},
        {Qt::Key_Left, Qt::NoModifier, Qt::Horizontal, false},
        {Qt::Key_Up, Qt::ControlModifier, Qt::Vertical, false},
        {Qt::Key_Down, Qt::ShiftModifier, Qt::Vertical, true},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&view, c.key, c.modifiers);
        ASSERT_FALSE(moves.isEmpty());
        // Takes the newest signal off the spy, so with one signal per press the next isEmpty check
        // cannot pass on an old one.
        const QList<QVariant> last = moves.takeLast();
        EXPECT_EQ(last[0].value<Qt::Orientation>(), c.direction);
        EXPECT_EQ(last[1].toBool(), c.forward);
        EXPECT_FALSE(last[2].toBool()) << "the single view never extends the selection";
    }
    QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(toggles.size(), 1);
}

TEST_F(SingleViewTest, QueuesOnlyImagesTheSceneCanPlace)
{
    const auto video = std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::EmptyItem);
    const auto first = image(QSize(6000, 4000));
    const auto second = image(QSize(4000, 6000));
    // The plain MediaItem leads, so finding first at index 0 shows it was dropped and the order
    // kept.
    view.preloadItems({video, first, second});
    ASSERT_TRUE(queued.has_value());
    ASSERT_EQ(queued->size(), 2);
    EXPECT_EQ((*queued)[0].item, first);
    EXPECT_EQ((*queued)[1].item, second);
    EXPECT_TRUE((*queued)[0].keepRequest && (*queued)[0].secondFlag && !(*queued)[0].allowThumbnail);
    EXPECT_FALSE((*queued)[0].desiredArea.IsEmpty());

    // Two entries remain from the first call, so queued empties only if the sink runs again.
    view.preloadItems({});
    ASSERT_TRUE(queued.has_value());
    EXPECT_TRUE(queued->isEmpty()) << "an empty list clears the queue";
}

} // namespace
