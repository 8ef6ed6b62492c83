/*
 * Drives the abort flag and the progress side of one delegate object. SetAbortRequested stores the
 * flag and then calls a virtual hook, and ThrowIfAbortRequested turns the stored flag into a
 * RenderAbortException until it is cleared again. Since the object serves as both an AbortTester
 * and a ProgressUpdateSink, the tests also use and delete it through base pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AbortTester.h"
#include "DummyAbortTester.h"
#include "ProgressAbortDelegate.h"
#include "RenderAbortException.h"

namespace {

// Saves the hook's argument next to the flag read back during the call, so a flag stored only
// after the hook would show up as a mismatch.
class HookedDelegate : public ProgressAbortDelegate
{
public:
    explicit HookedDelegate(int* destroyed) : destroyed(destroyed) {}
    ~HookedDelegate() override { ++*destroyed; }
    void AbortRequestedChanged(bool value) override { changes.push_back({value, AbortRequested()}); }

    struct Change
    {
        bool value;
        bool flagAtCall;
    };
    std::vector<Change> changes;
    int* destroyed;
};

TEST(AbortTester, DummyNeverThrows)
{
    DummyAbortTester tester;
    EXPECT_FALSE(tester.AbortRequested());
    EXPECT_NO_THROW(tester.ThrowIfAbortRequested());
}

TEST(ProgressAbortDelegate, ThrowsOnlyAfterAnAbortWasRequested)
{
    ProgressAbortDelegate delegate;
    EXPECT_NO_THROW(delegate.ThrowIfAbortRequested());
    delegate.SetAbortRequested(true);
    EXPECT_THROW(delegate.ThrowIfAbortRequested(), RenderAbortException);
    delegate.SetAbortRequested(false);
    EXPECT_NO_THROW(delegate.ThrowIfAbortRequested());
}

TEST(ProgressAbortDelegate, HookSeesTheStoredFlagEveryTime)
{
    int destroyed = 0;
    HookedDelegate delegate(&destroyed);
    delegate.SetAbortRequested(true);
    // Repeating the same value still calls the hook, hence three records and not two.
    delegate.SetAbortRequested(true);
    delegate.SetAbortRequested(false);
    ASSERT_EQ(delegate.changes.size(), 3u);
    EXPECT_TRUE(delegate.changes[0].value && delegate.changes[0].flagAtCall);
    EXPECT_TRUE(delegate.changes[1].value && delegate.changes[1].flagAtCall);
    EXPECT_FALSE(delegate.changes[2].value || delegate.changes[2].flagAtCall);
}

TEST(ProgressAbortDelegate, DestroyedThroughEitherBase)
{
    int destroyed = 0;
    // Deleting through a base pointer reaches the derived destructor only if that base's own
    // destructor is virtual, so both bases are tried.
    std::unique_ptr<AbortTester> asTester(new HookedDelegate(&destroyed));
    asTester.reset();
    EXPECT_EQ(destroyed, 1);
    std::unique_ptr<ProgressUpdateSink> asSink(new HookedDelegate(&destroyed));
    asSink.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(ProgressAbortDelegate, SinkSideIsItsOwnRoot)
{
    ProgressAbortDelegate delegate;
    ProgressUpdateSink* sink = &delegate;
    EXPECT_EQ(sink->RootSink(), sink);
    EXPECT_DOUBLE_EQ(sink->MapProgress(0.25), 0.25);
    sink->UpdateProgress(0.5);
}

} // namespace
