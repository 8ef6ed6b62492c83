/*
 * Keeps one process-wide copy of the screen's profile behind a mutex, filled by the first
 * current() or replaced by refresh().
 */
#include "DisplayProfile.h"

#include <QMutex>
#include <QMutexLocker>

#include "DisplayIccProfile.h"

namespace amplon {

namespace {

QMutex& Lock()
{
    static QMutex lock;
    return lock;
}

struct Held
{
    bool read = false;
    QByteArray bytes;
};

Held& Kept()
{
    static Held held;
    return held;
}

QByteArray ReadNow()
{
    std::vector<unsigned char> const bytes = DisplayIccProfile::read(0);
    return QByteArray(reinterpret_cast<char const*>(bytes.data()), int(bytes.size()));
}

} // namespace

QByteArray DisplayProfile::current()
{
    QMutexLocker const locked(&Lock());
    Held& held = Kept();
    // The flag, not the bytes, marks a finished read: an empty profile is a valid answer and is
    // not read again.
    if (!held.read)
    {
        held.bytes = ReadNow();
        held.read = true;
    }
    return held.bytes;
}

void DisplayProfile::refresh()
{
    // Read before locking, so that callers of current() need not wait for it.
    QByteArray bytes = ReadNow();
    QMutexLocker const locked(&Lock());
    Kept().bytes = std::move(bytes);
    Kept().read = true;
}

} // namespace amplon
