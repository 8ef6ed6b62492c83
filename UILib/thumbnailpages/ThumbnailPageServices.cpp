/*
 * Copies a page's services into its control master, leaving out optional ones that are absent.
 */
#include "ThumbnailPageServices.h"

#include "Exporter.h"
#include "ThumbnailControlMaster.h"

#include <QPointer>
#include <QWidget>

#include "PreferencesManager.h"

void ThumbnailPageServices::handTo(ThumbnailControlMaster& master) const
{
    master.setStandalone(standalone);
    master.setVideoPlayer(videoPlayer);
    master.setModel(model);
    // Only a raw pointer is handed over, so a shared_ptr elsewhere must keep the exporter alive.
    master.setExporter(exporter.get(), exportPresets);
    master.setExternalEditorModel(externalEditors);
    master.setBeforeQuickExport(beforeExport, afterExport);
    if (copyPaster)
        master.setCopyPaster(copyPaster);
    if (collections && keywords)
        master.setLibraryManagers(collections, keywords, folders);
    if (!preferences)
        return;
    // The manager may go before the master.
    QPointer<PreferencesManager> manager = preferences;
    // The lambda holds its own guarded pointer and nothing of this struct, which may therefore be
    // gone when it runs.
    master.setPreferencesOpener([manager](const QString& pane) {
        if (manager)
            manager->showPreferences(pane);
    });
}
