// The "Histogram" panel under the navigator, the renderer that measures the
// current image for it, the coordinator of the preview's clipping display,
// and F7, F8 and "Toggle Clipping", which switch that display while the
// panel is shown.
#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "DisplayModeCoordinator.h"
#include "HistogramPanel.h"
#include "HistogramParameterControl.h"
#include "HistogramRenderer.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PanelMaster.h"
#include "RenderManager.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>

// Has to run before createHistogramPanel, which hands the renderer and the coordinator made here
// to the panel's constructor. Without a render manager neither is made.
void LumivaneWindow::createHistogramRenderer()
{
    if (!m_renderManager) {
        passOver(QStringLiteral("HistogramRenderer"), QStringLiteral("the render manager"));
        return;
    }
    m_histogramRenderer = new HistogramRenderer(m_renderManager, this);
    if (MainWidget* area = previewArea())
        connect(area, &MainWidget::showOriginalChanged, m_histogramRenderer, &HistogramRenderer::setShowOriginal);
    m_displayModeCoordinator = new DisplayModeCoordinator(mediaItemsModel());
    // Never shown; it goes with the window.
    m_displayModeCoordinator->setParent(this);
    m_displayModeCoordinator->hide();
    registerParameterControl(m_displayModeCoordinator, true);
}

HistogramPanel* LumivaneWindow::histogramPanel() const
{
    return m_histogramPanel;
}

// Without the panel docks this stops early, so the three clipping commands are not made either.
void LumivaneWindow::createHistogramPanel()
{
    if (!m_panelMaster) {
        passOver(QStringLiteral("Histogram panel"), QStringLiteral("the panel docks"));
        return;
    }
    auto* panel = new HistogramPanel(QStringLiteral("Histogram"), tr("Histogram"), this, m_histogramRenderer,
                                     m_displayModeCoordinator, m_panelMaster->panelContainer(DockTopLeft));
    // Set before createClippingActions runs, because that method copies this member into each
    // action's handler; set later, the handlers would hold a null panel and do nothing.
    m_histogramPanel = panel;
    panel->setModel(mediaItemsModel());
    registerParameterControl(panel->parameterControl(), true);
    connect(this, &FilterWindow::clipBlackThresholdChanged, panel, &HistogramPanel::onThresholdChanged);
    connect(this, &FilterWindow::clipWhiteThresholdChanged, panel, &HistogramPanel::onThresholdChanged);
    createClippingActions();
    if (MainWidget* area = previewArea()) {
        // The signal reports later changes only, so the preview's present state is passed on once
        // by hand.
        panel->activeChanged(area->isActive());
        connect(area, &MainWidget::activeChanged, panel, &HistogramPanel::activeChanged);
        connect(area, &MainWidget::colorHovered, panel, &HistogramPanel::colorHovered);
        connect(area, &MainWidget::colorHoverLeft, panel, &HistogramPanel::colorHoverLeft);
        if (QActionGroup* sampling = area->sampleSizeActionGroup())
            panel->addSampleSizeActions(sampling->actions());
    }
    // Under the navigator, above what the dock held before.
    const QStringList there = m_panelMaster->panelIdentifiers(DockTopLeft, true);
    // The new panel goes before the one that follows the navigator: with "Navigator" at index 0 of
    // two, value(1) names the second. With no navigator indexOf gives -1 and the first panel is
    // named instead. QStringList::value returns an empty string past the end, so a navigator in
    // last place or an empty dock is no error.
    const int navigator = there.indexOf(QStringLiteral("Navigator"));
    m_panelMaster->addPanel(panel, DockTopLeft, navigator >= 0 ? there.value(navigator + 1) : there.value(0));
}

void LumivaneWindow::createClippingActions()
{
    static const struct
    {
        const char* identifier;
        const char* text;
        // Default key; 0 means the command starts without one.
        int key;
        // 1 is shadows, 2 is highlights and 3 is both; toggleClipping switches on this number.
        int sides;
    } rows[] = {
        { "toggleShadowClipping", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Shadow Clipping"), Qt::Key_F7, 1 },
        { "toggleHighlightClipping", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Highlight Clipping"), Qt::Key_F8, 2 },
        { "toggleClipping", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Clipping"), 0, 3 },
    };
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QStringList category { QCoreApplication::translate("FilterWindow", "Creative Editing") };
    for (const auto& row : rows) {
        const QString identifier = QLatin1String(row.identifier);
        // The table is static and holds only marked literals, so the translation is looked up
        // here, when the actions are made.
        const QString text = QCoreApplication::translate("FilterWindow", row.text);
        const QList<QKeySequence> keys = row.key ? QList<QKeySequence>{ QKeySequence(row.key) }
                                                 : QList<QKeySequence>{};
        QAction* action = shortcuts->addWindowAction(identifier, text, keys, new QAction(text, this));
        // A refused identifier costs only its own command; the remaining rows are still
        // registered.
        if (!action) {
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command \"%1\" has no action: its identifier "
                                        "is taken")
                             .arg(identifier));
            continue;
        }
        shortcuts->setDefaultCategory(identifier, category);
        const int sides = row.sides;
        // The panel is held by the action: gone, the key does nothing.
        QPointer<HistogramPanel> panel = m_histogramPanel;
        connect(action, &QAction::triggered, this, [this, panel, sides] {
            if (panel)
                toggleClipping(sides);
        });
        // A QAction's shortcut works only once the action belongs to a widget, here the window.
        addAction(action);
    }
}

// Flips the clipping display for the sides given, reading the present state from the coordinator
// rather than keeping a copy.
void LumivaneWindow::toggleClipping(int sides)
{
    HistogramPanel* panel = m_histogramPanel;
    DisplayModeCoordinator* coordinator = m_displayModeCoordinator;
    // Only while the panel is in the window's layout.
    if (!panel || !coordinator || !panel->isShown())
        return;
    const bool shadows = coordinator->showClipOverlayBlack();
    const bool highlights = coordinator->showClipOverlayWhite();
    // Used only when a display is being switched on, so switching off leaves a collapsed panel
    // collapsed. toggleExpanded would close an open panel, hence the test.
    auto expandFirst = [panel] {
        if (!panel->isExpanded())
            panel->toggleExpanded();
    };
    switch (sides) {
    case 1:
        if (!shadows)
            expandFirst();
        coordinator->setShowClipOverlayBlack(!shadows);
        break;
    case 2:
        if (!highlights)
            expandFirst();
        coordinator->setShowClipOverlayWhite(!highlights);
        break;
    default:
        // Both sides end up equal: with shadows on and highlights off, the first trigger turns
        // both on and the next turns both off. Flipping each side separately would merely swap
        // them.
        if (!shadows || !highlights) {
            expandFirst();
            coordinator->setShowClipOverlay(true, true);
        } else {
            coordinator->setShowClipOverlay(false, false);
        }
        break;
    }
}
