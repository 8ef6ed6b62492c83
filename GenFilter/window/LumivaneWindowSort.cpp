// The browser's filter and sort settings in the window: what the launch
// allows on the thumbnails, their presets beside the others, and the views
// that keep the current item in sight after a re-sort.
#include "LumivaneWindow.h"

#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "PresetEditor.h"
#include "ThumbnailGroupView.h"
#include "WindowConfiguration.h"
#include "WindowPresets.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTimer>

void LumivaneWindow::connectFilterSortSettings()
{
    MediaItemsModel* model = mediaItemsModel();
    FilterSortSettings* settings = model ? model->filterSortSettings() : nullptr;
    if (!settings) {
        passOver(QStringLiteral("FilterSortSettings"), QStringLiteral("the media-items model"));
        return;
    }
    settings->setControlsEnabled(launchMode() != IHostAdapter::PluginServer);
    settings->setThumbnailTaggingAllowed(launchMode() == IHostAdapter::Standalone);

    // The models re-sort on the same signals; the views follow on the next
    // turn of the event loop, once they have.
    auto later = [this] { QTimer::singleShot(0, this, &LumivaneWindow::onSortChanged); };
    connect(settings, &FilterSortSettings::sortFieldChanged, this, later);
    connect(settings, &FilterSortSettings::groupByChanged, this, later);
    connect(settings, &FilterSortSettings::sortOrderChanged, this, later);
    connect(settings, &FilterSortSettings::flagFilterChanged, this, later);
    connect(settings, &FilterSortSettings::ratingComparisonChanged, this, later);
    connect(settings, &FilterSortSettings::ratingChanged, this, later);
    connect(settings, &FilterSortSettings::colorLabelFilterChanged, this, later);
    connect(settings, &FilterSortSettings::keywordsChanged, this, later);

    // The presets load themselves when first asked for; the editor names and
    // files the new ones.
    if (PresetEditor* editor = m_presets ? m_presets->editor() : nullptr) {
        FilterSortPresetManager* presets = settings->presetManager();
        editor->addPresetManager(presets);
        connect(editor, &PresetEditor::saveNewRequested, presets, &FilterSortPresetManager::saveNew);
    } else {
        passOver(QStringLiteral("FilterSortPresetManager"), QStringLiteral("the preset editor"));
    }

    // A workspace keeps the browser's settings with it.
    if (m_workspaces && !m_workspaces->filterSortSettings())
        m_workspaces->setFilterSortSettings(settings);
}

void LumivaneWindow::onSortChanged()
{
    MediaItemsModel* model = mediaItemsModel();
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection || !selection->currentIndex().isValid())
        return;
    const int page = centralPage();
    if (page == GridPage)
        if (ThumbnailGroupView* grid = gridView())
            grid->ensureCurrentVisible();
    const QAction* bottomDock = m_windowConfiguration ? m_windowConfiguration->bottomDockAction() : nullptr;
    const bool stripShows =
        page == PreviewPage || (isSecondaryDisplayOn() && bottomDock && bottomDock->isChecked());
    if (stripShows)
        if (ThumbnailGroupView* strip = filmstripView())
            strip->ensureCurrentVisible();
}
