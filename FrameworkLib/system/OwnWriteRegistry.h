#pragma once

#include <QHash>
#include <QString>

#include <mutex>

// The process-wide list of files this program is writing, each with an
// expiry. Linux cannot tell which file-system events a process caused, so
// writers (sidecars, exports, file operations) register the paths they are
// about to write, and the folder watcher skips events for them until the
// entry expires. Paths are compared exactly, after cleaning. Thread-safe.
class OwnWriteRegistry
{
public:
    static constexpr int kDefaultLifetimeMs = 5000;

    static OwnWriteRegistry& instance();

    // Registers a path for `lifetimeMs` from now (wall clock, ms since the
    // epoch). Registering again moves the expiry.
    void add(const QString& path, int lifetimeMs = kDefaultLifetimeMs);
    void addUntil(const QString& path, qint64 expiresAtMs);

    // Whether the path is registered and not expired at `nowMs`. An expired
    // entry is removed.
    bool contains(const QString& path, qint64 nowMs);
    bool contains(const QString& path);

    void remove(const QString& path);
    void clear();
    int size() const;

    static QString key(const QString& path);

private:
    OwnWriteRegistry() = default;
    void pruneLocked(qint64 nowMs);

    mutable std::mutex mutex_;
    QHash<QString, qint64> expiries_;
};
