#include "Analytics.h"

#include "LogToConsole.h"
#include "UsageEventLog.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>

namespace {

// The object once it is made; reports are posted to it from any thread.
std::atomic<Analytics *> madeObject{nullptr};

// Reports that came before the object was made, folded as the object folds
// them, so that a long run without the object holds each value once.
QMutex pendingMutex;
std::array<QSet<QString>, 4> pendingReports;

void addReport(std::array<QSet<QString> *, 4> sets, const std::array<const QString *, 4> &texts)
{
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!texts[i]->isEmpty())
            sets[i]->insert(*texts[i]);
    }
}

} // namespace

Analytics::Analytics(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Analytics"));
    // Under the mutex, so that no report falls between the pending sets and the object.
    QMutexLocker locker(&pendingMutex);
    m_extensions = pendingReports[0];
    m_cameraMakes = pendingReports[1];
    m_cameraModels = pendingReports[2];
    m_lensNames = pendingReports[3];
    pendingReports = {};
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
        analytics = madeObject.load();
        if (!analytics) {
            addReport({&pendingReports[0], &pendingReports[1], &pendingReports[2], &pendingReports[3]},
                      {&extension, &cameraMake, &cameraModel, &lensName});
            return;
        }
    }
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
    addReport({&m_extensions, &m_cameraMakes, &m_cameraModels, &m_lensNames},
              {&extension, &cameraMake, &cameraModel, &lensName});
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

void Analytics::trackEventText(const QString &category, const QString &name, const QString &text)
{
    if (!m_allowed || m_optedOut)
        return;
    if (!UsageEventLog::instance().record(category.toStdString(), name.toStdString(), text.toStdString()))
        LogToConsole(QStringLiteral("Usage event %1/%2 could not be recorded").arg(category, name));
}
