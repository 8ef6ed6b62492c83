/*
 * Checks how four slot counts are derived from text or from a number, where that text is looked
 * up, and how the slots built from them are handed out. A count set in text replaces the defaults
 * only if the whole text is valid, and the resulting counts fix how many holders a slot pool
 * admits. The last test runs a second thread against a pool of one to show that a waiting holder
 * gives up by exception once an abort is requested.
 */
#include "RawDevelopProfile.h"

#include "ProgressAbortDelegate.h"
#include "RenderAbortException.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Counts = RawDevelopProfile::Counts;

TEST(RawDevelopProfileTest, CountsFromTextOrDefaults)
{
    EXPECT_EQ(RawDevelopProfile::countsFor(QString(), 8), (Counts{2, 1, 4, 6}));
    EXPECT_EQ(RawDevelopProfile::countsFor(QStringLiteral("3,2,4,8"), 2), (Counts{3, 2, 4, 8}));
    // One bad field rejects the whole text, so no valid number is kept: "3,0,4,8" yields the
    // defaults 2, 1, 2, 4 and not a leading 3. The list covers an empty field, zero, letters, too
    // few, too many and a negative number.
    for (const char* bad : {"3,2,4,", "3,0,4,8", "a,b,c,d", "3,2,4", "3,2,4,8,1", "-1,2,3,4"})
        EXPECT_EQ(RawDevelopProfile::countsFor(QString::fromLatin1(bad), 2), (Counts{2, 1, 2, 4})) << bad;
    EXPECT_EQ(RawDevelopProfile::defaultCounts(4), (Counts{2, 1, 2, 4}));
    EXPECT_EQ(RawDevelopProfile::defaultCounts(9), (Counts{3, 2, 4, 8}));
    EXPECT_EQ(RawDevelopProfile::defaultCounts(13), (Counts{3, 3, 6, 8}));
}

TEST(RawDevelopProfileTest, SettingWinsOverTheEnvironment)
{
    QSettings settings;
    qputenv("RawDevelopManifoldProfile", "4,4,4,4");
    // The stored setting has to go first, since it would hide the environment variable. Both
    // outlive this test's objects, so they are cleared again below to keep them from reaching
    // other tests.
    settings.remove(QStringLiteral("RawDevelopManifoldProfile"));
    EXPECT_EQ(RawDevelopProfile::configuredText(), QStringLiteral("4,4,4,4"));
    // A malformed setting still hides the environment variable.
    settings.setValue(QStringLiteral("RawDevelopManifoldProfile"), QStringLiteral("3,0,4,8"));
    EXPECT_EQ(RawDevelopProfile::configuredText(), QStringLiteral("3,0,4,8"));
    settings.remove(QStringLiteral("RawDevelopManifoldProfile"));
    qunsetenv("RawDevelopManifoldProfile");
    RawDevelopProfile profile(RawDevelopProfile::countsFor(QStringLiteral("4,4,4,4"), 8));
    EXPECT_EQ(profile.unpackSlots().available(), 4);
    EXPECT_EQ(profile.developSlots().available(), 4);
}

TEST(RawDevelopProfileTest, SecondDevelopWaitsAndStopsWhenAbortedMeanwhile)
{
    RawDevelopProfile profile(Counts{2, 1, 2, 4});
    ProgressAbortDelegate abort;
    std::atomic<bool> developed{false};
    std::atomic<bool> stopped{false};
    std::thread second;
    {
        // Takes the only develop slot (the second count, 1) and holds it until this scope ends,
        // after the abort has been requested. The second thread therefore cannot get a slot before
        // the request is visible, even if it starts late.
        RawDevelopSlot first(profile.developSlots(), nullptr);
        second = std::thread([&] {
            try {
                RawDevelopSlot slot(profile.developSlots(), &abort);
                developed = true;
            } catch (const RenderAbortException&) {
                stopped = true;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(developed.load());
        abort.SetAbortRequested(true);
    }
    second.join();
    EXPECT_FALSE(developed.load());
    EXPECT_TRUE(stopped.load());
    // An abandoned wait must not use up a slot: after both threads are done the pool is back at
    // its full count of 1.
    EXPECT_EQ(profile.developSlots().available(), 1);
}

}  // namespace
