// The "Navigator" panel heading the left dock: the navigator thumbnail of
// the current image, and in its control bar the zoom bar with the zoom
// label and the Grid, Fit and 1:1 buttons.
#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "PanelMaster.h"
#include "ThumbnailWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

QWidget* LumivaneWindow::createZoomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("zoomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setProperty("Information", true);
    m_zoomLabel->hide();
    layout->addWidget(m_zoomLabel);
    layout->addSpacing(8);
    const auto addButton = [bar, layout](QAction* action, const char* name) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        layout->addWidget(button);
    };
    // A plug-in run shows its one image and has no library to go back to;
    // elsewhere the grid is one of the zoom modes, checked at start.
    QAction* grid = launchMode() != IHostAdapter::PluginServer ? gridAction() : nullptr;
    QActionGroup* modes = fitAction() ? fitAction()->actionGroup() : nullptr;
    if (grid) {
        grid->setToolTip(tr("Show images in a grid view"));
        if (modes)
            modes->addAction(grid);
        grid->setChecked(true);
        addButton(grid, "gridButton");
    }
    if (fitAction()) {
        fitAction()->setChecked(!grid);
        addButton(fitAction(), "fitButton");
    }
    if (oneToOneAction())
        addButton(oneToOneAction(), "oneToOneButton");
    if (MainWidget* preview = previewArea())
        connect(preview, &MainWidget::currentScaleChanged, this, &LumivaneWindow::updateCurrentScale);
    return bar;
}

void LumivaneWindow::updateCurrentScale(double scale)
{
    if (!m_zoomLabel)
        return;
    // Relative to screen pixels: a HiDPI screen shows more of them.
    const double ratio = previewArea() ? previewArea()->devicePixelRatio() : 1.0;
    // Whether it shows is the page's business (updateZoomLabel).
    m_zoomLabel->setText(QString::number(std::lround(scale * 100.0 * ratio)) + QLatin1Char('%'));
}

void LumivaneWindow::createNavigatorPanel()
{
    if (!m_panelMaster) {
        passOver(QStringLiteral("Navigator panel"), QStringLiteral("the panel docks"));
        return;
    }
    m_navigatorPanel = new ControlPanel(QStringLiteral("Navigator"), tr("Navigator"),
                                        m_panelMaster->panelContainer(DockTopLeft), false);
    auto* content = new QWidget(m_navigatorPanel);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    if (m_navigator) {
        m_navigator->setParent(content);
        m_navigator->show();
        layout->addWidget(m_navigator);
        m_navigator->setExpanded(m_navigatorPanel->isExpanded());
        connect(m_navigatorPanel, &ControlPanel::expandedChanged, m_navigator, &ThumbnailWidget::setExpanded);
    }
    layout->addStretch();
    m_navigatorPanel->setContentWidget(content);
    m_navigatorPanel->setControlBarWidget(createZoomBar());
    // It heads the left dock, above the panels added before it.
    const QStringList there = m_panelMaster->panelIdentifiers(DockTopLeft, true);
    m_panelMaster->addPanel(m_navigatorPanel, DockTopLeft, there.value(0));
    m_navigatorPanel->registerShortcut(QKeySequence());
}
