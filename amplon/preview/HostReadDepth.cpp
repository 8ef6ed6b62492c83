/*
 * Counts host reads with one shared counter: a scope that finds it at 0 raises it to 1 and lowers
 * it again at its end, while a nested one finds 1 and leaves it alone.
 */
#include "HostReadDepth.h"

#include <QCoreApplication>
#include <QThread>

namespace amplon {

int& hostReadDepth()
{
    static int depth = 0;
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    return depth;
}

HostReadScope::HostReadScope()
{
    int& depth = hostReadDepth();
    held = depth == 0;
    if (held)
        ++depth;
}

HostReadScope::~HostReadScope()
{
    if (held)
        --hostReadDepth();
}

} // namespace amplon
