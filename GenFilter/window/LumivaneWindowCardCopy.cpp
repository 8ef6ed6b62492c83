// The window's part in copying photos from a card: the precopier and the
// DNG conversion it owns for its lifetime, the disk service's arrival
// signals, the command that opens the copy dialog, and the folder monitoring
// stopped for the copy and started again as it ends.
#include "LumivaneWindow.h"

#include "DNGConversionManager.h"
#include "DNGConverter.h"
#include "DestinationPresetManager.h"
#include "DiskArrivalHelper.h"
#include "FileCopyDialog.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FolderView.h"
#include "FilePrecopier.h"
#include "IHostAdapter.h"
#include "IngestProgress.h"
#include "LogToConsole.h"
#include "MetadataPresetManager.h"
#include "PreferencesManager.h"
#include "ProgressNotification.h"
#include "UDisksArrivalWatcher.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"
#include "WorkspacePresetManager.h"

#include <QPointer>

void LumivaneWindow::createDngConversion()
{
    // One converter per window, shared with the DNG preferences pane.
    DNGConverter* converter = findChild<DNGConverter*>();
    if (!converter)
        converter = new DNGConverter(this);
    m_dngConversion = new DNGConversionManager(converter, m_notificationManager, this);
    m_dngConversion->setConfigureHandler([this] {
        if (m_preferences && m_preferences->manager())
            m_preferences->manager()->showPreferences(QStringLiteral("DNG"));
        else
            LogToConsole(QStringLiteral("DNG conversion: the preferences are not built; the converter cannot be "
                                        "configured"));
    });
    QPointer<DNGConversionManager> conversion = m_dngConversion;
    FileManager::setDngConversionHandler([conversion](const QStringList& paths) {
        if (conversion)
            conversion->convert(paths);
        else
            LogToConsole(QStringLiteral("Copy from card: the window is gone; %1 raw copies stay as they are")
                             .arg(paths.size()));
    });
}

void LumivaneWindow::createCardCopy()
{
    // Only the catalog program converts raw files, through its file
    // operations; the other launches have no conversion at all.
    if (launchMode() == IHostAdapter::Standalone) {
        if (fileManager())
            createDngConversion();
        else
            passOver(QStringLiteral("DNGConversionManager"), QStringLiteral("the file manager"));
    }
    m_precopier = new FilePrecopier(this);

    if (DiskArrivalHelper* arrivals = diskArrivalHelper()) {
        m_udisksWatcher = new UDisksArrivalWatcher(this);
        connect(m_udisksWatcher, &UDisksArrivalWatcher::volumesChanged, arrivals,
                [arrivals] {
                    if (!arrivals->stopped)
                        arrivals->mountTableChanged();
                });
    }
}

void LumivaneWindow::copyPhotosFromCard(const QStringList& folders)
{
    // A card's copy and a folder's monitoring never run together: a card
    // that arrives while a folder is monitored ends the monitoring, until
    // the copy has ended.
    stopFolderMonitoring();
    m_cardCopyStop = m_monitoringStops;
    if (!m_presets) {
        FilterWindow::copyPhotosFromCard(folders);
        return;
    }
    FileCopyDialog::Services services;
    services.preferences = m_preferences ? m_preferences->manager() : nullptr;
    services.dngConversion = m_dngConversion;
    // The destination's DNG row asks for configuration only while the
    // window's converter has no program.
    services.dngConverter = m_dngConversion ? m_dngConversion->converter() : nullptr;
    services.destinationPresets = m_presets->managerOf<DestinationPresetManager>();
    services.namingPresets = m_presets->managerOf<FileNamingPresetManager>();
    services.metadataPresets = m_presets->managerOf<MetadataPresetManager>();
    services.workspacePresets = m_workspaces;
    services.presetEditor = m_presets->editor();
    services.collections = m_collections;
    services.keywords = m_keywords;
    if (FolderView* folders = importFolderView())
        services.folderItems = folders->folderModel();
    services.progress = m_ingestProgress;
    services.diskArrival = diskArrivalHelper();
    services.precopier = m_precopier;
    FileCopyDialog::copyFromCard(folders, services, this);
}

void LumivaneWindow::resumeAfterCardCopy()
{
    const bool ours = m_cardCopyStop == m_monitoringStops;
    m_cardCopyStop = -1;
    if (ours)
        resumeFolderMonitoring();
}
