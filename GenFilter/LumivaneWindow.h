#pragma once

#include "FilterWindow.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ActionCatalogue;
class BFRollUpMonitor;
class BrowserServices;
class CollectionManager;
class DockMaster;
class ExportProgress;
class IngestProgress;
class MainButtonBar;
class NotificationManager;
class PanelMaster;
class QLabel;
class TipManager;
class Undoer;
class WindowConfiguration;
class WindowExportServices;
class WindowPresets;
class WindowPreferences;
class WorkspacePresetManager;

// The editing window of the full edit, the window the program opens in
// every launch. Its InitControls assembles the window's components as a
// list of steps, in order: a component whose class is not built yet is a
// null member, passed over once with a log line, and its commands and menu
// entries are absent. Components given before Init (a model, an undo, the
// notifications) are kept; the rest are made here.
class LumivaneWindow : public FilterWindow
{
    Q_OBJECT

public:
    LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~LumivaneWindow() override;

    // The four-character code of the current filter mode.
    int currentFilterMode() const { return m_filterMode; }
    BFRollUpMonitor* rollUpMonitor() const { return m_rollUpMonitor; }

    // Made by Init; null before.
    WindowPresets* presets() const { return m_presets; }
    WindowConfiguration* windowConfiguration() const { return m_windowConfiguration; }
    NotificationManager* notificationManager() const { return m_notificationManager; }
    TipManager* tipManager() const { return m_tipManager; }
    IngestProgress* ingestProgress() const { return m_ingestProgress; }
    DockMaster* dockMaster() const { return m_dockMaster; }
    PanelMaster* panelMaster() const { return m_panelMaster; }
    WorkspacePresetManager* workspacePresetManager() const { return m_workspaces; }
    ActionCatalogue* actions() const { return m_actions; }
    WindowPreferences* preferences() const { return m_preferences; }
    MainButtonBar* mainButtons() const { return m_mainButtons; }
    // Made the first time an export needs it; kept for the window's life.
    std::shared_ptr<ExportProgress> exportProgress();
    // The status line's note of the first scan into a fresh catalog; empty
    // outside it.
    QString scanningText() const;
    // Replaces the system browser for the help pages (tests).
    void setUrlOpener(std::function<void(const QString&)> opener);
    void copyPhotosFromCard(const QStringList& folders) override;

    // The catalog program's collections; null in other launches.
    CollectionManager* collectionManager() const override { return m_collections; }

protected:
    void InitControls() override;

private:
    void createPresets();
    void createNotifications();
    void createWorkspaces();
    void createUndo();
    void createModel();
    void createCollections();
    void createActions();
    void createMainButtons();
    void installServices();
    void createMenus();
    void followFirstScan();
    void onVirginScanChanged(bool virginScan);
    void fillWorkspaceMenu(QMenu* menu);
    void showAbout();

    int m_filterMode = 0;
    QWidget* m_currentPanel = nullptr;
    QObject* m_controller = nullptr;
    std::vector<QWidget*> m_panels;
    QMap<QString, QWidget*> m_panelsByName;
    BFRollUpMonitor* m_rollUpMonitor = nullptr;

    WindowPresets* m_presets = nullptr;
    WindowPreferences* m_preferences = nullptr;
    WindowConfiguration* m_windowConfiguration = nullptr;
    NotificationManager* m_notificationManager = nullptr;
    TipManager* m_tipManager = nullptr;
    IngestProgress* m_ingestProgress = nullptr;
    QAction* m_customizeWorkspaces = nullptr;
    DockMaster* m_dockMaster = nullptr;
    PanelMaster* m_panelMaster = nullptr;
    WorkspacePresetManager* m_workspaces = nullptr;
    CollectionManager* m_collections = nullptr;
    ActionCatalogue* m_actions = nullptr;
    MainButtonBar* m_mainButtons = nullptr;
    BrowserServices* m_browserServices = nullptr;
    WindowExportServices* m_exportServices = nullptr;
    QLabel* m_scanningLabel = nullptr;
    std::function<void(const QString&)> m_urlOpener;
};
