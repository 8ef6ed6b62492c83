#include "XmpEncodeLock.h"

XmpEncodeLock::XmpEncodeLock()
{
    mutex().lock();
}

XmpEncodeLock::~XmpEncodeLock()
{
    mutex().unlock();
}

std::recursive_mutex& XmpEncodeLock::mutex()
{
    static std::recursive_mutex lock;
    return lock;
}
