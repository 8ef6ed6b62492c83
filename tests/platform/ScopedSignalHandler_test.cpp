// A memory fault inside guarded work ends that work, not the process, and a
// guard's end puts back the action that was in force before it.
#include <gtest/gtest.h>

#include "ScopedSignalHandler.h"

#include <memory>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A page that faults on every touch.
struct FaultingPage
{
    FaultingPage() { page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }
    ~FaultingPage() { ::munmap(page, 4096); }
    void touch() const { (void)*static_cast<volatile char*>(page); }
    void* page;
};

void marker(int) {}

void (*currentHandler(int signalNumber))(int)
{
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) ? nullptr : now.sa_handler;
}

// The action in force before the guard, for the length of a test.
struct EarlierAction
{
    explicit EarlierAction(void (*handler)(int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &saved);
    }
    ~EarlierAction() { ::sigaction(SIGSEGV, &saved, nullptr); }
    struct sigaction saved {};
};

TEST(ScopedSignalHandler, AFaultEndsTheGuardedWorkAndTheEarlierActionComesBack)
{
    const FaultingPage page;
    ASSERT_NE(page.page, MAP_FAILED);
    const EarlierAction earlier(marker);
    struct Case
    {
        const char* what;
        bool faults;
        bool throws;
    };
    const Case cases[] = {
        {"work that faults", true, false},
        {"work that ends normally", false, false},
        {"work that throws", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool after = false;
        bool threw = false;
        bool ran = false;
        try {
            ScopedSignalHandler guard(SIGSEGV);
            EXPECT_NE(currentHandler(SIGSEGV), &marker);
            ran = guard.run([&] {
                if (c.faults)
                    page.touch();
                if (c.throws)
                    throw std::runtime_error("thrown");
                after = true;
            });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(ran, !c.faults && !c.throws);
        EXPECT_EQ(after, !c.faults && !c.throws);
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(currentHandler(SIGSEGV), &marker);
    }
}

// Guards on two threads share the one disposition: the first to end leaves
// the other's in force, and a fault inside a nested run ends only that run.
TEST(ScopedSignalHandler, OverlappingAndNestedGuardsKeepGuarding)
{
    const FaultingPage page;
    const EarlierAction earlier(marker);
    auto outer = std::make_unique<ScopedSignalHandler>(SIGSEGV);
    bool otherFaulted = false;
    std::thread other([&] {
        ScopedSignalHandler guard(SIGSEGV);
        otherFaulted = !guard.run([&] { page.touch(); });
    });
    other.join();
    EXPECT_TRUE(otherFaulted);
    EXPECT_NE(currentHandler(SIGSEGV), &marker);

    bool innerRan = true;
    bool afterInner = false;
    const bool outerRan = outer->run([&] {
        ScopedSignalHandler inner(SIGSEGV);
        innerRan = inner.run([&] { page.touch(); });
        afterInner = true;
    });
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(afterInner);
    EXPECT_TRUE(outerRan);
    outer.reset();
    EXPECT_EQ(currentHandler(SIGSEGV), &marker);
}

// A fault outside run() while a guard lives is not the guard's: it goes to
// the action in force before, here one that ends the process with code 42.
TEST(ScopedSignalHandlerDeathTest, AFaultOutsideGuardedWorkGoesToTheEarlierAction)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const FaultingPage page;
            struct sigaction action {};
            action.sa_handler = [](int) { ::_exit(42); };
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGSEGV, &action, nullptr);
            ScopedSignalHandler guard(SIGSEGV);
            page.touch();
        },
        ::testing::ExitedWithCode(42), "");
}

} // namespace
