// The window's export commands: quick export of the selection with the
// export profiles, the folder monitor stopped only as an export starts, and
// the watermark editor for the print dialog.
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
#include "QuickExport.h"
#include "SidecarUpdater.h"
#include "WatermarkPresetManager.h"
#include "WindowExportServices.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>
#include <QItemSelectionModel>

void LumivaneWindow::createExportCommands()
{
    if (m_exportServices)
        m_exportServices->setBeforeRun([this] { prepareForExport(); });
    QAction* quick = m_actions ? m_actions->action(QStringLiteral("quickExport")) : nullptr;
    if (!quick)
        return;
    // The catalogue's command only says quick export is missing; this
    // window has it.
    disconnect(quick, &QAction::triggered, m_actions, nullptr);
    connect(quick, &QAction::triggered, this, [this] { quickExport(-1); });
}

void LumivaneWindow::quickExport(int profile)
{
    auto* app = BaseGraphicsApplication::app();
    auto* profiles = m_presets ? m_presets->managerOf<ExportPresetManager>() : nullptr;
    MediaItemsModel* model = mediaItemsModel();
    if (!app || !app->exporter() || !profiles || !model || !model->selectionModel()) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: quick export: no exporter, profiles or item model"));
        return;
    }
    const QModelIndexList indexes = model->selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) {
        showUIActionNotification(tr("Select the images to export first"), 2000);
        return;
    }
    // Only the window's own command offers the link to the export page.
    PreferencesManager* preferences = profile < 0 && m_preferences ? m_preferences->manager() : nullptr;
    QuickExport::runQuickExport(model, indexes, app->exporter().get(), profiles, preferences, this, profile,
                                [this] { prepareForExport(); });
}

void LumivaneWindow::prepareForExport()
{
    stopFolderMonitoringForExport();
    // The sidecars show what is exported: edits waiting for the writer's
    // delay are written now.
    if (SidecarUpdater* updater = sidecarUpdater(); updater && updater->isRunning()) {
        LogToConsole(QStringLiteral("FilterWindow: the sidecars still waiting are written for the export"));
        updater->flush();
    }
}

void LumivaneWindow::stopFolderMonitoringForExport()
{
    stopFolderMonitoring();
}

void LumivaneWindow::stopFolderMonitoring()
{
    for (FolderMonitor* monitor : findChildren<FolderMonitor*>())
        if (monitor->isMonitoring()) {
            LogToConsole(QStringLiteral("FilterWindow: folder monitoring stops"));
            monitor->stopMonitoring();
        }
}

PreferencesPane* LumivaneWindow::exportPreferencesPane()
{
    MediaItemsModel* model = mediaItemsModel();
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
    m_printManager->setWatermarkEditor([watermarks](const QList<ImageMediaItemPtr>& images, QWidget* parent) {
        EditWatermarks editor(images, watermarks, parent);
        return editor.exec() == QDialog::Accepted;
    });
}
