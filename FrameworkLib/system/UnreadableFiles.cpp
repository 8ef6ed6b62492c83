/*
 * Keeps two maps from path to reason behind one mutex: one for real read failures, one for memory
 * budget refusals. A failure removes the refusal of the same path, and a refusal is dropped when a
 * failure is known, so a path sits in at most one map. Log lines are written after the mutex is
 * released. Forgetting a path lets it be reported again.
 */
#include "UnreadableFiles.h"

#include "LogToConsole.h"
#include "RepeatedReasons.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Reported
{
    QMutex mutex;
    QHash<QString, QString> reasons;
    // Sound files a memory budget kept from being decoded.
    QHash<QString, QString> refusals;
};

Reported& reported()
{
    static Reported state;
    return state;
}

RepeatedReasons& repeated()
{
    static RepeatedReasons reasons(QStringLiteral("files cannot be read:"));
    return reasons;
}

// A long run over many damaged files must not grow without end.
constexpr int kMostRemembered = 100000;

} // namespace

void UnreadableFiles::report(const QString& path, const QString& reason)
{
    if (path.isEmpty() || reason.isEmpty())
        return;
    {
        Reported& state = reported();
        QMutexLocker lock(&state.mutex);
        // Named once, with the first (the reader's own, most precise) reason.
        if (state.reasons.contains(path))
            return;
        // With 100000 paths held, the next new one empties the map first and leaves it with 1
        // entry. A dropped path has no reason until it is reported again.
        if (state.reasons.size() >= kMostRemembered)
            state.reasons.clear();
        state.reasons.insert(path, reason);
        state.refusals.remove(path);
    }
    if (repeated().note(reason))
        LogToConsole(QStringLiteral("The file %1 cannot be read: %2").arg(path, reason));
}

void UnreadableFiles::refusedByBudget(const QString& path, const QString& reason)
{
    if (path.isEmpty() || reason.isEmpty())
        return;
    {
        Reported& state = reported();
        QMutexLocker lock(&state.mutex);
        if (state.reasons.contains(path) || state.refusals.contains(path))
            return;
        if (state.refusals.size() >= kMostRemembered)
            state.refusals.clear();
        state.refusals.insert(path, reason);
    }
    LogToConsole(QStringLiteral("The memory budget refused to decode the file %1 here: %2").arg(path, reason));
}

void UnreadableFiles::summarise()
{
    repeated().summarise();
}

QString UnreadableFiles::reasonFor(const QString& path)
{
    Reported& state = reported();
    QMutexLocker lock(&state.mutex);
    // The refusal is only the default of the first lookup; a path in neither map gives a null
    // string.
    return state.reasons.value(path, state.refusals.value(path));
}

void UnreadableFiles::forget(const QString& path)
{
    Reported& state = reported();
    QMutexLocker lock(&state.mutex);
    state.reasons.remove(path);
    state.refusals.remove(path);
}
