/*
 * Builds the preset side of a window and publishes its library of edit presets. create() makes the
 * editor first, then sends the window's own managers through add(), which loads each one,
 * registers it with the editor and appends it to the list that the lookups search. The order
 * matters where one manager needs another: the parts of the export profiles come before the
 * profiles, and the watermarks before the metadata export. The settings library is separate: it
 * becomes the process-wide instance on install and is withdrawn by the destructor at the latest.
 */
#include "WindowPresets.h"

#include "AspectRatioPresetManager.h"
#include "BrushPresetManager.h"
#include "CameraPresetManager.h"
#include "CameraProfileManager.h"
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
#include "FileTypes.h"
#include "FilterWindow.h"
#include "ImageSizingPresetManager.h"
#include "LUTPresetManager.h"
#include "LensPresetManager.h"
#include "LogToConsole.h"
#include "MetadataExportPresetManager.h"
#include "MetadataPresetManager.h"
#include "NoiseReductionPresetManager.h"
#include "PresetEditor.h"
#include "PrintPresetManager.h"
#include "ProcessLifecycle.h"
#include "RangePresetManager.h"
#include "SequenceGenerator.h"
#include "SettingsWriteBatch.h"
#include "SettingsLibraryPrompter.h"
#include "SettingsManager.h"
#include "SharpeningPresetManager.h"
#include "ShortcutManager.h"
#include "ShortcutsPresetManager.h"
#include "TransformPresetManager.h"
#include "WatermarkPresetManager.h"

#include <QPointer>
#include <QWidget>

WindowPresets::WindowPresets(QWidget* window) : QObject(window), m_window(window) {}

// The process-wide pointer must not keep naming this window's library once the window's parts are
// being destroyed, so it is withdrawn here even if nobody called uninstall.
WindowPresets::~WindowPresets()
{
    uninstallSettingsLibrary();
}

// Searches in the order of add() and returns the first match. The shortcut presets are not in this
// list, because create() registers them with the editor alone.
PresetManager* WindowPresets::manager(const QString& storeName) const
{
    for (PresetManager* manager : m_managers)
        if (manager->name() == storeName)
            return manager;
    return nullptr;
}

// Needs the editor, so create() must have run before a manager made elsewhere is added. The
// manager is loaded before the editor and the lookups get to see it.
void WindowPresets::add(PresetManager* manager, bool withDefaultPreset, const QString& userFolder,
                        const QString& systemFolder, bool savesNew)
{
    manager->load(withDefaultPreset, userFolder, systemFolder);
    m_editor->addPresetManager(manager);
    // The string form of connect looks up saveNew by name at run time, since the pointer here is
    // only a PresetManager. A manager without a slot of that signature makes connect fail, which
    // is logged; the manager is still added to the list. With savesNew false no connection is
    // tried.
    if (savesNew
        && !connect(m_editor, SIGNAL(saveNewRequested(QString, QString, QString, QString)), manager,
                    SLOT(saveNew(QString, QString, QString, QString))))
        LogToConsole(QStringLiteral("InitControls: %1 saves no new presets").arg(manager->name()));
    m_managers.append(manager);
}

void WindowPresets::create(const QString& user, const QString& system)
{
    if (m_editor)
        return;
    // Each manager stores its selection as it loads: the preferences file
    // is written once for them all, not once a manager.
    SettingsWriteBatch batch;
    // Also marks create() as done: a second call finds the editor and returns before making
    // anything twice.
    m_editor = new PresetEditor(m_window);
    m_sequence = new SequenceGenerator(QStringLiteral("Main"), m_window);
    m_externalEditors = new ExternalEditorModel(m_window);
    if (!m_externalEditors->load())
        LogToConsole(QStringLiteral("InitControls: the list of external editors could not be read"));

    ShortcutsPresetManager* shortcutPresets = ShortcutManager::instance()->presetManager();
    // This manager belongs to the ShortcutManager, so it is neither loaded here nor appended to
    // m_managers; the editor only shows it and forwards its save-new requests.
    m_editor->addPresetManager(shortcutPresets);
    connect(m_editor, &PresetEditor::saveNewRequested, shortcutPresets, &ShortcutsPresetManager::saveNew);

    logStartupTiming("FilterWindow::InitControls Before new MetadataPresetManager");
    QWidget* w = m_window;
    auto* metadata = new MetadataPresetManager(w);
    add(metadata, true, user, QString(), false);
    // Runs after add(), so the migration works on a manager that has already loaded its presets.
    metadata->migrateIngestMetadataPresets();
    auto* lens = new LensPresetManager(w);
    add(lens, true, user, QString(), false);
    add(new ColorConstraintPresetManager(w), true, user, system, false);
    add(new ColorEditPresetManager(w), true, user, system, false);
    auto* defringe = new DefringePresetManager(w);
    add(defringe, true, user, system, false);
    add(new DefringeColorPresetManager(w), false, user, QString(), false);
    auto* sharpening = new SharpeningPresetManager(w);
    add(sharpening, true, user, system, false);
    add(new TransformPresetManager(w), true, user, system, false);
    auto* noiseReduction = new NoiseReductionPresetManager(w);
    add(noiseReduction, true, user, system, false);

    // The parts of the export profiles.
    auto* destination = new DestinationPresetManager(m_sequence, m_externalEditors, w);
    add(destination, true, user, system, true);
    auto* fileType = new FileTypePresetManager(w);
    add(fileType, true, user, system, true);
    auto* watermark = new WatermarkPresetManager(w);
    add(watermark, false, user, system, true);
    // Holds on to the watermark manager given here, which is why the watermarks are made and
    // loaded first.
    auto* metadataExport = new MetadataExportPresetManager(watermark, w);
    add(metadataExport, true, user, system, true);
    auto* imageSizing = new ImageSizingPresetManager(w);
    add(imageSizing, true, user, system, true);
    add(new PrintPresetManager(w), true, user, system, true);
    auto* fileNaming = new FileNamingPresetManager(m_sequence, w);
    add(fileNaming, true, user, system, true);

    // The profiles resolve their parts through the part managers, which are
    // registered before the profiles are read.
    logStartupTiming("FilterWindow::InitControls Before  new ExportPresetManager");
    auto* exportProfiles = new ExportPresetManager(w);
    exportProfiles->setPartManager(ExportPresetType::Destination, destination);
    exportProfiles->setPartManager(ExportPresetType::FileNaming, fileNaming);
    exportProfiles->setPartManager(ExportPresetType::FileType, fileType);
    exportProfiles->setPartManager(ExportPresetType::MetadataExport, metadataExport);
    exportProfiles->setPartManager(ExportPresetType::ImageSizing, imageSizing);
    exportProfiles->setComponentManager(4, watermark);
    // Comes after the part managers are set, because add() loads the profiles at once and they
    // look up their parts while loading.
    add(exportProfiles, false, user, system, false);

    auto* camera = new CameraPresetManager(w);
    add(camera, false, user, system, false);
    auto* dcp = new DCPPresetManager(w);
    add(dcp, false, user, system, false);
    // The camera profile manager finds the profiles of the camera-profile
    // presets in the preset manager's folders.
    if (const auto profiles = CameraProfileManager::applicationManager())
        profiles->setDcpPresetFolders(dcp->factoryDcpFolder(), dcp->userDcpFolder());
    else
        LogToConsole(QStringLiteral("InitControls: there is no camera profile manager for the camera-profile presets"));
    add(new LUTPresetManager(w), false, user, system, false);
    add(new RangePresetManager(w), false, user, system, false);
    // The four managers passed here were created and loaded further up, so their local pointers
    // are kept until this call.
    camera->registerPartialPresetManagers(lens, defringe, sharpening, noiseReduction);
    add(new AspectRatioPresetManager(w), false, user, system, false);
    add(new BrushPresetManager(w), false, user, system, false);
}

void WindowPresets::installSettingsLibrary()
{
    if (m_settingsLibrary)
        return;
    m_settingsLibrary = new SettingsManager(SettingsManager::defaultFactorySettingsFolder(),
                                            SettingsManager::defaultUserSettingsFolder(), m_window);
    // From here on SettingsManager::instance() gives this library to the whole process, replacing
    // whichever was set before.
    SettingsManager::setInstance(m_settingsLibrary);
    auto* prompter = new SettingsLibraryPrompter(m_settingsLibrary, m_window, m_settingsLibrary);
    QPointer<QWidget> window = m_window;
    // The file type is worked out at each call, so it follows the current item. It is 0 when the
    // window is gone, is not a FilterWindow or has no current item.
    prompter->setImageFileType([window] {
        auto* editing = qobject_cast<FilterWindow*>(window.data());
        const MediaItemPtr item = editing ? editing->currentMediaItem() : MediaItemPtr();
        return item ? fileTypeForPath(item->filePath().toString()) : 0;
    });
    m_settingsLibrary->setPrompter(prompter);
}

// Clears the instance only while it is still this library, so one installed later by another
// window stays in place. Calling it twice does no harm.
void WindowPresets::uninstallSettingsLibrary()
{
    // Lookups from elsewhere go back to the empty library before this one goes.
    if (m_settingsLibrary && SettingsManager::instance() == m_settingsLibrary)
        SettingsManager::setInstance(nullptr);
}
