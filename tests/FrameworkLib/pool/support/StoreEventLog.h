/*
 * Turns the signals of a client pool into lines of text, so that a test can wait for an event and
 * compare it as a string. The constructor connects the signals to lambdas that format their
 * arguments and append to one shared list; signals that end a delete, move or copy also store
 * their request id. A test calls take() to empty the list, starts an edit, then polls the list
 * until the expected line appears.
 */
#pragma once

#include "VirtualPathsPool.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QStringList>

// Makes the application object the store's clients need, once per process.
inline void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static and outlive this call.
    static int argc = 1;
    static char name[] = "FrameworkVirtualPaths_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Every signal of a client pool as one line: its name, the preset id in
// brackets when it has one, and the paths (the levels joined with "|",
// renames as old>new).
class StoreEventLog
{
public:
    // The connections have no context object: each lambda runs in the thread that emits, and stays
    // connected until the pool is destroyed. The log must therefore exist for as long as the pool
    // can still emit.
    explicit StoreEventLog(VirtualPathsPool* pool)
    {
        using P = VirtualPathsPool;
        QObject::connect(pool, &P::virtualPathsInserted, [this](QUuid, VirtualPathList vps, VirtualPathsPresetId id) {
            add(QStringLiteral("inserted[%1] %2").arg(id, names(vps)));
        });
        QObject::connect(pool, &P::virtualPathsRemoved, [this](QUuid, VirtualPathList vps, VirtualPathsPresetId id) {
            add(QStringLiteral("removed[%1] %2").arg(id, names(vps)));
        });
        QObject::connect(pool, &P::virtualPathsRenamed,
                         [this](QUuid, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId id) {
                             QStringList pairs;
                             for (const auto& pair : vps)
                                 pairs << name(pair.first) + QLatin1Char('>') + name(pair.second);
                             add(QStringLiteral("renamed[%1] %2").arg(id, pairs.join(QLatin1Char(' '))));
                         });
        QObject::connect(pool, &P::virtualPathsAdded, [this](QUuid, VirtualPathList vps) { add("added " + names(vps)); });
        // Success and failure both store the id, so a test can match either outcome to the QUuid
        // its request returned.
        QObject::connect(pool, &P::virtualPathDeleted, [this](QUuid id, VirtualPath vp) {
            lastRequest = id;
            add("deleted " + name(vp));
        });
        QObject::connect(pool, &P::virtualPathDeleteFailed, [this](QUuid id, VirtualPath vp) {
            lastRequest = id;
            add("deleteFailed " + name(vp));
        });
        QObject::connect(pool, &P::virtualPathMoved, [this](QUuid id, VirtualPath from, VirtualPath to) {
            lastRequest = id;
            add("moved " + name(from) + '>' + name(to));
        });
        QObject::connect(pool, &P::virtualPathMoveFailed, [this](QUuid id, VirtualPath from, VirtualPath to) {
            lastRequest = id;
            add("moveFailed " + name(from) + '>' + name(to));
        });
        QObject::connect(pool, &P::virtualPathCopied, [this](QUuid id, VirtualPath from, VirtualPath to) {
            lastRequest = id;
            add("copied " + name(from) + '>' + name(to));
        });
        QObject::connect(pool, &P::virtualPathCopyFailed, [this](QUuid id, VirtualPath from, VirtualPath to) {
            lastRequest = id;
            add("copyFailed " + name(from) + '>' + name(to));
        });
        QObject::connect(pool, &P::presetInserted, [this](QUuid, VirtualPath::SchemeType, VirtualPathsPresetId id) {
            add(QStringLiteral("presetInserted[%1]").arg(id));
        });
        QObject::connect(pool, &P::presetRemoved, [this](QUuid, VirtualPath::SchemeType, VirtualPathsPresetId id) {
            add(QStringLiteral("presetRemoved[%1]").arg(id));
        });
        // The new id comes first: a change from A to B reads presetIdChanged[B<A].
        QObject::connect(pool, &P::presetIdChanged,
                         [this](QUuid, VirtualPath::SchemeType, VirtualPathsPresetId id, VirtualPathsPresetId old) {
                             add(QStringLiteral("presetIdChanged[%1<%2]").arg(id, old));
                         });
    }

    static QString name(const VirtualPath& path) { return path.fragments().join(QLatin1Char('|')); }
    static QString names(const VirtualPathList& paths)
    {
        QStringList result;
        for (const VirtualPath& path : paths)
            result << name(path);
        return result.join(QLatin1Char(' '));
    }

    // What arrived since the last call, after the queued events were delivered.
    QStringList take()
    {
        // Signals queued to this thread arrive only when its events run, so the list is copied
        // after both calls.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        const QStringList result = lines;
        lines.clear();
        return result;
    }

    // Grows until take() clears it, so a line left from an earlier step would satisfy a later wait
    // at once.
    QStringList lines;
    // Null until a delete, move or copy ends; take() leaves it alone.
    QUuid lastRequest;

private:
    void add(const QString& line) { lines << line; }
};
