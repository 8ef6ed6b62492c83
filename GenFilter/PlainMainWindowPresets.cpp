// The preset part of the plain main window's controls.
#include "PlainMainWindow.h"

#include "AspectRatioPresetManager.h"
#include "BaseGraphicsApplication.h"
#include "BrushPresetManager.h"
#include "CameraPresetManager.h"
#include "CameraProfileManager.h"
#include "DockMaster.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEditPresetManager.h"
#include "DCPPresetManager.h"
#include "DefringeColorPresetManager.h"
#include "DefringePresetManager.h"
#include "DestinationPresetManager.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "ExternalEditorModel.h"
#include "FileNamingPresetManager.h"
#include "FileTypePresetManager.h"
#include "ImageSizingPresetManager.h"
#include "LUTPresetManager.h"
#include "LensPresetManager.h"
#include "LogToConsole.h"
#include "MetadataExportPresetManager.h"
#include "MetadataPresetManager.h"
#include "NoiseReductionPresetManager.h"
#include "PanelMaster.h"
#include "PresetEditor.h"
#include "PrintPresetManager.h"
#include "ProcessLifecycle.h"
#include "ProductFolders.h"
#include "RangePresetManager.h"
#include "SequenceGenerator.h"
#include "SettingsLibraryPrompter.h"
#include "SettingsManager.h"
#include "SharpeningPresetManager.h"
#include "ShortcutManager.h"
#include "ShortcutsPresetManager.h"
#include "TransformPresetManager.h"
#include "WatermarkPresetManager.h"
#include "WindowConfiguration.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QStatusBar>
#include <QTimer>

// Linear search by exact name over the managers that addPresetManager() has registered, so it
// finds none before initControls() has run. The result is null for an unknown name.
PresetManager* PlainMainWindow::presetManager(const QString& storeName) const
{
    for (PresetManager* manager : presetManagers_)
        if (manager->name() == storeName)
            return manager;
    return nullptr;
}

// Builds the controls in dependency order. presetEditor_ comes first because addPresetManager()
// uses it for each manager, and the sequence generator and external editors precede
// createPresetManagers(), which passes them to constructors.
void PlainMainWindow::initControls()
{
    if (controlsBuilt_)
        return;
    // Set before the work starts, so a call that arrives while the controls are being built
    // returns at once instead of building a second set.
    controlsBuilt_ = true;
    logStartupTiming("FilterWindow::InitControls Begin ");
    LogToConsole(QStringLiteral("InitControls: the preferences manager is not part of this program; no preferences "
                                "dialog"));

    presetEditor_ = new PresetEditor(this);
    sequenceGenerator_ = new SequenceGenerator(QStringLiteral("Main"), this);
    externalEditors_ = new ExternalEditorModel(this);
    // A failed load is only logged; the model is still handed to the destination presets
    // afterwards.
    if (!externalEditors_->load())
        LogToConsole(QStringLiteral("InitControls: the list of external editors could not be read"));

    // This manager is obtained from the ShortcutManager instance, not created here. It joins the
    // editor directly and bypasses addPresetManager(), so it is neither loaded here nor added to
    // presetManagers_, and presetManager() does not find it through this path.
    ShortcutsPresetManager* shortcutPresets = ShortcutManager::instance()->presetManager();
    presetEditor_->addPresetManager(shortcutPresets);
    connect(presetEditor_, &PresetEditor::saveNewRequested, shortcutPresets, &ShortcutsPresetManager::saveNew);

    const QString user = userProductFolder();
    const QString system = BaseGraphicsApplication::applicationSupportProductFolder();
    createPresetManagers(user, system);
    createWorkspaces(user, system);

    // The settings library takes its folders from its own class defaults, not from the user and
    // system folders passed to the preset managers above.
    settingsLibrary_ = new SettingsManager(SettingsManager::defaultFactorySettingsFolder(),
                                           SettingsManager::defaultUserSettingsFolder(), this);
    SettingsManager::setInstance(settingsLibrary_);
    settingsLibrary_->setPrompter(new SettingsLibraryPrompter(settingsLibrary_, this, settingsLibrary_));
    LogToConsole(QStringLiteral("InitControls: no media items model, undo model or undoer for the settings library"));
    // Needs workspaces_, which createWorkspaces() sets, so it cannot move above that call.
    workspaces_->recordDefaultPanelStates();
}

// Each step feeds the next: the dock master wraps the window, the panel master wraps the dock
// master, and the workspace manager takes the panel master and the window configuration.
// Reordering them would pass on pointers that are not set yet.
void PlainMainWindow::createWorkspaces(const QString& user, const QString& system)
{
    logStartupTiming("FilterWindow::InitControls Before CreateActions()");
    windowConfiguration_ = new WindowConfiguration(this);
    windowConfiguration_->setPrimaryWindow(this);
    connect(windowConfiguration_->dualWindowsAction(), &QAction::toggled, this, [](bool shown) {
        if (shown)
            LogToConsole(QStringLiteral("The secondary display is not part of this program; not shown"));
    });
    // Made ahead of the panel master because that takes the action in its constructor.
    auto* customizeWorkspaces = new QAction(tr("Customize Workspaces..."), this);
    connect(customizeWorkspaces, &QAction::triggered, this, [] {
        LogToConsole(QStringLiteral("The workspace preferences are not part of this program"));
    });

    // The docks take the window's middle; its contents move to their centre.
    QWidget* contents = takeCentralWidget();
    // takeCentralWidget() above passes ownership to the caller and gives null if no central widget
    // was set. The window's middle is therefore already free when the dock master is built on it.
    dockMaster_ = new DockMaster(QStringLiteral("MainWindow"), tr("Main Window"), this);
    // The docks of unlatched sides open and close as the pointer hovers.
    setAttribute(Qt::WA_Hover);
    dockMaster_->setCenterWidget(contents);
    panelMaster_ = new PanelMaster(dockMaster_, customizeWorkspaces, this);

    workspaces_ = new WorkspacePresetManager(panelMaster_, windowConfiguration_, this);
    addPresetManager(workspaces_, true, user, system, true);
    connect(workspaces_, &WorkspacePresetManager::workspaceShortcutTriggered, this,
            [this](const QString& workspace) {
                // The workspace's name for two seconds, then the window's status again.
                statusBar()->showMessage(workspace);
                // statusText_ is read when the timer fires, not when it starts, so a status that
                // changed during the two seconds appears with its new value. With the window as
                // context, the call is dropped if the window is destroyed first.
                QTimer::singleShot(2000, this, [this] { statusBar()->showMessage(statusText_); });
            });
    LogToConsole(QStringLiteral("InitControls: there is no browser; workspaces keep no filter and sort choices"));
}

// The common path for registering a manager: load it, offer it in the editor, optionally let it
// save new presets, then list it for lookup. presetEditor_ must exist before the first call.
void PlainMainWindow::addPresetManager(PresetManager* manager, bool withDefaultPreset, const QString& userFolder,
                                       const QString& systemFolder, bool savesNew)
{
    // Loading precedes registration, so the editor receives a manager that has already read its
    // folders.
    manager->load(withDefaultPreset, userFolder, systemFolder);
    presetEditor_->addPresetManager(manager);
    // The string form of connect resolves saveNew by name at run time through the manager's
    // meta-object, so PresetManager itself need not declare the slot. A missing slot makes connect
    // return false, which is logged. With savesNew false, the && skips the connection altogether.
    if (savesNew &&
        !connect(presetEditor_, SIGNAL(saveNewRequested(QString, QString, QString, QString)), manager,
                 SLOT(saveNew(QString, QString, QString, QString))))
        LogToConsole(QStringLiteral("InitControls: %1 saves no new presets").arg(manager->name()));
    // Reached even when the connection above failed, so such a manager can still be found by name
    // or type.
    presetManagers_.append(manager);
}

// Managers that others depend on are kept in local variables and created before their users; those
// nobody here refers to again are created inside the call. The order of the calls is also the
// order of presetManagers_.
void PlainMainWindow::createPresetManagers(const QString& user, const QString& system)
{
    logStartupTiming("FilterWindow::InitControls Before new MetadataPresetManager");
    auto* metadata = new MetadataPresetManager(this);
    addPresetManager(metadata, true, user, QString(), false);
    // Runs after addPresetManager() has loaded the metadata presets, so the migration meets a
    // loaded manager.
    metadata->migrateIngestMetadataPresets();
    auto* lens = new LensPresetManager(this);
    addPresetManager(lens, true, user, QString(), false);
    addPresetManager(new ColorConstraintPresetManager(this), true, user, system, false);
    addPresetManager(new ColorEditPresetManager(this), true, user, system, false);
    auto* defringe = new DefringePresetManager(this);
    addPresetManager(defringe, true, user, system, false);
    addPresetManager(new DefringeColorPresetManager(this), false, user, QString(), false);
    auto* sharpening = new SharpeningPresetManager(this);
    addPresetManager(sharpening, true, user, system, false);
    addPresetManager(new TransformPresetManager(this), true, user, system, false);
    auto* noiseReduction = new NoiseReductionPresetManager(this);
    addPresetManager(noiseReduction, true, user, system, false);

    // The parts of the export profiles.
    auto* destination = new DestinationPresetManager(sequenceGenerator_, externalEditors_, this);
    addPresetManager(destination, true, user, system, true);
    auto* fileType = new FileTypePresetManager(this);
    addPresetManager(fileType, true, user, system, true);
    auto* watermark = new WatermarkPresetManager(this);
    addPresetManager(watermark, false, user, system, true);
    // The watermark manager is a constructor argument, which is why it has to be created first.
    auto* metadataExport = new MetadataExportPresetManager(watermark, this);
    addPresetManager(metadataExport, true, user, system, true);
    auto* imageSizing = new ImageSizingPresetManager(this);
    addPresetManager(imageSizing, true, user, system, true);
    addPresetManager(new PrintPresetManager(this), true, user, system, true);
    // Shares sequenceGenerator_ with the destination presets, so both work from one generator.
    auto* fileNaming = new FileNamingPresetManager(sequenceGenerator_, this);
    addPresetManager(fileNaming, true, user, system, true);

    // The profiles resolve their parts through the part managers, which are
    // registered before the profiles are read.
    logStartupTiming("FilterWindow::InitControls Before  new ExportPresetManager");
    // Five part managers are set, one for each type below. The watermark manager is not among
    // them; it is given to the metadata export manager instead.
    auto* exportProfiles = new ExportPresetManager(this);
    exportProfiles->setPartManager(ExportPresetType::Destination, destination);
    exportProfiles->setPartManager(ExportPresetType::FileNaming, fileNaming);
    exportProfiles->setPartManager(ExportPresetType::FileType, fileType);
    exportProfiles->setPartManager(ExportPresetType::MetadataExport, metadataExport);
    exportProfiles->setPartManager(ExportPresetType::ImageSizing, imageSizing);
    // This call does the loading, so all the setPartManager() calls have to stay above it.
    addPresetManager(exportProfiles, false, user, system, false);

    auto* camera = new CameraPresetManager(this);
    addPresetManager(camera, false, user, system, false);
    auto* dcp = new DCPPresetManager(this);
    // Loads the camera-profile presets before their folders are read from the manager below.
    addPresetManager(dcp, false, user, system, false);
    // The camera profile manager finds the profiles of the camera-profile
    // presets in the preset manager's folders.
    if (CameraProfileManager* profiles = CameraProfileManager::applicationManager())
        profiles->setDcpPresetFolders(dcp->factoryDcpFolder(), dcp->userDcpFolder());
    else
        LogToConsole(QStringLiteral("InitControls: there is no camera profile manager for the camera-profile presets"));
    addPresetManager(new LUTPresetManager(this), false, user, system, false);
    addPresetManager(new RangePresetManager(this), false, user, system, false);
    // Uses the four managers kept from the top of this method. Unlike the export profiles, the
    // camera presets are already loaded when their partial managers are registered.
    camera->registerPartialPresetManagers(lens, defringe, sharpening, noiseReduction);
    addPresetManager(new AspectRatioPresetManager(this), false, user, system, false);
    addPresetManager(new BrushPresetManager(this), false, user, system, false);
}
