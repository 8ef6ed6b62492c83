/*
 * Gathers the distinct extensions, cameras and lenses found in parsed metadata and passes on usage
 * events. Metadata reports are queued to the single object, or wait in a mutex-guarded list until
 * its constructor replays them. Usage events are dropped while m_allowed is false, which is its
 * initial value. The first call to instance() makes the object, and the queued reports then run in
 * that thread.
 */
#include "Analytics.h"

#include "LogToConsole.h"
#include "UsageEventLog.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>

namespace {

using MetadataReport = std::array<QString, 4>;

// The object once it is made; reports are posted to it from any thread.
std::atomic<Analytics *> madeObject{nullptr};

// Reports that came before the object was made.
QMutex pendingMutex;
QList<MetadataReport> pendingReports;

} // namespace

Analytics::Analytics(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Analytics"));
    // Under the mutex, so that no report falls between the list and the object.
    QMutexLocker locker(&pendingMutex);
    for (const MetadataReport &report : qAsConst(pendingReports))
        reportMetadataParsed(report[0], report[1], report[2], report[3]);
    pendingReports.clear();
    madeObject.store(this);
}

Analytics *Analytics::instance()
{
    static Analytics *analytics = new Analytics;
    return analytics;
}

void Analytics::postMetadataParsed(const QString &extension, const QString &cameraMake,
                                   const QString &cameraModel, const QString &lensName)
{
    Analytics *analytics = madeObject.load();
    if (!analytics) {
        QMutexLocker locker(&pendingMutex);
        // Second look under the lock: the constructor may have published the object since the
        // unlocked load, and a report appended after its replay would stay in the list.
        analytics = madeObject.load();
        if (!analytics) {
            pendingReports.append(MetadataReport{extension, cameraMake, cameraModel, lensName});
            return;
        }
    }
    // Queued, so that the sets are changed in the object's own thread and need no lock here. The
    // lambda copies the strings because the caller's references may be gone by the time the event
    // loop runs it.
    QMetaObject::invokeMethod(
        analytics,
        [analytics, extension, cameraMake, cameraModel, lensName] {
            analytics->reportMetadataParsed(extension, cameraMake, cameraModel, lensName);
        },
        Qt::QueuedConnection);
}

void Analytics::reportMetadataParsed(const QString &extension, const QString &cameraMake,
                                     const QString &cameraModel, const QString &lensName)
{
    const std::pair<QSet<QString> *, const QString *> fields[] = {
        {&m_extensions, &extension}, {&m_cameraMakes, &cameraMake}, {&m_cameraModels, &cameraModel},
        {&m_lensNames, &lensName}};
    for (const auto &field : fields) {
        if (!field.second->isEmpty())
            field.first->insert(*field.second);
    }
}

void Analytics::trackEvent(const QString &category, const QString &name)
{
    if (m_allowed)
        emit eventTracked(category, name);
}

bool Analytics::isStarted()
{
    return UsageEventLog::instance().isStarted();
}

// Both flags must permit the event. When recording fails, the log names the category and event but
// leaves out the text value.
void Analytics::trackEventText(const QString &category, const QString &name, const QString &text)
{
    if (!m_allowed || m_optedOut)
        return;
    if (!UsageEventLog::instance().record(category.toStdString(), name.toStdString(), text.toStdString()))
        LogToConsole(QStringLiteral("Usage event %1/%2 could not be recorded").arg(category, name));
}
