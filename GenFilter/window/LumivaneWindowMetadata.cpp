// The window's metadata side: the Metadata panel over the browser's items
// with the keyword library and the capture-time dialog it opens.
#include "LumivaneWindow.h"

#include "DestinationPresetManager.h"
#include "FileCopyDialog.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FolderMonitor.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "CachePurger.h"
#include "ControlPanel.h"
#include "DockMaster.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "MetadataPresetManager.h"
#include "PanelMaster.h"
#include "PresetEditor.h"
#include "ProductFolders.h"
#include "ShortcutManager.h"
#include "WatermarkPresetManager.h"
#include "WindowPresets.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>

void LumivaneWindow::createMetadata()
{
    // The plug-in works on its host's one image: no metadata panel. An
    // external editor's handed files show theirs, without the catalog's
    // keywords and collections; only the catalog program renames.
    MediaItemsModel* model = mediaItemsModel();
    const int mode = launchMode();
    if (mode == IHostAdapter::PluginServer)
        addUnavailableMetadataPanel();
    if (mode == IHostAdapter::PluginServer || !model)
        return;
    const bool standalone = mode == IHostAdapter::Standalone;

    if (!m_panelMaster) {
        passOver(QStringLiteral("MetadataPanel"), QStringLiteral("the panel docks"));
    } else {
        m_metadataPanel = new MetadataPanel(standalone);
        m_metadataPanel->setModel(model);
        if (standalone) {
            m_metadataPanel->setKeywordManager(m_keywords);
            m_metadataPanel->setCollectionManager(m_collections);
        }
        // After the Folders and Presets panels in the left dock, collapsed until the user
        // opens it: a collapsed panel does not follow the model.
        m_panelMaster->addPanel(m_metadataPanel, DockBottomRight);
        followVirginScanInMetadataPanel();
        // Ctrl+Shift+K and the collection focus reach the panel from
        // anywhere in the window.
        // They are the user's to change, like every other command's.
        ShortcutManager* shortcuts = ShortcutManager::instance();
        for (QAction* action : m_metadataPanel->actions()) {
            addAction(action);
            if (shortcuts && !shortcuts->addWindowAction(action->objectName(), action->text(), action->shortcuts(), action))
                LogToConsole(QStringLiteral("MetadataPanel: the command identifier \"%1\" is taken").arg(action->objectName()));
        }
        connect(m_metadataPanel, &MetadataPanel::cropRotateClicked, this,
                &LumivaneWindow::onMetadataPanelCropRotateClicked);
        // From a virtual copy's row to its master, as the grid's command does.
        connect(m_metadataPanel, &MetadataPanel::jumpToMasterClicked, this, [this, model] {
            if (QItemSelectionModel* selection = model ? model->selectionModel() : nullptr)
                onJumpToMaster(selection->currentIndex());
        });
        connect(m_metadataPanel, &MetadataPanel::renameRefused, this,
                [this](const QString& reason) { showUIActionNotification(reason, 3000); });
        connect(m_metadataPanel, &MetadataPanel::notificationRequested, this,
                [this](const QString& text, int ms) { showUIActionNotification(text, ms); });
        // The gear menu's presets; the copy and monitor dialogs save their
        // own while they run.
        if (m_presets) {
            m_metadataPanel->setMetadataPresets(m_presets->managerOf<MetadataPresetManager>(), [this] {
                return FileCopyDialog::isOpen() || (m_folderMonitor && m_folderMonitor->isMonitoring());
            });
            if (PresetEditor* editor = m_presets->editor())
                connect(editor, &PresetEditor::saveNewRequested, m_metadataPanel, &MetadataPanel::saveNewMetadataPreset);
        }
        connect(m_metadataPanel, &MetadataPanel::selectSetting, this,
                [this](const QModelIndexList& indexes, const QSet<QString>& ids, bool asCopy, bool applyName) {
                    onSelectSetting(indexes, ids, asCopy, applyName);
                });
        if (m_foldersPanel) {
            FolderView* folders = m_foldersPanel->folderView();
            m_metadataPanel->setFolderItemsModel(folders->folderModel());
            connect(m_metadataPanel, &MetadataPanel::jumpToVirtualPath, folders, &FolderView::selectCollection);
        } else if (standalone) {
            passOver(QStringLiteral("MetadataPanel collections"), QStringLiteral("the Folders panel"));
        }
    }
    if (!standalone)
        return;

    // "Bulk Rename..." over the selection: the model asks, the file manager
    // runs the rename dialog with the naming and destination presets the
    // model was given.
    if (FileManager* files = fileManager())
        connect(model, &MediaItemsModel::renameItems, files, &FileManager::renameItems);
    else
        passOver(QStringLiteral("Bulk Rename"), QStringLiteral("the file manager"));
}
