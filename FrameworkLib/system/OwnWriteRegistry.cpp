/*
 * Maps cleaned absolute paths to expiry times in milliseconds, behind one mutex. Adding, looking
 * up and removing build the key the same way, so different spellings of a path meet in one entry.
 * No timer runs: an expired entry stays until a lookup, a sweep during an add, or a removal drops
 * it.
 */
#include "OwnWriteRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
// Expired entries are swept when the list grows past this.
constexpr int kSweepSize = 256;
}

OwnWriteRegistry& OwnWriteRegistry::instance()
{
    static OwnWriteRegistry registry;
    return registry;
}

QString OwnWriteRegistry::key(const QString& path)
{
    if (path.isEmpty())
        return path;
    // Works on the text alone and resolves no links: in folder /a, "b/../c.jpg" becomes
    // "/a/c.jpg".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void OwnWriteRegistry::add(const QString& path, int lifetimeMs)
{
    addUntil(path, QDateTime::currentMSecsSinceEpoch() + lifetimeMs);
}

void OwnWriteRegistry::addUntil(const QString& path, qint64 expiresAtMs)
{
    const QString k = key(path);
    if (k.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // If nothing has expired the sweep frees nothing, and the map grows on.
    if (expiries_.size() >= kSweepSize)
        pruneLocked(QDateTime::currentMSecsSinceEpoch());
    expiries_.insert(k, expiresAtMs);
}

bool OwnWriteRegistry::contains(const QString& path, qint64 nowMs)
{
    const QString k = key(path);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = expiries_.find(k);
    if (it == expiries_.end())
        return false;
    // The expiry moment itself still counts: an entry expiring at 6000 is found at 6000 and
    // dropped at 6001.
    if (it.value() < nowMs) {
        expiries_.erase(it);
        return false;
    }
    return true;
}

bool OwnWriteRegistry::contains(const QString& path)
{
    return contains(path, QDateTime::currentMSecsSinceEpoch());
}

void OwnWriteRegistry::remove(const QString& path)
{
    const QString k = key(path);
    std::lock_guard<std::mutex> lock(mutex_);
    expiries_.remove(k);
}

void OwnWriteRegistry::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    expiries_.clear();
}

int OwnWriteRegistry::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return expiries_.size();
}

// The caller holds mutex_.
void OwnWriteRegistry::pruneLocked(qint64 nowMs)
{
    for (auto it = expiries_.begin(); it != expiries_.end();) {
        if (it.value() < nowMs)
            it = expiries_.erase(it);
        else
            ++it;
    }
}
