/*
 * Connects the application's exporter to one window by handing it callbacks that open dialogs on
 * that window, and takes them all back again. install() sets the callbacks and remove() clears
 * them, with m_installed pairing the two, so repeating either call changes nothing. Some callbacks
 * capture this object as a plain pointer, so they have to be cleared before it goes, which the
 * destructor sees to. The exporter is looked up afresh at each use and may be absent.
 */
#include "WindowExportServices.h"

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
#include "SaveDialog.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"
#include "WindowPresets.h"

#include <QPointer>
#include <QWidget>

namespace {

std::shared_ptr<Exporter> applicationExporter()
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    return app ? app->exporter() : nullptr;
}

} // namespace

WindowExportServices::WindowExportServices(QWidget* window, WindowPresets* presets,
                                           NotificationManager* notifications, FileManager* fileManager)
    : QObject(window), m_window(window), m_presets(presets), m_notifications(notifications),
      m_fileManager(fileManager)
{
}

WindowExportServices::~WindowExportServices()
{
    // Has to come before the members are destroyed: the exporter was given lambdas that capture
    // this object and a bare pointer to what m_conflicts owns.
    remove();
}

bool WindowExportServices::install()
{
    const std::shared_ptr<Exporter> exporter = applicationExporter();
    // A repeated call returns true and leaves the callbacks as they are; without an exporter a
    // first call returns false.
    if (!exporter || m_installed)
        return m_installed;
    m_installed = true;
    WindowPresets* presets = m_presets;
    QWidget* window = m_window;
    // The progress is made only when the exporter asks for it, and the pointer is null when the
    // window has no notifications.
    exporter->setProgressProvider([this] { return std::static_pointer_cast<ExportRunProgress>(exportProgress()); });
    exporter->setSaveDialogRunner([this, presets, window](const QList<MediaItemPtr>& items,
                                                          ImageSaveOptions& options) {
        SaveDialog dialog(window, items, presets->managerOf<DestinationPresetManager>(),
                          presets->managerOf<FileTypePresetManager>(),
                          presets->managerOf<MetadataExportPresetManager>(),
                          presets->managerOf<WatermarkPresetManager>(),
                          presets->managerOf<ImageSizingPresetManager>(),
                          presets->managerOf<FileNamingPresetManager>());
        // A cancelled dialog leaves the caller's options untouched and runs neither hook.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options = dialog.saveOptions();
        // The hooks are read here at each export, not captured by install(), so one set after
        // installing still takes effect.
        if (m_beforeRun)
            m_beforeRun();
        // The run starts as this returns; its end, also an empty one, is
        // the next FinishedRendering.
        if (m_afterRun)
            if (const std::shared_ptr<Exporter> exporter = applicationExporter())
                exporter->callAtNextFinish(this, m_afterRun);
        return true;
    });
    exporter->setPrompter([window](const MediaItemPtr& sample, ImageSaveOptions& options) {
        // A sample that is not an image casts to null, and the callback returns false without
        // showing the prompt.
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(sample);
        return image
               && FileNamingPrompt::prompt(*image, true, &options.naming, &options.destination, options.fileType,
                                           window);
    });
    exporter->setWarner([window](const QString& title, const QString& text) {
        LvMessageBox::warning(window, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    });
    // Clashes with files already there are asked in the conflict dialog; an
    // export never moves its sources.
    m_conflicts = std::make_unique<FileConflictQuestion>([](const QFileInfo& incoming, const QFileInfo& existing) {
        FileConflictDispositionView view(incoming, existing, false);
        return view.askDisposition();
    });
    exporter->setConflictCallback(m_conflicts.get());
    exporter->setWatermarkLookup([presets](const QUuid& id) {
        PresetManager* watermarks = presets->managerOf<WatermarkPresetManager>();
        // A missing manager, an unknown id or a preset of another type all end in an empty list,
        // not a failure.
        auto* preset = watermarks ? qobject_cast<WatermarkPreset*>(watermarks->findPreset(id)) : nullptr;
        return preset ? preset->items() : QList<WatermarkItemSettings>();
    });
    return true;
}

void WindowExportServices::remove()
{
    if (!m_installed)
        return;
    // Cleared even when the exporter is already gone, so a later install() can start anew.
    m_installed = false;
    const std::shared_ptr<Exporter> exporter = applicationExporter();
    if (!exporter)
        return;
    exporter->setProgressProvider({});
    exporter->setSaveDialogRunner({});
    exporter->setPrompter({});
    exporter->setWarner({});
    exporter->setWatermarkLookup({});
    exporter->setConflictCallback(nullptr);
}

std::shared_ptr<ExportProgress> WindowExportServices::exportProgress()
{
    // Without notifications nothing is stored and null is returned. Once made, the same object is
    // returned each time, so the connections below are made only once.
    if (!m_progress && m_notifications) {
        m_progress = std::make_shared<ExportProgress>(m_notifications);
        if (FileOperationMinder* minder = m_fileManager ? m_fileManager->minder() : nullptr) {
            // With the minder as context object, Qt drops the connection if the minder is
            // destroyed before the progress.
            connect(m_progress.get(), &ExportProgress::exportStarted, minder,
                    [minder] { minder->operationBegan(QStringLiteral("export")); });
            connect(m_progress.get(), &ExportProgress::exportFinished, minder,
                    [minder] { minder->operationEnded(QStringLiteral("export")); });
        }
    }
    return m_progress;
}
