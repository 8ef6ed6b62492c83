/*
 * Passes the stored detection text to the analytics session and keeps the fact that it did in
 * QSettings. Control runs from reportGPU through report to saveSettings. reportGPU publishes its
 * single static object through liveInstance, so that resetReport can clear the flag in memory as
 * well as the stored one.
 */
#include "GPUAnalytics.h"

#include "Analytics.h"
#include "GPUManager.h"

#include <QSettings>

namespace
{

QString const kGroup = QStringLiteral("GPUAnalytics");
QString const kLevel = QStringLiteral("GPUAutoDetect6");

}  // namespace

GPUAnalytics::GPUAnalytics(QObject* manager, QObject* parent) : QObject(parent), manager_(manager)
{
    setObjectName(QStringLiteral("GPUAnalytics"));
    loadSettings();
}

GPUAnalytics::~GPUAnalytics()
{
    if (liveInstance() == this)
        liveInstance() = nullptr;
}

GPUAnalytics*& GPUAnalytics::liveInstance()
{
    static GPUAnalytics* instance = nullptr;
    return instance;
}

void GPUAnalytics::loadSettings()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    completed_ = settings.value(QStringLiteral("completed"), false).toBool();
    // A level that is missing or differs from kLevel counts as not sent, so changing kLevel makes
    // every installation report again.
    if (settings.value(QStringLiteral("reportLevel")).toString() != kLevel)
        completed_ = false;
}

void GPUAnalytics::saveSettings()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("completed"), completed_);
    if (completed_)
        settings.setValue(QStringLiteral("reportLevel"), kLevel);
    else
        settings.remove(QStringLiteral("reportLevel"));
}

void GPUAnalytics::report()
{
    QString const record = GPUManager::analyticsText(manager_);
    // Neither early return touches completed_, so a report still outstanding can be tried again by
    // a later call.
    if (record.isEmpty())
        return;
    Analytics* analytics = Analytics::instance();
    if (!analytics)
        return;
    analytics->trackEventText(kGroup, kLevel, record);
    completed_ = true;
    // Written when it changes, not at exit: a reset made later in the same
    // run must not be undone, and an abnormal end must not resend.
    saveSettings();
}

void GPUAnalytics::reportIfNeeded()
{
    if (!completed_)
        report();
}

void GPUAnalytics::reportGPU(QObject* manager, bool force)
{
    if (!Analytics::isStarted())
        return;
    Analytics* analytics = Analytics::instance();
    if (!analytics || (!force && analytics->isOptedOut()))
        return;
    // Built on the first call that gets this far; later calls ignore the constructor argument,
    // hence the assignment below.
    static GPUAnalytics instance(manager);
    instance.manager_ = manager;
    liveInstance() = &instance;
    if (force || !instance.isCompleted())
        instance.report();
}

void GPUAnalytics::resetReport()
{
    QSettings().remove(kGroup);
    // Otherwise the running instance would go on skipping unforced reports until the next start.
    if (GPUAnalytics* live = liveInstance())
        live->completed_ = false;
}
