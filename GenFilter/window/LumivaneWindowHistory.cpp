// The "History" panel at the foot of the left dock: the current image's
// states newest first. A click makes a state the current one; resting on a
// row shows it while the "hoverWholePreviewEnabled" preference is on.
#include "LumivaneWindow.h"

#include "HistoryPanel.h"
#include "HistoryTableModel.h"
#include "LayersPanel.h"
#include "PanelMaster.h"
#include "SharedSettings.h"

void LumivaneWindow::createHistoryPanel()
{
    if (!m_panelMaster) {
        passOver(QStringLiteral("History panel"), QStringLiteral("the panel docks"));
        return;
    }
    MediaItemsModel* items = mediaItemsModel();
    if (!items) {
        passOver(QStringLiteral("History panel"), QStringLiteral("the media-items model"));
        return;
    }
    m_historyPanel = new HistoryPanel(QStringLiteral("History"), tr("History"),
                                      m_panelMaster->panelContainer(DockBottomLeft));
    m_historyPanel->setModel(new HistoryTableModel(items, m_historyPanel));
    m_historyPanel->setHoverPreviewEnabled(
        SharedSettings()
            .value(QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') + SettingsKey::HoverWholePreviewEnabled,
                   true)
            .toBool());
    m_panelMaster->addPanel(m_historyPanel, DockBottomLeft);
    // The layers panel is made with the layout, after this step; it holds
    // its size while a hovered state is shown.
    connect(m_historyPanel, &HistoryPanel::hoveringPreviewChanged, this, [this](bool hovering) {
        if (m_layersPanel)
            m_layersPanel->hoveringPreviewChanged(hovering);
    });
}
