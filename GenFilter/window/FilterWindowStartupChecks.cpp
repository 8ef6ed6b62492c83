// The checks shortly after start: safe mode, the alert after a run that did
// not end cleanly, the usage-data permission, the launch's usage events and
// the GPU detection when it is due.
// The safe-mode dialog and the banners come with the diagnostics; until
// then their steps are passed over with a log line.
#include "FilterWindow.h"

#include "Analytics.h"
#include "AnalyticsBanner.h"
#include "BFDebugUtil.h"
#include "BFUpdater.h"
#include "BannerWidget.h"
#include "BaseGraphicsApplication.h"
#include "CrashHistoryDialog.h"
#include "GPUAnalytics.h"
#include "GPUManager.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"
#include "SafeModeDialog.h"
#include "SharedSettings.h"
#include "StartupChecks.h"
#include "UpdateBanner.h"
#include "WhatsNewDialog.h"

#include <QSettings>

void FilterWindow::CheckStartupItems()
{
    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    const bool standalone = !host || host->isStandalone();
    const bool safeMode = app && app->isSafeModeRequested();
    const int crashLevel = DebugUtil::instance().DebugLevel();
    if (standalone) {
        if (safeMode) {
            // Nothing else runs in safe mode, not even the usage events.
            Analytics::disableIfNotStarted();
            // Shown without waiting, and open until the window goes.
            if (!m_safeModeDialog) {
                VolumeManager* volumes = volumeManager();
                if (!volumes)
                    passOver(QStringLiteral("SafeModeDialog bookmark controls"),
                             QStringLiteral("the folders panel's volume manager"));
                m_safeModeDialog = new SafeModeDialog(gpuManager(), volumes, this);
                m_safeModeDialog->show();
            }
            return;
        }
        if (crashLevel > 0 && QSettings().value(QStringLiteral("Debug/AlertOnCrash"), false).toBool()) {
            warn(QStringLiteral("Crashed"), QStringLiteral("Lumivane did not shut down properly"));
            showCrashHistory();
        }
    }
    logStartupTiming("FilterWindow::CheckStartupItems begin");
    RequestPermissionForAnalytics();
    const bool allowed = SharedSettings().value(QStringLiteral("FilterDialog/AnalyticsEnabled"), false).toBool();
    // The window stands in for its GPU manager as the recorder's context
    // until the window owns one; the recorder only keeps it.
    Analytics::startInstance(this, !allowed, GPUManager::systemDiagnostics());
    const int mode = launchMode();
    const QString modeText = StartupChecks::launchModeText(mode);
    if (Analytics* analytics = Analytics::instance()) {
        analytics->trackEvent(QStringLiteral("Launch Mode"), modeText);
        if (crashLevel > 0 && !safeMode)
            analytics->trackEventNumeric(QStringLiteral("Crash"), QStringLiteral("Crash Level"), crashLevel);
        if (mode == IHostAdapter::ExternalEditor && host) {
            analytics->setCustomProperty(1, host->launcherName());
        } else {
            analytics->setCustomProperty(1, modeText);
            if (mode == IHostAdapter::PluginServer) {
                const QString version = host ? host->hostVersion() : QString();
                // An empty version says nothing about the host: not sent.
                if (!version.isEmpty())
                    analytics->trackEventText(QStringLiteral("Plugin"), QStringLiteral("HostVersion"), version);
                else
                    LogToConsole(QStringLiteral("[Warning] - FilterWindow: the plug-in host did not tell its "
                                                "version; no Plugin/HostVersion event"));
            }
        }
    }
    // Before the usage report, so a first start reports its own detection:
    // a detection under way reports when it ends.
    if (!detectGpusIfDue())
        reportGpuUsage();
    // The introduction speaks English only: a translated interface is not
    // invited to it (the Help menu still opens it).
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        WhatsNewDialog::setTranslationInUse(app->isTranslated());
    if (WhatsNewDialog::hasUnseenPanes()) {
        if (Banner* whatsNew = m_banners ? m_banners->banner(QStringLiteral("whatsNewBanner")) : nullptr)
            whatsNew->setBannerShown(true);
    }
    logStartupTiming("FilterWindow::CheckStartupItems end");
}

GPUManager* FilterWindow::gpuManager()
{
    if (!m_gpuManager) {
        auto* app = BaseGraphicsApplication::app();
        // In safe mode the devices are listed but nothing is detected or used.
        // The detection's test renders never start inside whatever asked
        // for the manager.
        m_gpuManager =
            new GPUManager(!(app && app->isSafeModeRequested()), GPUManager::DetectWhenAsked, this);
    }
    return m_gpuManager;
}

void FilterWindow::reportGpuUsage()
{
    // The record is the one the last detection stored.
    GPUAnalytics::reportGPU(gpuManager(), false);
}

bool FilterWindow::detectGpusIfDue()
{
    if (m_gpuDetectionAsked)
        return false;
    m_gpuDetectionAsked = true;
    GPUManager* manager = gpuManager();
    if (!manager->isDetectionDue())
        return false;
    // A start that never shows the window (a plug-in run's hidden window)
    // leaves the detection due for one that does.
    if (!isVisible()) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the GPU detection is due but the window is not on "
                                    "screen; it runs at a later start"));
        return false;
    }
    logStartupTiming("FilterWindow::CheckStartupItems GPU detection");
    // In the background, without a dialog: the photographs can be browsed
    // meanwhile, and its test renders wait for the user's renders.
    connect(manager, &GPUManager::detectionFinished, this, &FilterWindow::gpuDetectionFinished,
            Qt::UniqueConnection);
    if (!manager->startDetectionIfDue())
        return false;
    LogToConsole(QStringLiteral("FilterWindow: the GPU detection runs in the background"));
    return true;
}

void FilterWindow::gpuDetectionFinished()
{
    disconnect(gpuManager(), &GPUManager::detectionFinished, this, &FilterWindow::gpuDetectionFinished);
    reportGpuUsage();
    GPUManager* manager = gpuManager();
    QStringList used;
    for (int i = 0; i < manager->deviceCount(); ++i) {
        if (manager->isDeviceEnabled(manager->deviceId(i)))
            used << manager->deviceName(i);
    }
    const QString text = used.isEmpty()
                             ? tr("GPU detection finished: no GPU was faster than the processor, so none is used")
                             : tr("GPU detection finished: %1 is used").arg(used.join(QStringLiteral(", ")));
    showUIActionNotification(text, 6000);
}

void FilterWindow::startAutomaticUpdateCheck()
{
    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    const bool safeMode = app && app->isSafeModeRequested();
    auto* banner = qobject_cast<UpdateBanner*>(m_banners ? m_banners->banner(QStringLiteral("updateBanner")) : nullptr);
    // On its own schedule; the updater deletes itself when no check is due.
    auto* updater = new BFUpdater(banner, false);
    updater->setDialogParent(this);
    updater->scheduleCheck({ safeMode, host && (host->inSmartLayer() || host->playedBackInAction()) });
}

void FilterWindow::RequestPermissionForAnalytics()
{
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // The user has answered.
    if (settings.contains(QStringLiteral("AnalyticsEnabled")))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stored = settings.value(QStringLiteral("AnalyticsBannerTime")).toString();
    switch (StartupChecks::permissionStep(now, stored)) {
    case StartupChecks::RecordFirstStart:
        settings.setValue(QStringLiteral("AnalyticsBannerTime"), now.toString(QLatin1String(StartupChecks::TimeFormat)));
        return;
    case StartupChecks::NothingYet:
        return;
    case StartupChecks::ShowBanner:
        if (auto* banner = qobject_cast<AnalyticsBanner*>(m_banners ? m_banners->banner(QStringLiteral("analyticsBanner"))
                                                                     : nullptr))
            banner->setBannerShown(true);
        else
            passOver(QStringLiteral("analyticsBanner"), QStringLiteral("the usage-data banner"));
        return;
    case StartupChecks::AskInDialog:
        if (auto* banner = qobject_cast<AnalyticsBanner*>(m_banners ? m_banners->banner(QStringLiteral("analyticsBanner"))
                                                                     : nullptr))
            banner->showAnalyticsDialog();
        else
            passOver(QStringLiteral("analytics permission dialog"), QStringLiteral("the usage-data dialog"));
        return;
    }
}

void FilterWindow::showCrashHistory()
{
    // Made once and shown again.
    if (!m_crashHistory) {
        auto* dialog = new CrashHistoryDialog(this, launchMode() == IHostAdapter::Standalone);
        // The dialog has asked already.
        connect(dialog, &CrashHistoryDialog::restartRequested, this, &FilterWindow::restartNow);
        m_crashHistory = dialog;
    }
    m_crashHistory->show();
    m_crashHistory->activateWindow();
    m_crashHistory->raise();
}
