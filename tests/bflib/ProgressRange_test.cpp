/*
 * Checks that a range maps a fraction f to start + f * (end - start) and passes the result on to
 * the root sink, which records what arrives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DummyProgressUpdateSink.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"

namespace {

class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { received.push_back(fraction); }
    std::vector<double> received;
};

TEST(ProgressRange, NestedRangesReportToTheRoot)
{
    RecordingSink root;
    ProgressRange a(&root, 0.5, 1.0);
    ProgressRange b(&a, 0.0, 0.5);
    // b skips a and holds its span in root terms: 0.0 .. 0.5 of a's 0.5 .. 1.0 becomes 0.5 ..
    // 0.75.
    EXPECT_EQ(b.target, &root);
    EXPECT_DOUBLE_EQ(b.start, 0.5);
    EXPECT_DOUBLE_EQ(b.end, 0.75);
    b.UpdateProgress(1.0);
    ASSERT_EQ(root.received.size(), 1u);
    EXPECT_DOUBLE_EQ(root.received[0], 0.75);
}

TEST(ProgressRange, FractionsAreNotClamped)
{
    RecordingSink root;
    ProgressRange r(root, 0.2, 0.4);
    r.UpdateProgress(1.5);
    r.UpdateProgress(-1.0);
    ASSERT_EQ(root.received.size(), 2u);
    // 0.2 + 1.5 * 0.2 = 0.5 and 0.2 - 1.0 * 0.2 = 0, both beyond the range's own ends.
    EXPECT_NEAR(root.received[0], 0.5, 1e-12);
    EXPECT_NEAR(root.received[1], 0.0, 1e-12);
}

TEST(ProgressRange, SharedParentAndNullParent)
{
    auto root = std::make_shared<RecordingSink>();
    std::shared_ptr<ProgressUpdateSink> sink = root;
    ProgressRange r(sink, 0.0, 0.5);
    r.UpdateProgress(0.5);
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_DOUBLE_EQ(root->received[0], 0.25);

    // A null parent is accepted: updates go nowhere and the root is null.
    ProgressRange nowhere(static_cast<ProgressUpdateSink*>(nullptr), 0.0, 1.0);
    EXPECT_NO_THROW(nowhere.UpdateProgress(0.5));
    EXPECT_EQ(nowhere.RootSink(), nullptr);
}

TEST(ProgressUpdateSink, BaseIsItsOwnRootWithIdentityMapping)
{
    DummyProgressUpdateSink sink;
    EXPECT_EQ(sink.RootSink(), &sink);
    EXPECT_DOUBLE_EQ(sink.MapProgress(0.3), 0.3);
    sink.UpdateProgress(0.5);
}

} // namespace
