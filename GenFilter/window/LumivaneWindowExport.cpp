// The window's export services: the export profiles and preferences the
// quick export offers, the folder monitor stopped for an export and started
// again when the export did not run or its run ended,
// and the watermark editor for the print dialog.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "BaseGraphicsApplication.h"
#include "EditWatermarks.h"
#include "ExportPreferences.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "FolderMonitor.h"
#include "LogToConsole.h"
#include "IHostAdapter.h"
#include "MediaItemsModel.h"
#include "PreferencePanes.h"
#include "PreferencesManager.h"
#include "PrintManager.h"
#include "WatermarkPresetManager.h"
#include "WindowExportServices.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>

// Hangs the window's two steps around an export run: preparation before it, the restart of folder
// monitoring after it. Without export services neither hook is set.
void LumivaneWindow::createExportCommands()
{
    if (m_exportServices) {
        m_exportServices->setBeforeRun([this] { prepareForExport(); });
        m_exportServices->setAfterRun([this] { resumeFolderMonitoring(); });
    }
}

// Gives null while the window has no presets, so callers must check the result.
ExportPresetManager* LumivaneWindow::exportPresetManager() const
{
    return m_presets ? m_presets->managerOf<ExportPresetManager>() : nullptr;
}

PreferencesManager* LumivaneWindow::preferencesManager() const
{
    return m_preferences ? m_preferences->manager() : nullptr;
}

// Stops each running monitor found among the window's child objects and notes its folder, which
// resumeFolderMonitoring() needs to start it again. Monitors that were idle are not noted and so
// stay idle.
void LumivaneWindow::stopFolderMonitoring()
{
    m_stoppedMonitoring.clear();
    ++m_monitoringStops;
    for (FolderMonitor* monitor : findChildren<FolderMonitor*>())
        if (monitor->isMonitoring()) {
            LogToConsole(QStringLiteral("FilterWindow: folder monitoring stops"));
            // The folder is read before the stop, while the monitor is still running. The QPointer
            // turns null if the monitor is deleted before the resume.
            m_stoppedMonitoring.append(qMakePair(QPointer<FolderMonitor>(monitor), monitor->monitoredFolder()));
            monitor->stopMonitoring();
        }
}

void LumivaneWindow::resumeFolderMonitoring()
{
    // The list is emptied before any monitor starts, so a second call finds nothing to resume.
    const auto stopped = m_stoppedMonitoring;
    m_stoppedMonitoring.clear();
    for (const auto& entry : stopped) {
        // A monitor started again in the meantime keeps the folder it has now.
        if (!entry.first || entry.first->isMonitoring())
            continue;
        LogToConsole(QStringLiteral("FilterWindow: folder monitoring of %1 goes on").arg(entry.second));
        FolderMonitor* const monitor = entry.first.data();
        // A refused start is told at once; one still under way gets its answer later through
        // tellIfResumeFails().
        if (!monitor->startMonitoring(entry.second))
            showUIActionNotification(monitor->lastProblem(), 4000);
        else if (monitor->isStarting())
            tellIfResumeFails(monitor);
    }
}

// Each handler must cut both connections, but a handle exists only once connect() returns. The
// handles are therefore shared, and whichever signal comes first ends the wait, so later starts
// are not reported from here.
void LumivaneWindow::tellIfResumeFails(FolderMonitor* monitor)
{
    // One answer per resumed start: it began, or it failed for a reason.
    auto began = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    *began = connect(monitor, &FolderMonitor::monitoringChanged, this, [began, failed] {
        disconnect(*began);
        disconnect(*failed);
    });
    *failed = connect(monitor, &FolderMonitor::startFailed, this, [this, began, failed](const QString& problem) {
        disconnect(*began);
        disconnect(*failed);
        if (!problem.isEmpty())
            showUIActionNotification(problem, 4000);
    });
}

PreferencesPane* LumivaneWindow::exportPreferencesPane()
{
    MediaItemsModel* model = mediaItemsModel();
    // With no item model the pane opens on an empty list.
    return new ExportPreferences(model ? model->selectedMediaItems() : MediaList(),
                                 m_presets ? m_presets->managerOf<ExportPresetManager>() : nullptr,
                                 m_actions ? m_actions->action(QStringLiteral("quickExport")) : nullptr);
}

void LumivaneWindow::createWatermarkEditorHosts()
{
    auto* watermarks = m_presets ? m_presets->managerOf<WatermarkPresetManager>() : nullptr;
    if (!m_printManager || !watermarks) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the print dialog gets no watermark editor"));
        return;
    }
    // The callback holds the preset manager as a plain pointer, so that manager must exist
    // whenever the editor is opened. It returns true only for an accepted dialog.
    m_printManager->setWatermarkEditor([watermarks](const QList<ImageMediaItemPtr>& images, QWidget* parent) {
        EditWatermarks editor(images, watermarks, parent);
        return editor.exec() == QDialog::Accepted;
    });
}
