#include "XMPLibInitContainer.h"

#include "LogToConsole.h"
#include "XmpNamespaces.h"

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

thread_local QString lastError;

// Exiv2's warnings and errors about damaged files go to the program's log,
// not to stderr; its errors name no file, so the reader's own line does.
void logExiv2Message(int level, const char* message)
{
    if (!message)
        return;
    const QString text = QString::fromUtf8(message).trimmed();
    if (level >= Exiv2::LogMsg::error) {
        lastError = text;
        LogToConsole(QStringLiteral("Exiv2: %1").arg(text));
    } else {
        LogToConsoleIfDebug(QStringLiteral("Exiv2: %1").arg(text));
    }
}

} // namespace

XMPLibInitContainer::XMPLibInitContainer()
{
    Exiv2::LogMsg::setHandler(logExiv2Message);
    // HEIF, AVIF and CR3 files open only with the ISO media reader switched on.
    Exiv2::enableBMFF(true);
    Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
    Exiv2::XmpProperties::registerNs(kLumivaneNamespace, kLumivanePrefix);
    Exiv2::XmpProperties::registerNs(kVirtualCopiesNamespace, kVirtualCopiesPrefix);
    XmpNamespaces::settle();
}

XMPLibInitContainer::~XMPLibInitContainer() = default;

QString XMPLibInitContainer::takeLastError()
{
    QString taken;
    taken.swap(lastError);
    return taken;
}
