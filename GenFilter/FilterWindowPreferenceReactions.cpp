// What the window does when the General preferences change while their
// dialog is open: tool tips, wheel zoom over the preview, the edit history's
// length and the sidecar writer's delay take effect at once.
#include "FilterWindow.h"

#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "SidecarUpdater.h"

#include <QVariant>

int FilterWindow::sidecarFlushDelay()
{
    const bool quick =
        SharedSettings()
            .value(QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') + SettingsKey::ForceQuickSidecarFlush, false)
            .toBool();
    return quick ? 2 : 60;
}

void FilterWindow::onShowToolTipsChanged()
{
    m_tooltipsEnabled =
        SharedSettings()
            .value(QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') + SettingsKey::TooltipsEnabled, true)
            .toBool();
}

void FilterWindow::onScrollToZoomChanged(bool scrollToZoom)
{
    if (m_mainWidget)
        m_mainWidget->setScrollToZoom(scrollToZoom);
}

void FilterWindow::onHistoryMaxLinesChanged(int historyMaxLines)
{
    SharedSettings().setValue(QStringLiteral("FilterDialog/HistoryMaxLines"), historyMaxLines);
    if (m_model)
        m_model->setHistoryMaxLines(historyMaxLines);
}

void FilterWindow::onSidecarFlushChanged()
{
    if (m_sidecarUpdater)
        m_sidecarUpdater->setFlushDelay(sidecarFlushDelay());
}
