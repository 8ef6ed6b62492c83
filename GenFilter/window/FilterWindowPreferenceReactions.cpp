// What the window does when the General preferences change while their
// dialog is open: tool tips, wheel zoom over the preview, the edit history's
// length, the sidecar writer's delay, the hover previews, the
// output-on-new-layer flag and a new user folder take effect at once.
#include "FilterWindow.h"

#include "LogToConsole.h"
#include "HistoryPanel.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "SettingsManager.h"
#include "SettingsWidget.h"
#include "SharedSettings.h"
#include "SidecarUpdater.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailWidget.h"
#include "WatermarkPresetManager.h"

#include <QItemSelectionModel>
#include <QVariant>

// Carries changed preferences into the objects of the open window. Some handlers get the new value
// as an argument, others read it back from SharedSettings, so for those the setting must be stored
// before the handler is called. Parts that may not exist yet, such as the model or the sidecar
// updater, are tested first and skipped. The flush delay is worked out here from one stored flag,
// 2 when quick flushing is forced and 60 otherwise, and handed on by onSidecarFlushChanged().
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
    // A missing key counts as true, so tool tips stay on until a stored value turns them off.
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
    // Stored before the model is tested, so the new length is kept even while there is no model to
    // apply it to.
    SharedSettings().setValue(QStringLiteral("FilterDialog/HistoryMaxLines"), historyMaxLines);
    if (m_model)
        m_model->setHistoryMaxLines(historyMaxLines);
}

void FilterWindow::onSidecarFlushChanged()
{
    if (m_sidecarUpdater)
        m_sidecarUpdater->setFlushDelay(sidecarFlushDelay());
}

void FilterWindow::onHoverPreviewChanged()
{
    // The preset widgets read the setting themselves, while the history panels below are given the
    // value read here.
    for (SettingsWidget* presets : findChildren<SettingsWidget*>())
        presets->readHoverPreviewSetting();
    const bool hover = SharedSettings()
                           .value(QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') +
                                      SettingsKey::HoverWholePreviewEnabled,
                                  true)
                           .toBool();
    const QList<HistoryPanel*> histories = findChildren<HistoryPanel*>();
    for (HistoryPanel* history : histories)
        history->setHoverPreviewEnabled(hover);
    // The member flag limits this warning to once per window, however often the preference is
    // switched.
    if (histories.isEmpty() && !m_historyPanelAbsenceSaid) {
        m_historyPanelAbsenceSaid = true;
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the History panel is not built; its hover preview "
                                    "switch waits for it"));
    }
}

void FilterWindow::onOutputOnNewLayerChanged()
{
    m_displayParams.writeOutputOnNewLayerInPlace(outputOnNewLayerPreference());
}

void FilterWindow::UserFolderPathChanged()
{
    // The order is library, settings path, watermark managers: updateImageFolder() runs only after
    // SharedSettings has updated its file path.
    if (SettingsManager* library = SettingsManager::instance())
        library->onUserFolderChanged(SettingsManager::defaultUserSettingsFolder());
    SharedSettings::updateFilePath();
    const QList<WatermarkPresetManager*> watermarks = findChildren<WatermarkPresetManager*>();
    for (WatermarkPresetManager* manager : watermarks)
        manager->updateImageFolder();
    if (watermarks.isEmpty())
        LogToConsole(QStringLiteral("FilterWindow: no watermark presets to move to the new user folder"));
}

void FilterWindow::refreshCurrentThumbnail()
{
    // A missing model or selection ends as an invalid index, so the one test below covers both and
    // m_model can be used after it.
    const QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    if (!current.isValid())
        return;
    const MediaItemPtr item = m_model->mediaItem(current);
    if (!item)
        return;
    if (ThumbnailWidget* navigator = navigatorThumbnail())
        navigator->refresh();
    // Either view may be null, hence the test inside the loop; the item is named by its id, not by
    // a model index.
    for (ThumbnailGroupView* view : {gridView(), filmstripView()})
        if (view)
            view->onItemInvalidated(item->id());
}
