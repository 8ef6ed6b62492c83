#include "LumivaneWindow.h"

#include "FolderView.h"
#include "FoldersPanel.h"
#include "GetStartedWidget.h"
#include "IHostAdapter.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PanelMaster.h"
#include "SecondaryWindow.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QStackedWidget>
#include <QVBoxLayout>

void LumivaneWindow::deployLayout()
{
    if (!m_panelMaster) {
        LogToConsole(QStringLiteral("FilterWindow: no panel master; the panels are not laid out"));
    } else {
        if (mediaItemsModel() && m_renderManager) {
            m_layersPanel = createLayersPanel(m_panelMaster->panelContainer(DockTopRight));
            m_layersPanel->layersModel()->setUndoStepsSuppressed(false);
            // Above the toolbar, whichever was made first.
            m_panelMaster->addPanel(m_layersPanel, DockTopRight, QStringLiteral("Toolbar"));
            logStartupTiming("FilterWindow::InitControls After Layers Panel");
            connectPresetBrowserToLayers();
            connectLayerPresets();
            connectLayersPanel();
        }
        // Every panel is registered by now: they go where the user left them.
        m_panelMaster->deployPanels();
    }
    showGetStartedWhileNoFolder();
    WindowConfiguration* configuration = m_windowConfiguration;
    if (!configuration)
        return;
    // The window's placeholder until the secondary display existed.
    disconnect(configuration->dualWindowsAction(), &QAction::toggled, this, nullptr);
    connect(configuration->dualWindowsAction(), &QAction::toggled, this, &LumivaneWindow::showSecondaryDisplay);
    configuration->connectActions();
    // Their keys work from either window.
    addActions({configuration->dualWindowsAction(), configuration->primaryFullScreenAction(),
                configuration->secondaryFullScreenAction(), configuration->fullScreenPreviewAction()});
    // Init2 makes the secondary window and shows it when the display is on.
}

void LumivaneWindow::showSecondaryDisplay(bool shown)
{
    onDualWindowsChanged(shown);
}

void LumivaneWindow::showGetStartedWhileNoFolder()
{
    FolderView* folders = m_foldersPanel ? m_foldersPanel->folderView() : nullptr;
    auto* pages = findChild<QStackedWidget*>(QStringLiteral("centralPages"));
    QWidget* page = pageWidget(GetStartedPage);
    if (!folders || !pages || !page)
        return;
    m_getStarted = new GetStartedWidget(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_getStarted);
    connect(m_getStarted, &GetStartedWidget::requestStandardRootFolder, folders, &FolderView::addStandardRootFolder);
    // As items come and go: the grid while there is something to show, the
    // page while there is neither a folder nor an item; the preview stays.
    MediaItemsModel* model = mediaItemsModel();
    const auto follow = [pages, folders, model] {
        const bool anything = folders->hasRootFolders() || (model && model->rowCount() > 0);
        if (anything && pages->currentIndex() == GetStartedPage)
            pages->setCurrentIndex(GridPage);
        else if (!anything && pages->currentIndex() == GridPage)
            pages->setCurrentIndex(GetStartedPage);
    };
    // A folder added shows the library from any page, the preview included;
    // the last one removed shows the get-started page unless items are
    // still listed (a host's files, say), which it would hide.
    connect(folders, &FolderView::hasRootFoldersChanged, this, [this, pages, model](bool hasRootFolders) {
        if (!hasRootFolders && model && model->rowCount() > 0)
            return;
        if (pages->currentIndex() == PreviewPage)
            switchToGrid();
        if (pages->currentIndex() != PreviewPage)
            pages->setCurrentIndex(hasRootFolders ? GridPage : GetStartedPage);
    });
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, follow);
        connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(model, &QAbstractItemModel::modelReset, this, follow);
    }
    follow();
}

QWidget* LumivaneWindow::secondaryDisplay() const
{
    return m_secondaryWindow;
}

bool LumivaneWindow::builtAtAssembly(const QString& step) const
{
    // The preview gets its model as it is built, the metadata panel its
    // models with the panel, the panels are placed by the layout step, and
    // the secondary display is made by Init2.
    if (step == QLatin1String("MainWidget models"))
        return previewArea() != nullptr;
    if (step == QLatin1String("Metadatapanel.setModel"))
        return m_metadataPanel != nullptr;
    if (step == QLatin1String("deployPanels"))
        return m_panelMaster && m_panelMaster->isDeployed();
    if (step == QLatin1String("SecondaryWindow"))
        return m_windowConfiguration != nullptr;
    return false;
}
