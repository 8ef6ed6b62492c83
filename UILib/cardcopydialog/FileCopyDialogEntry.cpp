// The entry of the copy dialog: building it over its own models, running it
// and handing each accepted choice to the copy machinery; and the camera
// folders of a card.
#include "FileCopyDialog.h"

#include "Analytics.h"
#include "DNGConversionManager.h"
#include "DestinationPresetManager.h"
#include "DiskArrivalHelper.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileCopySettings.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "FileNamingPresetManager.h"
#include "FilePrecopier.h"
#include "LogToConsole.h"
#include "PlatformHelpers.h"
#include "PreferencesManager.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

// Builds the batch of one run from the dialog's choices.
std::shared_ptr<FileBatch> batchOf(const FileItemsModel& model, bool onlyNew, const FileCopySettings& settings,
                                   FilePrecopier* precopier)
{
    // The model fills this list with the files to copy; onlyNew is handed through from the proxy,
    // so the batch follows the same choice the dialog shows.
    QStringList paths;
    model.filesToCopy(paths, onlyNew);
    QList<QFileInfo> files;
    for (const QString& path : qAsConst(paths))
        files << QFileInfo(path);
    auto batch = std::make_shared<FileBatch>(files);
    batch->setIncremental(false);
    batch->deleteOriginals = settings.deleteOriginals;
    batch->ejectDevice = settings.ejectDevice;
    batch->devicePaths = settings.devicePaths;
    batch->shouldRename = settings.shouldRename;
    batch->useNamingSettings = true;
    batch->destinationSettings = settings.destinationSettings;
    batch->fileNamingSettings = settings.fileNamingSettings;
    // Each run gets its own metadata object, built from the settings as they stand when OK was
    // pressed.
    batch->ingestMetadata = std::make_shared<IngestMetadata>(settings.ingestMetadata);
    // Null when the entry was given no precopier. The batch gets the plain pointer.
    batch->precopied = precopier;
    return batch;
}

} // namespace

// Packs its arguments into Services and leaves the rest null. Without a precopier the steps that
// switch it on, off and clear it are skipped, and without preferences a request to configure the
// converter ends in a log line.
void FileCopyDialog::copyFromCard(const QStringList& sources, DestinationPresetManager* destinationPresets,
                                  FileNamingPresetManager* namingPresets, PresetManager* workspacePresets,
                                  CollectionManager* collections, DiskArrivalHelper* diskArrivalHelper,
                                  IngestRunProgress* progress, QWidget* parent)
{
    Services services;
    services.destinationPresets = destinationPresets;
    services.namingPresets = namingPresets;
    services.workspacePresets = workspacePresets;
    services.collections = collections;
    services.diskArrival = diskArrivalHelper;
    services.progress = progress;
    copyFromCard(sources, services, parent);
}

void FileCopyDialog::copyFromCard(const QStringList& sources, const Services& services, QWidget* parent)
{
    // exec() below spins an event loop, so this entry can be called again while its dialog is
    // still up. That second call uses only the folders; its services and parent are ignored, and
    // an empty list changes nothing.
    if (FileCopyDialog* open = current()) {
        for (const QString& path : sources)
            open->selectSourceFolder(path);
        return;
    }
    // The casts give the list one element type; a null manager stays null through them and is
    // skipped. The workspace presets keep their selection.
    for (PresetManager* presets : {static_cast<PresetManager*>(services.destinationPresets),
                                   static_cast<PresetManager*>(services.namingPresets), services.metadataPresets}) {
        if (presets)
            presets->clearSelection();
    }
    const bool debug = QSettings().value(QStringLiteral("Debug/FileCopyDebug"), false).toBool();
    FileItemsModel model;
    if (debug)
        LogToConsole(QStringLiteral("Copy from card: debug output on"));
    // Declared after the model it wraps and before the dialog that uses it, so that destruction
    // runs dialog, proxy, model.
    FileItemsProxyModel proxy(&model);
    FileCopySettings copySettings;
    if (services.destinationPresets)
        copySettings.destinationSettings.setSequenceGenerator(services.destinationPresets->sequenceGenerator());
    if (services.namingPresets)
        copySettings.fileNamingSettings.setSequenceGenerator(services.namingPresets->sequenceGenerator());
    copySettings.load();

    FilePrecopier* precopier = services.precopier;
    // Result of the latest controller run; it stays false when the user cancels the first time the
    // dialog is shown.
    bool copyStarted = false;
    bool configure = false;
    {
        // One dialog serves all passes of the loop, so its state carries over when it comes back.
        // The enclosing block destroys it before the preferences are scheduled and unused copies
        // are cleared.
        FileCopyDialog dialog(services, &proxy, &copySettings, parent);
        QStringList pending = sources;
        // Only an empty source list falls back to the drives. Those that are not removable or hold
        // no camera folders add nothing, so the list may still be empty.
        if (pending.isEmpty() && services.diskArrival) {
            for (const QFileInfo& drive : services.diskArrival->drives())
                pending << findCameraFolders(drive);
        }
        dialog.setPendingSources(pending);

        const bool precopy = QSettings().value(QStringLiteral("Debug/FileRendererEnabled"), true).toBool();
        // Starts true for the first pass; afterwards the controller decides through the pointer it
        // is given, and another pass follows unless it sets this to false.
        bool reopen = true;
        while (reopen) {
            Analytics::track(QStringLiteral("File Copy"), QStringLiteral("Opened"));
            // Needed on each pass, because an accepted dialog switches the precopier off before
            // its batch runs.
            if (precopier && precopy && !precopier->isActive()) {
                precopier->setActive(true);
                dialog.updatePrecopier();
            }
            // Cancelling leaves before save(), so the choices of that pass are not stored here.
            if (dialog.exec() != QDialog::Accepted)
                break;
            copySettings.save();
            std::shared_ptr<FileBatch> batch = batchOf(model, proxy.onlyNew(), copySettings, precopier);
            // The import worker takes the copies made so far from another
            // thread: no further copy starts or is thrown away meanwhile.
            if (precopier)
                precopier->setActive(false);
            FileBatchController controller(batch, services.collections, services.progress);
            Analytics::track(QStringLiteral("File Copy"), QStringLiteral("Copy Run"));
            copyStarted = controller.copyFromCard(&reopen, parent);
            // The chosen workspace, also when no copy started.
            if (!copySettings.workspacePreset.isNull() && services.workspacePresets) {
                // The stored preset may no longer exist, in which case the workspace stays as it
                // is.
                if (Preset* workspace = services.workspacePresets->findPreset(copySettings.workspacePreset))
                    workspace->action()->trigger();
            }
        }
        // Read inside the block, while the dialog still exists.
        configure = dialog.dngConfigurationRequested();
    }
    if (configure) {
        // Once the entry has returned.
        QPointer<PreferencesManager> preferences = services.preferences;
        // The lambda holds a guarded pointer by value: if the preferences are destroyed before the
        // event loop gets to the timer, it turns null and the log branch runs.
        QTimer::singleShot(0, [preferences] {
            if (preferences)
                preferences->showPreferences(QStringLiteral("DNG"));
            else
                LogToConsole(QStringLiteral("Copy from card: no preferences to configure the DNG converter in"));
        });
    }
    // Copies made for a copy that never started are thrown away; a running
    // copy adopts its own.
    if (precopier && !copyStarted) {
        // After a cancel the precopier can still be active, so it is stopped before its copies are
        // dropped.
        precopier->setActive(false);
        precopier->clear();
    }
}

QStringList FileCopyDialog::findCameraFolders(const QFileInfo& volume,
                                              const std::function<bool(const QString&)>& isRemovable)
{
    // Three digits and exactly five word characters: "100CANON" and "101_ABCD" match, "MISC" and
    // "1000CANON" do not.
    static const QRegularExpression cameraFolder(QStringLiteral("^\\d{3}\\w{5}$"));
    QStringList folders;
    // Empty when the path does not exist, for instance after the card was pulled; the removable
    // test is then not called. Otherwise symbolic links are resolved first, so the test sees the
    // real path.
    const QString root = volume.canonicalFilePath();
    if (root.isEmpty() || !(isRemovable ? isRemovable(root) : isRemovableVolumePath(root)))
        return folders;
    const QFileInfoList tops = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& top : tops) {
        // Compared without case, so "dcim" counts too. The loop goes on after a match, as a
        // case-sensitive volume can hold both spellings.
        if (top.fileName().compare(QLatin1String("dcim"), Qt::CaseInsensitive) != 0)
            continue;
        const QDir dcim(top.absoluteFilePath());
        for (const QString& name : dcim.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
            // The directory was built from an absolute path, so the result is absolute as well,
            // such as "/media/card/DCIM/100CANON".
            if (cameraFolder.match(name).hasMatch())
                folders << dcim.filePath(name);
        }
    }
    return folders;
}
