#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class CameraPresetManager;
class DiskArrivalHelper;
class DockMaster;
class ExportPresetManager;
class ExportProgress;
class ExternalEditorModel;
class FileConflictDispositionCallback;
class FileManager;
class IngestProgress;
class QAction;
class NotificationManager;
class PanelMaster;
class PresetEditor;
class PresetManager;
class QCloseEvent;
class QLabel;
class ScanningStatus;
class SequenceGenerator;
class SettingsManager;
class TipManager;
class WindowConfiguration;
class WorkspacePresetManager;
class QMoveEvent;
class QResizeEvent;

// The main window of a build that does not yet hold the catalog browser and
// editing windows: the product name in the middle and a status line that says
// which services are missing. It offers the window operations the start and
// quit code asks for by name (Init, reject, cancelAllProcessingNoWait,
// isProcessing, the mainWindowClosed signal); it imports nothing, so it has
// no batchImportFiles. Init builds the parts of the window's controls that
// exist without the editing windows: the preset editor and the preset
// managers, which live as long as the window.
class PlainMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    PlainMainWindow(const QString& productName, const QStringList& missingServices, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Window);
    ~PlainMainWindow() override;

    QString statusText() const;
    Q_INVOKABLE bool wasRejected() const { return rejected_; }
    // The window runs nothing itself: it is busy while background scanning
    // still runs.
    Q_INVOKABLE bool isProcessing() const;

    // Made by Init; null before.
    PresetEditor* presetEditor() const { return presetEditor_; }
    SequenceGenerator* sequenceGenerator() const { return sequenceGenerator_; }
    ExternalEditorModel* externalEditorModel() const { return externalEditors_; }
    // Made by Init when the program scans folders; null otherwise.
    ScanningStatus* scanningStatus() const { return scanningStatus_; }
    // The status line's note of the first scan into a fresh catalog; empty
    // outside it.
    QString scanningText() const;
    // The preset managers the window made, in the order it made them.
    QList<PresetManager*> presetManagers() const { return presetManagers_; }
    // The window's manager of the store name ("ExportPreset"), or null.
    PresetManager* presetManager(const QString& storeName) const;
    WindowConfiguration* windowConfiguration() const { return windowConfiguration_; }
    DockMaster* dockMaster() const { return dockMaster_; }
    PanelMaster* panelMaster() const { return panelMaster_; }
    WorkspacePresetManager* workspacePresetManager() const { return workspaces_; }
    // Made by Init, before the controls: the file operations of the window,
    // the volumes coming and going, and the notifications over the window.
    FileManager* fileManager() const { return fileManager_; }
    DiskArrivalHelper* diskArrivalHelper() const { return diskArrival_; }
    NotificationManager* notificationManager() const { return notifications_; }
    // Shows the progress of copies from cards; made with the notifications.
    IngestProgress* ingestProgress() const { return ingestProgress_; }
    // Opens the copy dialog for the folders (none: the camera folders of the
    // drives present).
    QAction* copyPhotosFromCardAction() const { return copyPhotosFromCardAction_; }
    // Made with the notifications; the browser's models show their tips
    // through it while the window lives.
    TipManager* tipManager() const { return tips_; }
    void showTip(const QString& identifier);
    // Made the first time an export needs it; kept for the window's life.
    std::shared_ptr<ExportProgress> exportProgress();
    // The library of edit presets, installed as the process-wide one while
    // the window lives.
    SettingsManager* settingsLibrary() const { return settingsLibrary_; }

public slots:
    void Init();
    // Closes the window as cancelled.
    void reject();
    void cancelAllProcessingNoWait();
    void copyPhotosFromCard(const QStringList& folders);

signals:
    void mainWindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The preset editor, the names and editors the export presets share, and
    // the preset managers, in the order of the window's assembly.
    void initControls();
    void createFileOperations();
    void createNotifications();
    // The export dialog, the prompt, the warnings, the watermark presets and
    // the export progress the application's exporter uses while the window
    // lives; the progress tells the file operation minder of each export.
    void installExportServices();
    void removeExportServices();
    // The window's tips, registered once and read back from the settings.
    void registerTips();
    // What the browser's item models ask of the program: the message boxes
    // over this window, its tips and the file manager's file operations.
    void installBrowserServices();
    void removeBrowserServices();
    // Follows the first scan into a fresh catalog: the reconciler works in its
    // initial overdrive and the status line says that folders are being read.
    void initScanningStatus();
    void onVirginScanChanged(bool virginScan);
    void createPresetManagers(const QString& userFolder, const QString& systemFolder);
    // The window configuration, the docks and panels, and the workspaces.
    void createWorkspaces(const QString& userFolder, const QString& systemFolder);
    // Loads the manager, attaches it to the preset editor and, when it saves
    // new presets itself, connects the editor's save-new request to it.
    void addPresetManager(PresetManager* manager, bool withDefaultPreset, const QString& userFolder,
                          const QString& systemFolder, bool savesNew);

    QLabel* titleLabel_ = nullptr;
    PresetEditor* presetEditor_ = nullptr;
    SequenceGenerator* sequenceGenerator_ = nullptr;
    ExternalEditorModel* externalEditors_ = nullptr;
    QList<PresetManager*> presetManagers_;
    WindowConfiguration* windowConfiguration_ = nullptr;
    DockMaster* dockMaster_ = nullptr;
    PanelMaster* panelMaster_ = nullptr;
    WorkspacePresetManager* workspaces_ = nullptr;
    FileManager* fileManager_ = nullptr;
    DiskArrivalHelper* diskArrival_ = nullptr;
    NotificationManager* notifications_ = nullptr;
    IngestProgress* ingestProgress_ = nullptr;
    QAction* copyPhotosFromCardAction_ = nullptr;
    TipManager* tips_ = nullptr;
    bool browserServicesInstalled_ = false;
    std::shared_ptr<ExportProgress> exportProgress_;
    std::unique_ptr<FileConflictDispositionCallback> exportConflicts_;
    SettingsManager* settingsLibrary_ = nullptr;
    ScanningStatus* scanningStatus_ = nullptr;
    QLabel* scanningLabel_ = nullptr;
    bool controlsBuilt_ = false;
    QString statusText_;
    bool rejected_ = false;
};
