// The secondary display as the main window sees it: switching it on lends
// the preview area to the secondary window and keeps the main window on the
// grid, with the preview's zoom saved; switching it off brings the preview
// back and, when the display had taken it from the preview page, restores
// the zoom it had there.
#include "FilterWindow.h"

#include "Analytics.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MetadataEditBar.h"
#include "SecondaryWindow.h"
#include "ToolbarControlPanel.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QLayout>
#include <QStackedWidget>
#include <QTimer>

bool FilterWindow::isSecondaryDisplayOn() const
{
    const WindowConfiguration* configuration = secondaryDisplayConfiguration();
    return configuration && configuration->dualWindowsAction()->isChecked();
}

QAction* FilterWindow::zoomBarGridAction() const
{
    return launchMode() == IHostAdapter::PluginServer ? nullptr : m_gridAction;
}

void FilterWindow::updateEditBarMode()
{
    MetadataEditBar* bar = previewEditBar();
    if (!bar)
        return;
    int mode = 1;
    if (centralPage() == GridPage) {
        const WindowConfiguration* configuration = secondaryDisplayConfiguration();
        const bool topDock = configuration && configuration->topDockAction()->isChecked();
        mode = isSecondaryDisplayOn() && !topDock ? 2 : 0;
    }
    bar->setMode(mode);
}

void FilterWindow::onDualWindowsChanged(bool dualWindows)
{
    SecondaryWindow* secondary = m_secondary;
    if (!secondary)
        return;
    const WindowConfiguration* configuration = secondaryDisplayConfiguration();
    QAction* grid = zoomBarGridAction();
    if (dualWindows) {
        if (grid) {
            if (grid->isChecked()) {
                // The grid stays here; the display shows the current image fitted.
                if (m_fitAction->isEnabled())
                    QTimer::singleShot(0, m_fitAction, &QAction::trigger);
            } else {
                m_savedZoom.fit = m_fitAction->isChecked();
                if (m_mainWidget) {
                    m_savedZoom.position = m_mainWidget->currentPreviewPos();
                    m_savedZoom.scale = m_mainWidget->currentPreviewScale();
                }
                if (configuration && configuration->fullScreenPreviewAction()->isChecked()) {
                    m_savedZoom.restoreAfterFullScreen = true;
                } else {
                    m_savedZoom.restoreAfterGrid = true;
                    ZoomGrid();
                }
            }
            // The main window stays on the grid while the display is on.
            grid->setEnabled(false);
        } else if (centralPage() != PreviewPage) {
            m_pages->setCurrentIndex(PreviewPage);
        }
        Analytics::track(QStringLiteral("Windows"), QStringLiteral("Show Secondary"));
        secondary->setDisplayed(true);
    } else {
        Analytics::track(QStringLiteral("Windows"), QStringLiteral("Hide Secondary"));
        secondary->setDisplayed(false);
        if (grid)
            grid->setEnabled(true);
        if (ToolbarControlPanel* toolbar = toolbarControlPanel())
            if (toolbar->isExpanded())
                toolbar->triggerCheckedAction();
        if (m_mainWidget) {
            if (QLayout* page = pageWidget(PreviewPage)->layout())
                page->addWidget(m_mainWidget);
            else
                LogToConsole(QStringLiteral("FilterWindow: the preview page has no layout; the preview stays away"));
            m_mainWidget->show();
            if (centralPage() != PreviewPage)
                m_mainWidget->deactivate();
        }
        if (m_savedZoom.restoreAfterGrid || m_savedZoom.restoreAfterFullScreen) {
            if (m_savedZoom.fit)
                ZoomFit(false);
            else
                ZoomCustom(m_savedZoom.position, m_savedZoom.scale);
            m_savedZoom = SavedZoom();
        } else if (grid && !grid->isChecked()) {
            if (centralPage() == GetStartedPage)
                grid->setChecked(true);
            else
                grid->trigger();
        }
    }
    updateEditBarMode();
    updateZoomLabel();
}
