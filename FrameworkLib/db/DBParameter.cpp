#include "DBParameter.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, int> byName;
    std::atomic<int> count { 0 };
};

// Made on first use: constants of other files may take slots while
// statics start.
Registry& registry()
{
    static Registry all;
    return all;
}

} // namespace

DBParameter::DBParameter(const QString& name)
    : m_name(name)
{
    Registry& all = registry();
    QMutexLocker lock(&all.mutex);
    const auto found = all.byName.constFind(name);
    if (found != all.byName.constEnd()) {
        m_slot = found.value();
        return;
    }
    m_slot = all.count.load();
    all.byName.insert(name, m_slot);
    all.count.store(m_slot + 1);
}

int DBParameter::slotCount()
{
    return registry().count.load();
}
