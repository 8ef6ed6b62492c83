// The side panels' hook-ups in the window: the metadata panel in every
// launch (unavailable to the plug-in), the Folders panel's services and its
// stand-in outside the catalog program, the layers panel's tools and the
// window title that follows the layers and the auditions.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CollectionManager.h"
#include "ControlPanel.h"
#include "Exporter.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "FolderItemsModel.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "IHostAdapter.h"
#include "InPreviewBrushControl.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "PanelMaster.h"
#include "PixelPickHandler.h"
#include "PresetEditor.h"
#include "ColorConstraintPresetManager.h"
#include "ScanningService.h"
#include "ScanningStatus.h"
#include "ScanningTreadmill.h"
#include "Scanner.h"
#include "SettingsManager.h"
#include "TransformMinder.h"
#include "WindowPresets.h"

#include <QTimer>

void LumivaneWindow::addUnavailableMetadataPanel()
{
    // The plug-in edits its host's one image: the panel keeps its place in
    // the dock but never shows, and has no rows to follow.
    if (!m_panelMaster) {
        passOver(QStringLiteral("MetadataPanel"), QStringLiteral("the panel docks"));
        return;
    }
    m_metadataPanel = new MetadataPanel(false);
    m_metadataPanel->setAvailable(false);
    m_panelMaster->addPanel(m_metadataPanel, DockBottomRight);
}

void LumivaneWindow::followVirginScanInMetadataPanel()
{
    if (!m_metadataPanel || launchMode() != IHostAdapter::Standalone)
        return;
    ScanningStatus* status = scanningStatus();
    if (!status) {
        passOver(QStringLiteral("MetadataPanel virgin scan"), QStringLiteral("the scanning status"));
        return;
    }
    connect(status, &ScanningStatus::virginScanChanged, m_metadataPanel, &MetadataPanel::virginScanChanged);
    m_metadataPanel->virginScanChanged(status->virginScan());
}

QObject* LumivaneWindow::folderExporter() const
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    Exporter* exporter = app ? app->exporter().get() : nullptr;
    if (!exporter)
        LogToConsole(QStringLiteral("FilterWindow: no exporter; the Folders panel exports nothing"));
    return exporter;
}

void LumivaneWindow::addUnavailableFoldersPanel()
{
    // Hosts' launches hand their images over: no folders to browse.
    if (!m_panelMaster) {
        passOver(QStringLiteral("FoldersPanel"), QStringLiteral("the panel docks"));
        return;
    }
    m_unavailableFoldersPanel = new FoldersPanel;
    m_unavailableFoldersPanel->setAvailable(false);
    m_panelMaster->addPanel(m_unavailableFoldersPanel, DockTopLeft);
}

void LumivaneWindow::connectRootFolderRemovals(FolderView* view)
{
    FolderItemsModel* folders = view ? view->folderModel() : nullptr;
    if (!folders)
        return;
    // Renaming, moving and trashing folders in the tree go through the file
    // manager's operations; the folders they add, move or delete change in
    // the tree.
    folders->setFileOperations(FileBatchController::folderOperations());
    FileManager::addFolderListener(folders);
    connect(folders, &QObject::destroyed, [folders] { FileManager::removeFolderListener(folders); });
    // A root folder the user takes out of the tree leaves the catalog's
    // bookmarks and the rounds of the background rescans.
    if (FileManager* files = fileManager())
        connect(folders, &FolderItemsModel::rootFoldersRemoved, files, &FileManager::removeBookmarks);
    else
        passOver(QStringLiteral("FolderItemsModel bookmarks"), QStringLiteral("the file manager"));
    auto service = std::dynamic_pointer_cast<ScanningService>(Scanner::installedService());
    if (ScanningTreadmill* treadmill = service ? service->treadmill() : nullptr)
        connect(folders, &FolderItemsModel::rootFoldersRemoved, treadmill, &ScanningTreadmill::removePaths);
    else
        passOver(QStringLiteral("FolderItemsModel treadmill"), QStringLiteral("the scanner's treadmill"));
}

LayersPanel* LumivaneWindow::createLayersPanel(QWidget* parent)
{
    // The rows work with the editing tools InitParameterControls made; a
    // tool not built is passed as none.
    LayersPanel::Tools tools;
    tools.brush = m_brushControl;
    tools.brushCollapse = m_brushControl ? m_brushControl->collapseAction() : nullptr;
    tools.transform = m_transformControl;
    tools.minder = transformMinder();
    return new LayersPanel(QStringLiteral("Layers"), tr("Layers"), mediaItemsModel(), m_renderManager, tools, parent);
}

void LumivaneWindow::connectLayersPanel()
{
    LayersPanel* panel = m_layersPanel;
    LayersTableModel* layers = panel ? panel->layersModel() : nullptr;
    if (!layers)
        return;
    // The crop row's toggle rests while the crop tool works on the image or
    // the transform is locked.
    const auto lockCropRow = [this, panel] {
        const TransformMinder* minder = transformMinder();
        panel->setCropRowVisibilityLocked((m_cropAndTransformAction && m_cropAndTransformAction->isChecked())
                                          || (minder && minder->isLocked()));
    };
    panel->setTransformToolAction(m_cropAndTransformAction);
    if (m_cropAndTransformAction)
        connect(m_cropAndTransformAction, &QAction::toggled, panel, lockCropRow);
    if (TransformMinder* minder = transformMinder())
        connect(minder, &TransformMinder::lockedChanged, panel, lockCropRow);
    lockCropRow();
    // A layer's opacity lowered over a black-and-white blend base greys it.
    connect(panel, &LayersPanel::blendChangeOffered, this, &FilterWindow::offerBlendTip);
    // Showing or hiding the crop changes the size the image has.
    connect(panel, &LayersPanel::cropRotateVisibilityChanged, this, [this] {
        if (m_metadataPanel)
            m_metadataPanel->updateDimensions();
    });
    if (m_pixelPickHandler)
        connect(layers, &LayersTableModel::currentLayerChanged, m_pixelPickHandler,
                &PixelPickHandler::onCurrentLayerChanged);
    else
        passOver(QStringLiteral("LayersTableModel pixel picking"), QStringLiteral("the pixel picker"));
    if (SettingsManager* library = m_presets ? m_presets->settingsLibrary() : nullptr)
        connect(layers, &LayersTableModel::currentLayerChanged, library, &SettingsManager::onCurrentLayerChanged);
    else
        passOver(QStringLiteral("LayersTableModel settings library"), QStringLiteral("the settings library"));
    connect(layers, &LayersTableModel::currentLayerChanged, this, [this] {
        // A new layer may be empty of a mask as well: its tip may show again.
        allowEmptyMaskTipAgain();
        scheduleTitleUpdate();
    });
    connect(layers, &LayersTableModel::layerNameChanged, this, &FilterWindow::updateWindowTitle);
    connect(layers, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                if (roles.contains(LayersTableModel::NameRole))
                    scheduleTitleUpdate();
            });

    // The brush paints the current layer, saves its colour ranges with the
    // window's preset editor and lists them from the window's presets.
    if (InPreviewBrushControl* brush = m_brushControl) {
        if (!brush->layersModel())
            brush->setLayersModel(layers);
        if (m_presets && !brush->colorPresetManager())
            brush->setColorPresetManager(m_presets->managerOf<ColorConstraintPresetManager>());
    } else {
        passOver(QStringLiteral("LayersPanel brush"), QStringLiteral("the brush tools"));
    }
}

void LumivaneWindow::scheduleTitleUpdate()
{
    // Several changes in one pass of the event loop retitle once.
    if (m_titleUpdatePending)
        return;
    m_titleUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_titleUpdatePending = false;
        updateWindowTitle();
    });
}

void LumivaneWindow::connectAuditionTitle(MainWidget* area)
{
    if (!area)
        return;
    connect(area, &MainWidget::auditioningStarted, this, &FilterWindow::updateWindowTitle);
    connect(area, &MainWidget::auditioningFinished, this, &FilterWindow::updateWindowTitle);
}
