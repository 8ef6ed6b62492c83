/*
 * Keeps a process-wide map from key to label; set(), of() and clear() each hold its mutex while
 * they touch it, so they may run on different threads.
 */
#include "ParameterShownNames.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Names
{
    QMutex mutex;
    QHash<int, QString> byKey;
};

Names& names()
{
    static Names shown;
    return shown;
}

} // namespace

namespace ParameterShownNames {

void set(int key, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (key == 0 || trimmed.isEmpty())
        return;
    Names& all = names();
    QMutexLocker locker(&all.mutex);
    // The check keeps the first name, as insert() alone would replace it.
    if (!all.byKey.contains(key))
        all.byKey.insert(key, trimmed);
}

QString of(int key)
{
    Names& all = names();
    QMutexLocker locker(&all.mutex);
    return all.byKey.value(key);
}

void clear()
{
    Names& all = names();
    QMutexLocker locker(&all.mutex);
    all.byKey.clear();
}

} // namespace ParameterShownNames
