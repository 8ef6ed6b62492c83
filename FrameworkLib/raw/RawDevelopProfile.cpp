/*
 * Settles the four counts once, from configured text or the thread count, and hands out semaphore
 * slots sized by the first two. The static instance keeps its counts, so a later change of the
 * settings has no effect on it.
 */
#include "RawDevelopProfile.h"

#include <QSettings>
#include <QStringList>
#include <QThread>

#include "AbortTester.h"

#include <algorithm>

namespace
{
const char kProfileKey[] = "RawDevelopManifoldProfile";
}

RawDevelopProfile& RawDevelopProfile::instance()
{
    static RawDevelopProfile profile(countsFor(configuredText(), renderThreadsFromSettings()));
    return profile;
}

RawDevelopProfile::Counts RawDevelopProfile::defaultCounts(int renderThreads)
{
    if (renderThreads <= 4)
        return {2, 1, 2, 4};
    if (renderThreads <= 8)
        return {2, 1, 4, 6};
    if (renderThreads <= 12)
        return {3, 2, 4, 8};
    return {3, 3, 6, 8};
}

RawDevelopProfile::Counts RawDevelopProfile::countsFor(const QString& text, int renderThreads)
{
    // Empty parts are kept so that "2,,1,4,6" counts as five parts and is refused, not read as
    // four.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return defaultCounts(renderThreads);
    Counts counts{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        counts[size_t(i)] = parts.at(i).toInt(&ok, 10);
        if (!ok || counts[size_t(i)] <= 0)
            return defaultCounts(renderThreads);
    }
    return counts;
}

QString RawDevelopProfile::configuredText()
{
    QSettings settings;
    if (settings.contains(QLatin1String(kProfileKey)))
        return settings.value(QLatin1String(kProfileKey)).toString();
    return qEnvironmentVariable(kProfileKey);
}

int RawDevelopProfile::renderThreadsFromSettings()
{
    const int ideal = std::max(1, QThread::idealThreadCount());
    const int count = QSettings().value(QStringLiteral("Debug/threadCount"), 0).toInt();
    // A debugging choice, not a way to start thousands of threads.
    return count > 0 ? std::min(count, std::max(8, ideal)) : ideal;
}

RawDevelopProfile::RawDevelopProfile(const Counts& counts)
    : m_counts(counts),
      m_unpack(std::make_shared<QSemaphore>(counts[0])),
      m_develop(std::make_shared<QSemaphore>(counts[1]))
{
}

void RawDevelopProfile::acquire(QSemaphore& semaphore, AbortTester* abort)
{
    if (semaphore.tryAcquire())
        return;
    // This wait cannot be interrupted; an abort is noticed only once a slot comes free.
    semaphore.acquire();
    if (!abort)
        return;
    try {
        abort->ThrowIfAbortRequested();
    } catch (...) {
        // When this throws inside RawDevelopSlot's constructor, its destructor does not run, so
        // the slot has to be returned here.
        semaphore.release();
        throw;
    }
}
