// The count of image items alive: made, copied and destroyed on any thread.
#include "ImageMediaItem.h"
#include "LiveItemCount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LiveItemCount, FollowsItemsMadeCopiedAndDestroyedButNotAssigned)
{
    // Both tests compare with this starting count, since items kept alive elsewhere in the process
    // would be counted too.
    const int64_t before = LiveItemCount::now();
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
        EXPECT_EQ(LiveItemCount::now(), before + 1);
        const MediaItemPtr clone = item->clone();
        ImageMediaItem copy(*item);
        // The item, its clone and the copy-constructed one make three.
        EXPECT_EQ(LiveItemCount::now(), before + 3);
        const MediaItemPtr virtualCopy = item->createVirtualCopy();
        EXPECT_EQ(LiveItemCount::now(), before + 4);
        // Assigning one item to another keeps both.
        copy = *std::static_pointer_cast<ImageMediaItem>(clone);
        EXPECT_EQ(LiveItemCount::now(), before + 4);
        // The held bytes grow by a fixed amount per item, so taking off the share of the items
        // counted before leaves that of the four made here.
        EXPECT_EQ(LiveItemCount::heldBytes() - uint64_t(before) * LiveItemCount::kHeldBytesPerItem,
                  4 * LiveItemCount::kHeldBytesPerItem);
    }
    EXPECT_EQ(LiveItemCount::now(), before);
}

TEST(LiveItemCount, ThreadsMakingAndDroppingItemsAtOnceLeaveItAsItWas)
{
    const int64_t before = LiveItemCount::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            std::vector<std::shared_ptr<ImageMediaItem>> items;
            for (int i = 0; i < 2000; ++i) {
                items.push_back(std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(-1, -1)));
                // Each thread makes 2000 items and 667 copies and drops 400 of them early. The
                // other 2267 go when the vector is destroyed at the end of the lambda, still on
                // that thread.
                if (i % 3 == 0)
                    items.push_back(std::make_shared<ImageMediaItem>(*items.back()));
                if (i % 5 == 0)
                    items.erase(items.begin());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Joining first matters: a thread still running could hold items and raise the count.
    EXPECT_EQ(LiveItemCount::now(), before);
}

} // namespace
