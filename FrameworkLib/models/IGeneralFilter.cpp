/*
 * Keeps the current service in an atomic pointer, which does not own it.
 */
#include "IGeneralFilter.h"

#include <atomic>

namespace {
std::atomic<IGeneralFilter *> g_current{nullptr};
} // namespace

IGeneralFilter *IGeneralFilter::current()
{
    return g_current.load();
}

void IGeneralFilter::setCurrent(IGeneralFilter *service)
{
    g_current.store(service);
}
