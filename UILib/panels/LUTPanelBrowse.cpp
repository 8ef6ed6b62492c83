/*
 * Opens the browser handed in through setBrowser on the current image and turns its outcome into
 * panel values and undo steps. An accepted choice is applied through the preset's own menu action.
 * Otherwise the preset that was selected beforehand is looked up again, so that edits to it, or
 * its deletion, reach the panel. The Browse button's enabled state is tied to the selection model
 * having a valid current index.
 */
#include "LUTPanel.h"

#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "ParameterControlSignaller.h"
#include "PicklistParameterControl.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>

void LUTPanel::setBrowser(Browser browser)
{
    browser_ = std::move(browser);
    browse_->setVisible(bool(browser_));
    updateBrowseButton();
}

void LUTPanel::updateBrowseButton()
{
    QItemSelectionModel* selection = model_ ? model_->selectionModel() : nullptr;
    browse_->setEnabled(selection && selection->currentIndex().isValid());
}

void LUTPanel::takeOverChanges(LUTPreset* preset)
{
    // Both differences go out in one signalValues call and share one undo step. When the preset
    // agrees with both picklists nothing is emitted, so no empty step is recorded.
    QList<QPair<int, QVariant>> changes;
    if (preset->colorSpace() != colorSpace_->currentData().toInt())
        changes.append({ fourCharCode("Lutc"), preset->colorSpace() });
    if (preset->interpolationMethod() != interpolation_->currentData().toInt())
        changes.append({ fourCharCode("LutP"), preset->interpolationMethod() });
    if (changes.isEmpty())
        return;
    signaller_->signalValues(changes);
    signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Changed"), preset->presetName()));
}

void LUTPanel::browse()
{
    QItemSelectionModel* selection = model_ ? model_->selectionModel() : nullptr;
    if (!selection || !selection->currentIndex().isValid())
        return;
    if (!browser_) {
        LogToConsole(QStringLiteral("LUTPanel: no LUT browser was handed in; Browse does nothing"));
        return;
    }
    if (!manager_) {
        LogToConsole(QStringLiteral("LUTPanel: no LUT preset manager; Browse does nothing"));
        return;
    }
    const auto item = selection->currentIndex().data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    const ImageMediaItem shown = image ? *image : ImageMediaItem(QUuid(), 0, 1, QSize(-1, -1));
    Preset* before = manager_->selectedPreset();
    // Kept as an id, since the browser may delete the preset and leave the pointer dangling.
    const QUuid noted = before ? before->uuid() : QUuid();

    const BrowseOutcome outcome = browser_(shown, manager_, this);
    // The browser may have deleted presets, the manager too if the window
    // closed meanwhile.
    if (!manager_)
        return;
    if (outcome.accepted) {
        auto* chosen = qobject_cast<LUTPreset*>(manager_->findPreset(outcome.currentPresetId));
        if (outcome.currentPresetId.isNull() || !chosen)
            return;
        // A checked preset is already in use, so just its edited values are taken over, without a
        // new selection step or an entry among the recent LUTs.
        if (chosen->action() && chosen->action()->isChecked()) {
            takeOverChanges(chosen);
            updateState();
            return;
        }
        if (chosen->action())
            chosen->action()->activate(QAction::Trigger);
        signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Selected"), chosen->presetName()));
        addRecent(chosen->uuid());
        updateState();
        return;
    }
    if (!noted.isNull()) {
        if (auto* kept = qobject_cast<LUTPreset*>(manager_->findPreset(noted))) {
            takeOverChanges(kept);
        } else {
            // The LUT in use was deleted in the browser.
            signaller_->ResetToDefaults();
            intensity_->ResetToDefaults();
            colorSpace_->ResetToDefaults();
            interpolation_->ResetToDefaults();
            signaller_->emitAddUndoStep(tr("LUT Deleted"));
        }
    }
    updateState();
    if (outcome.importRequested) {
        importLUTs(false);
        // Queued so that this call returns before the browser opens again. With the panel as
        // context, the timer does nothing once the panel is gone.
        QTimer::singleShot(0, this, &LUTPanel::browse);
    }
}
