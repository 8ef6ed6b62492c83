/*
 * Keeps one pending request in function-local statics behind a mutex; a newer request replaces an
 * untaken one.
 */
#include "PendingSettingSelection.h"

#include <QMutex>
#include <QMutexLocker>

namespace amplon {

namespace {

QMutex& Guard()
{
    static QMutex guard;
    return guard;
}

bool& Flag()
{
    static bool flag = false;
    return flag;
}

PendingSettingSelection::Request& Held()
{
    static PendingSettingSelection::Request held;
    return held;
}

} // namespace

void PendingSettingSelection::request(Request const& what)
{
    QMutexLocker const lock(&Guard());
    Held() = what;
    Flag() = true;
}

// Leaves what untouched when nothing is pending. Copy, reset and flag change share one lock, so
// two callers cannot both take the same request.
bool PendingSettingSelection::take(Request& what)
{
    QMutexLocker const lock(&Guard());
    if (!Flag())
        return false;
    what = Held();
    Held() = Request();
    Flag() = false;
    return true;
}

bool PendingSettingSelection::pending()
{
    QMutexLocker const lock(&Guard());
    return Flag();
}

} // namespace amplon
