#pragma once

#include <QSemaphore>
#include <QString>

#include <array>
#include <memory>

class AbortTester;

// Caps how many job threads unpack raw data at once and how many are in the
// develop work that follows, with two counting semaphores. The four counts
// (unpack semaphore, develop semaphore, two further counts kept for tuning) come from
// the setting "RawDevelopManifoldProfile", else the environment variable of
// that name, else defaults by the render thread count. Read once per process.
class RawDevelopProfile
{
public:
    using Counts = std::array<int, 4>;

    // The process-wide profile, built on first use.
    static RawDevelopProfile& instance();

    // The counts a profile text gives: four comma-separated base-10 numbers,
    // all above 0; anything else gives the defaults for renderThreads.
    static Counts countsFor(const QString& text, int renderThreads);
    static Counts defaultCounts(int renderThreads);
    // The text in effect: the setting when it exists (even if malformed),
    // else the environment variable; empty when neither is there.
    static QString configuredText();
    // "threadCount" of the group "Debug", 0 or below meaning the ideal thread
    // count, at most max(8, the ideal count): the media cache's render thread
    // count, which asks this library.
    static int renderThreadsFromSettings();

    explicit RawDevelopProfile(const Counts& counts);

    const Counts& counts() const { return m_counts; }
    QSemaphore& unpackSlots() { return *m_unpack; }
    QSemaphore& developSlots() { return *m_develop; }

    // Takes one slot, waiting when none is free; after a wait asks the abort
    // tester and, when it throws, gives the slot back and lets the abort pass.
    static void acquire(QSemaphore& semaphore, AbortTester* abort);

private:
    Counts m_counts;
    std::shared_ptr<QSemaphore> m_unpack;
    std::shared_ptr<QSemaphore> m_develop;
};

// Holds one slot for its lifetime, so every early return gives it back.
class RawDevelopSlot
{
public:
    RawDevelopSlot(QSemaphore& semaphore, AbortTester* abort) : m_semaphore(semaphore)
    {
        RawDevelopProfile::acquire(m_semaphore, abort);
    }
    ~RawDevelopSlot() { m_semaphore.release(); }
    RawDevelopSlot(const RawDevelopSlot&) = delete;
    RawDevelopSlot& operator=(const RawDevelopSlot&) = delete;

private:
    QSemaphore& m_semaphore;
};
