#include "XMPLibInitContainer.h"

#include <QMutex>

#include <exiv2/exiv2.hpp>

namespace {

// Created at static initialisation, before any thread can reach the XMP
// library.
QMutex xmpMutex;

void lockXmp(void* data, bool lock)
{
    auto* mutex = static_cast<QMutex*>(data);
    if (!mutex)
        return;
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

XMPLibInitContainer::XMPLibInitContainer()
{
    Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
    Exiv2::XmpProperties::registerNs(kLumivaneNamespace, kLumivanePrefix);
    Exiv2::XmpProperties::registerNs(kVirtualCopiesNamespace, kVirtualCopiesPrefix);
}

XMPLibInitContainer::~XMPLibInitContainer() = default;
