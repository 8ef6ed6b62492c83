/*
 * Connects the main window to the application's exporter through callbacks that supply progress,
 * the save dialog, naming prompts, warnings, conflict answers and watermark lookups. The lambdas
 * given to the exporter capture the window, and the conflict callback is owned by it, so the
 * services must be removed while both window and exporter still exist. Preset managers are looked
 * up when a callback runs, not when it is installed, so managers registered later are still found.
 * The progress object is made on first demand and then shared by later calls.
 */
#include "PlainMainWindow.h"

#include "BaseGraphicsApplication.h"
#include "DestinationPresetManager.h"
#include "ExportProgress.h"
#include "Exporter.h"
#include "FileConflictDispositionView.h"
#include "FileConflictQuestion.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FileNamingPrompt.h"
#include "FileOperationMinder.h"
#include "FileTypePresetManager.h"
#include "ImageMediaItem.h"
#include "ImageSizingPresetManager.h"
#include "LvMessageBox.h"
#include "MetadataExportPresetManager.h"
#include "ProgressNotificationProxy.h"
#include "SaveDialog.h"
#include "WatermarkPresetManager.h"


namespace {

// Picks the manager by its type instead of its store name: the first entry that is a Manager or
// derives from it wins, so list order matters only if two entries match.
template <class Manager>
Manager* managerOf(const QList<PresetManager*>& managers)
{
    for (PresetManager* manager : managers) {
        if (auto* found = qobject_cast<Manager*>(manager))
            return found;
    }
    // The watermark lookup tests for this null and then answers false.
    return nullptr;
}

} // namespace

void PlainMainWindow::installExportServices()
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    const std::shared_ptr<Exporter> exporter = app ? app->exporter() : nullptr;
    if (!exporter)
        return;
    // A null from exportProgress() stays null through the cast, so the exporter can be handed no
    // progress object.
    exporter->setProgressProvider([this] { return std::static_pointer_cast<ExportRunProgress>(exportProgress()); });
    // Cancelling returns false before options is assigned, so the caller's options change only on
    // acceptance.
    exporter->setSaveDialogRunner([this](const QList<MediaItemPtr>& items, ImageSaveOptions& options) {
        SaveDialog dialog(window(), items, managerOf<DestinationPresetManager>(presetManagers_),
                          managerOf<FileTypePresetManager>(presetManagers_),
                          managerOf<MetadataExportPresetManager>(presetManagers_),
                          managerOf<WatermarkPresetManager>(presetManagers_),
                          managerOf<ImageSizingPresetManager>(presetManagers_),
                          managerOf<FileNamingPresetManager>(presetManagers_));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options = dialog.saveOptions();
        return true;
    });
    // A sample that is not an image makes the cast null, and the && then returns false without
    // showing a prompt. The naming and the destination go in by pointer, so the prompt can change
    // both in the caller's options.
    exporter->setPrompter([this](const MediaItemPtr& sample, ImageSaveOptions& options) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(sample);
        return image && FileNamingPrompt::prompt(*image, true, &options.naming, &options.destination,
                                                 options.fileType, window());
    });
    exporter->setWarner([this](const QString& title, const QString& text) {
        LvMessageBox::warning(window(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
    });
    // Clashes with files already there are asked in the conflict dialog; an
    // export never moves its sources.
    exportConflicts_ =
        std::make_unique<FileConflictQuestion>([](const QFileInfo& incoming, const QFileInfo& existing) {
            FileConflictDispositionView view(incoming, existing, false);
            return view.askDisposition();
        });
    // The exporter gets a plain pointer while exportConflicts_ keeps ownership, so the question
    // object has to outlive the exporter's use of it.
    exporter->setConflictCallback(exportConflicts_.get());
    exporter->setWatermarkLookup([this](const QUuid& id) {
        PresetManager* watermarks = managerOf<WatermarkPresetManager>(presetManagers_);
        return watermarks && watermarks->findPreset(id);
    });
}

// Undoes the installation, and like it does nothing when there is no application or exporter.
void PlainMainWindow::removeExportServices()
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    const std::shared_ptr<Exporter> exporter = app ? app->exporter() : nullptr;
    if (!exporter)
        return;
    exporter->setProgressProvider({});
    exporter->setSaveDialogRunner({});
    exporter->setPrompter({});
    exporter->setWarner({});
    exporter->setWatermarkLookup({});
    // Only the exporter's pointer is cleared here; the question object itself stays in
    // exportConflicts_.
    exporter->setConflictCallback(nullptr);
}

// Without notifications_ the result is null and nothing is cached, so a later call tries again
// once notifications_ is set.
std::shared_ptr<ExportProgress> PlainMainWindow::exportProgress()
{
    if (!exportProgress_ && notifications_) {
        exportProgress_ = std::make_shared<ExportProgress>(notifications_);
        // The minder is connected only when the progress object is created, so fileManager_ has to
        // be set by then for exports to be counted as file operations. Without a minder the
        // progress object is still returned.
        if (FileOperationMinder* minder = fileManager_ ? fileManager_->minder() : nullptr) {
            connect(exportProgress_.get(), &ExportProgress::exportStarted, minder,
                    [minder] { minder->operationBegan(QStringLiteral("export")); });
            connect(exportProgress_.get(), &ExportProgress::exportFinished, minder,
                    &FileOperationMinder::operationEnded);
        }
    }
    return exportProgress_;
}
