/*
 * Passes file and folder events, and control of background scanning, on to one service shared by
 * the process. The service sits in a function-local static behind a mutex. Instance methods use
 * the reference their handle took when it was built, while the static functions look up the
 * installed service on each call, so after a replacement the two can reach different services.
 * Notifications go through target(), which applies the mute flag.
 */
#include "Scanner.h"

#include "FilePathString.h"
#include "IScannerService.h"
#include "LogToConsole.h"

#include <QObject>

#include <mutex>

namespace {

std::mutex& serviceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IScannerService>& sharedService()
{
    static std::shared_ptr<IScannerService> service;
    return service;
}

} // namespace

// The reference is taken once and not renewed: a handle built before a service is installed stays
// without one for its whole life. As service_ does not change afterwards, the methods read it
// without the mutex.
Scanner::Scanner()
    : service_(installedService())
{
}

Scanner::~Scanner() = default;

void Scanner::installService(std::shared_ptr<IScannerService> service)
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    // The former service loses this reference while the mutex is held. If it was the last one, its
    // destructor runs here and must not call installedService(), which would wait for the same
    // mutex.
    sharedService() = std::move(service);
}

std::shared_ptr<IScannerService> Scanner::installedService()
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    // The copy is made under the lock, so the caller's own reference keeps the service alive even
    // if another thread installs a different one meanwhile.
    return sharedService();
}

void Scanner::setNotificationsDisabled(bool disabled)
{
    notificationsDisabled_.store(disabled);
}

bool Scanner::notificationsDisabled() const
{
    return notificationsDisabled_.load();
}

// The plain pointer stays valid as long as this handle, which owns a reference. The flag is read
// once for each notification, so one that has passed this check still goes out when another thread
// mutes the handle just after.
IScannerService* Scanner::target() const
{
    if (notificationsDisabled_.load())
        return nullptr;
    return service_.get();
}

void Scanner::onFileAdded(const FilePathString& file) const
{
    if (IScannerService* s = target())
        s->onFileAdded(file);
}

void Scanner::onFileChanged(const FilePathString& file) const
{
    if (IScannerService* s = target())
        s->onFileChanged(file);
}

void Scanner::onFileDeleted(const FilePathString& file) const
{
    if (IScannerService* s = target())
        s->onFileDeleted(file);
}

void Scanner::onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile) const
{
    if (IScannerService* s = target())
        s->onFileRenamed(oldFile, newFile);
}

void Scanner::onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile) const
{
    if (IScannerService* s = target())
        s->onFileMovedByProgram(oldFile, newFile);
}

void Scanner::onFolderAdded(const QString& folder, bool flag) const
{
    if (IScannerService* s = target())
        s->onFolderAdded(folder, flag);
}

void Scanner::onFolderDeleted(const QString& folder) const
{
    if (IScannerService* s = target())
        s->onFolderDeleted(folder);
}

void Scanner::onFolderRenamed(const QString& oldFolder, const QString& newFolder) const
{
    if (IScannerService* s = target())
        s->onFolderRenamed(oldFolder, newFolder);
}

void Scanner::onSidecarWritten(const QString& file, const QDateTime& modified) const
{
    if (IScannerService* s = target())
        s->onSidecarWritten(file, modified);
}

void Scanner::onUnknownPathChange(const QString& path) const
{
    if (IScannerService* s = target())
        s->onUnknownPathChange(path);
}

void Scanner::bookmarkRemoved(const QString& folder, const QStringList& otherFolders) const
{
    if (service_)
        service_->bookmarkRemoved(folder, otherFolders);
}

void Scanner::addPath(const QString& folder) const
{
    if (service_)
        service_->addPath(toFolderPath(folder));
    else
        LogToConsole(QStringLiteral("[Warning] - Scanner::addPath: no folder scanner; %1 is not scanned in the "
                                    "background")
                         .arg(folder));
}

void Scanner::startInitialOverdrive() const
{
    if (service_)
        service_->startInitialOverdrive();
}

FileReconcilerThread* Scanner::reconciler() const
{
    return service_ ? service_->reconciler() : nullptr;
}

void Scanner::start()
{
    // The mutex is already released when the service is called, so a slow call does not block
    // threads that are creating handles.
    if (const std::shared_ptr<IScannerService> s = installedService())
        s->start();
}

void Scanner::applyPerformanceSettings()
{
    if (const std::shared_ptr<IScannerService> s = installedService())
        s->applyPerformanceSettings();
}

void Scanner::stop()
{
    if (const std::shared_ptr<IScannerService> s = installedService())
        s->stop();
}

void Scanner::shutdown()
{
    if (const std::shared_ptr<IScannerService> s = installedService())
        s->shutdown();
}

bool Scanner::isRunning()
{
    const std::shared_ptr<IScannerService> s = installedService();
    return s && s->isRunning();
}

QString Scanner::stateName()
{
    return QStringLiteral("Scanner");
}

QString Scanner::stateText()
{
    const std::shared_ptr<IScannerService> s = installedService();
    return s ? s->stateText() : QObject::tr("None");
}

QStringList Scanner::stateDetails()
{
    const std::shared_ptr<IScannerService> s = installedService();
    return s ? s->stateDetails() : QStringList();
}
