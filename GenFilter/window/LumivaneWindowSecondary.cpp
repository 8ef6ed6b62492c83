// The secondary display's window as the editing window drives it: made at
// start-up over this window's preview, its bar acts on this window's
// selection, its docks borrow this window's panels and filmstrip, and the
// latch keys reach its docks while it is the active window.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "ControlPanel.h"
#include "DockLatch.h"
#include "DockMaster.h"
#include "FilmstripDock.h"
#include "FilterSortDock.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "SecondaryWindow.h"
#include "ThumbnailGroupView.h"
#include "ToolbarControlPanel.h"
#include "WindowConfiguration.h"
#include "WindowPreferences.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>

SecondaryWindow* LumivaneWindow::makeSecondaryWindow()
{
    if (!m_windowConfiguration)
        return nullptr;
    // A Qt child of this window, shown as a window of its own.
    m_secondaryWindow = new SecondaryWindow(this, this);
    connect(m_secondaryWindow, &SecondaryWindow::enterPressed, this, &LumivaneWindow::OnEnterKey);
    bindSecondaryWindow(m_secondaryWindow);
    return m_secondaryWindow;
}

void LumivaneWindow::bindSecondaryWindow(SecondaryWindow* secondary)
{
    // The turns act on this window's selection, as its own bar's do.
    connect(secondary, &SecondaryWindow::rotateSelectedLeft, this, [this] { rotateSelected(true); });
    connect(secondary, &SecondaryWindow::rotateSelectedRight, this, [this] { rotateSelected(false); });
    connect(this, &FilterWindow::toggleLatches, secondary->dockMaster, &DockMaster::toggleLatches);
    // The latch keys work from the secondary window too; while it is the
    // active window they act on its docks.
    if (m_actions)
        for (const char* identifier : {"toggleLeftDock", "toggleRightDock", "toggleTopDock", "toggleBottomDock"})
            if (QAction* action = m_actions->action(QLatin1String(identifier)))
                secondary->addAction(action);
    // A double click in the grid brings the display forward with the image
    // (onGridThumbnailActivated).
}

void LumivaneWindow::setUpSecondaryEditBar(MetadataEditBar* bar)
{
    MediaItemsModel* model = mediaItemsModel();
    if (!bar || !model) {
        LogToConsole(QStringLiteral("LumivaneWindow: no browser model; the secondary display's bar shows nothing"));
        return;
    }
    bar->setMainWidget(previewArea());
    if (m_videoPlayer)
        bar->initialize(m_videoPlayer, model->selectionModel());
    FilterSortSettings* filters = model->filterSortSettings();
    bar->initializeTagging(model->selectionModel(), filters ? filters->editBarState() : nullptr);
    bar->setGridView(gridView());
    if (m_preferences)
        bar->setPreferencesManager(m_preferences->manager());
}

bool LumivaneWindow::toggleSecondaryLatch(int side)
{
    // Only while the secondary display is on and its window has the keys.
    if (!m_secondaryWindow || !m_secondaryWindow->isVisible() || QApplication::activeWindow() != m_secondaryWindow)
        return false;
    m_secondaryWindow->toggleLatch(side);
    return true;
}

QWidget* LumivaneWindow::lendFilmstrip()
{
    if (!m_filmstripDock)
        return nullptr;
    m_filmstripHome = m_filmstripDock->parentWidget();
    m_filmstripWasVisible = m_filmstripDock->isVisibleTo(m_filmstripHome);
    return m_filmstripDock;
}

void LumivaneWindow::takeBackFilmstrip()
{
    if (!m_filmstripDock)
        return;
    m_filmstripDock->setParent(m_filmstripHome ? m_filmstripHome.data() : this);
    m_filmstripDock->setVisible(m_filmstripWasVisible);
}

ThumbnailGroupView* LumivaneWindow::filmstripView() const
{
    return m_filmstripDock ? m_filmstripDock->filmstrip() : nullptr;
}

QWidget* LumivaneWindow::lendFilmstripDock()
{
    // The plug-in launch keeps its filmstrip to itself.
    if (launchMode() == IHostAdapter::PluginServer)
        return nullptr;
    // The bottom dock lets go of the strip before the other window takes it.
    if (m_dockMaster && centralPage() == PreviewPage)
        m_dockMaster->setDockWidget(DockSide::DockBottom, nullptr);
    return lendFilmstrip();
}

void LumivaneWindow::restoreFilmstripDock()
{
    takeBackFilmstrip();
    if (gridAction() && centralPage() == PreviewPage)
        dockFilmstripForPreview();
}

void LumivaneWindow::dockFilmstripForPreview()
{
    if (!m_dockMaster || !m_filmstripDock)
        return;
    m_dockMaster->setDockWidget(DockSide::DockBottom, m_filmstripDock);
    m_dockMaster->setExtensionAvailable(DockSide::DockBottom, true);
    if (DockLatch* latch = m_dockMaster->latch(DockSide::DockBottom))
        latch->show();
    // A host's plug-in window keeps its bottom dock closed.
    if (launchMode() != IHostAdapter::PluginServer)
        m_dockMaster->deployDock(DockSide::DockBottom, true);
    if (ThumbnailGroupView* strip = filmstripView())
        strip->updateWindow();
}

void LumivaneWindow::dockFilterBarForGrid()
{
    if (!m_dockMaster || !m_filterSortDock)
        return;
    m_dockMaster->setDockWidget(DockSide::DockBottom, m_filterSortDock);
    // The filter bar has no size to extend to.
    m_dockMaster->setExtensionAvailable(DockSide::DockBottom, false);
    if (launchMode() != IHostAdapter::PluginServer)
        m_dockMaster->deployDock(DockSide::DockBottom, true);
}

ToolbarControlPanel* LumivaneWindow::toolbarControlPanel() const
{
    return qobject_cast<ToolbarControlPanel*>(m_toolbarPanel);
}

MetadataEditBar* LumivaneWindow::previewEditBar() const
{
    return findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
}

void LumivaneWindow::updateZoomLabel()
{
    if (!m_zoomLabel)
        return;
    const bool visible = m_zoomLabel->isVisibleTo(m_zoomLabel->parentWidget());
    // Over the preview the label shows; elsewhere while the display shows it.
    const bool wanted = centralPage() == PreviewPage || isSecondaryDisplayOn();
    if (wanted == visible)
        return;
    m_zoomLabel->setVisible(wanted);
    // The navigator's width follows the label.
    QTimer::singleShot(50, this, [this] {
        if (m_navigatorPanel)
            emit m_navigatorPanel->minimumWidthChanged();
    });
}
