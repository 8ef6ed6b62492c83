/*
 * Ties the colour editor to its surroundings: the preset menu, the media model, the layers and the
 * colour constraints made from an edit. Presets flow both ways, from the active edit into a preset
 * and from a chosen preset into the active entry. updateMaskParameters compares the model's
 * display parameters with the active entry and layer and emits just the differences, while
 * onDataChanged carries a mode change back to the overlay check box. activeIndex_ counts from 1,
 * but the edit list and the emitted item number count from 0.
 */
#include "ColorEditorWidget.h"

#include "ColorEditPreset.h"
#include "ColorEditPresetManager.h"
#include "FourCharCode.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// The key under which the display mode is reported; ColorEditDisplay is the value that turns the
// colour-edit display on, and updateMaskParameters sends another code to turn it off.
const int DisplayModeKey = fourCharCode("BKpm");
const int ColorEditDisplay = fourCharCode("PVce");

// The window keeps the display mode as its flag (0x8000); a value stored as
// the code "PVce" counts too.
bool showsColorEdit(const MediaItemsModel& model)
{
    const int mode = model.displayParamValue(MediaItemsModel::DisplayModeRole).toInt();
    return mode == ColorEditDisplay || mode == 0x8000;
}

} // namespace

// Succeeds once: a null manager or a second call returns false and changes nothing. A missing
// preset editor is logged but still returns true, because existing presets can be applied without
// it. The connection goes by signal name since the editor is known here as a plain QObject.
bool ColorEditorWidget::setPresets(QObject* presetEditor, ColorEditPresetManager* manager)
{
    if (!manager || presets_)
        return false;
    presets_ = manager;
    if (!presetEditor
        || !connect(presetEditor, SIGNAL(saveNewRequested(QString, QString, QString, QString)), this,
                    SLOT(saveNewColorEditPreset(QString, QString, QString, QString))))
        LogToConsole(QStringLiteral("ColorEditorWidget: no preset editor; new colour-edit presets cannot be saved"));
    return true;
}

// Rebuilds the menu on each opening, so it reflects the manager's current presets and whether the
// active edit restricts anything. Convert and copy are offered even without a manager.
void ColorEditorWidget::colorEditActionMenuAboutToShow()
{
    presetMenu_->clear();
    if (presets_)
        presets_->addActionsTo(*presetMenu_);
    // Handing over needs an edit that selects some colours.
    presetMenu_->addSeparator();
    ColorEdit edit = activeEdit();
    const bool restricting =
        edit.from.hue.isRestricting() || edit.from.sat.isRestricting() || edit.from.lum.isRestricting();
    convert_->setEnabled(restricting);
    copy_->setEnabled(restricting);
    presetMenu_->addAction(convert_);
    presetMenu_->addAction(copy_);
    if (!presets_)
        return;
    // These connections last for one opening and are collected for colorEditActionMenuAboutToHide
    // to cut. Left in place, they would pile up, and a second opening would apply the chosen
    // preset twice.
    menuConnections_ << connect(presets_->actionGroup(), &QActionGroup::triggered, this,
                                &ColorEditorWidget::applyColorEditPreset);
    menuConnections_ << connect(presets_, &PresetManager::saveExistingRequested, this,
                                &ColorEditorWidget::saveExistingColorEditPreset);
}

void ColorEditorWidget::colorEditActionMenuAboutToHide()
{
    // The chosen action arrives after the menu hid: one more turn.
    QTimer::singleShot(0, this, [this] {
        for (const QMetaObject::Connection& connection : menuConnections_)
            disconnect(connection);
        menuConnections_.clear();
    });
}

void ColorEditorWidget::saveNewColorEditPreset(const QString& identifier, const QString& name,
                                               const QString& category, const QString& description)
{
    // The request carries the name of the manager it is meant for; one addressed to another
    // manager is ignored.
    if (!presets_ || identifier != presets_->name())
        return;
    presets_->beginUpdate();
    auto* preset = qobject_cast<ColorEditPreset*>(presets_->createPreset(true));
    if (!preset) {
        // The failure path must close the update as well, or beginUpdate would stay unmatched.
        presets_->endUpdate();
        LogToConsole(QStringLiteral("[Warning] - ColorEditorWidget: the manager made no colour-edit preset"));
        return;
    }
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    preset->setColorEdit(activeEdit());
    presets_->endUpdate();
    // Triggered after endUpdate, once the preset is filled in, so whoever reacts to the action
    // sees the finished name and edit.
    if (preset->action())
        preset->action()->trigger();
}

void ColorEditorWidget::saveExistingColorEditPreset()
{
    auto* preset = presets_ ? qobject_cast<ColorEditPreset*>(presets_->selectedPreset()) : nullptr;
    if (!preset)
        return;
    presets_->beginUpdate();
    preset->setColorEdit(activeEdit());
    presets_->endUpdate();
}

// The preset travels in the action's data as a Preset pointer; an action without one, or with a
// preset of another kind, fails the cast and is ignored.
void ColorEditorWidget::applyColorEditPreset(QAction* action)
{
    auto* preset = action ? qobject_cast<ColorEditPreset*>(action->data().value<Preset*>()) : nullptr;
    if (!preset)
        return;
    // The active entry only; a stale index leaves the list as it is.
    if (activeIndex_ < 1 || activeIndex_ > edits_.numEdits())
        return;
    setActiveEdit(preset->colorEdit());
    linkRefreshPending_ = true;
    publish();
    undo(preset->presetName());
}

// The models are accepted once, and layers may be null. Without a media model nothing is stored,
// so a later call can still succeed.
void ColorEditorWidget::setModels(MediaItemsModel* model, LayersTableModel* layers)
{
    if (model_ || layers_ || !model)
        return;
    model_ = model;
    layers_ = layers;
    connect(model, &QAbstractItemModel::dataChanged, this, &ColorEditorWidget::onDataChanged);
    if (QItemSelectionModel* selection = model->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &ColorEditorWidget::onCurrentChanged);
    if (layers) {
        connect(layers, &LayersTableModel::currentLayerChanged, this, &ColorEditorWidget::onCurrentLayerChanged);
        // Handed in after the layers came up: their current layer counts.
        if (layers->currentLayer() >= 0)
            onCurrentLayerChanged(layers->currentLayer(), -1);
    }
}

// Sends a parameter only where the model differs. With activeIndex_ 3 and the model showing item
// 0, it emits item 2; if the model already shows 2, it emits nothing for it. A missing layer or an
// index of 0 counts as overlay off.
void ColorEditorWidget::updateMaskParameters()
{
    if (!active_ || !model_)
        return;
    const int itemToShow = model_->displayParamValue(MediaItemsModel::ItemToShowRole).toInt();
    const int layerToShow = model_->displayParamValue(MediaItemsModel::LayerToShowRole).toInt();
    const bool showing = showsColorEdit(*model_);
    if (showOverlay_->isChecked() && currentLayer_ != -1 && activeIndex_ != 0) {
        if (activeIndex_ - 1 != itemToShow)
            emit ValueChanged(fourCharCode("PDli"), activeIndex_ - 1);
        if (currentLayer_ != layerToShow)
            emit ValueChanged(fourCharCode("PDls"), currentLayer_);
        if (!showing)
            emit ValueChanged(DisplayModeKey, ColorEditDisplay);
    } else if (showing) {
        emit ValueChanged(DisplayModeKey, int(fourCharCode("BKpp")));
    }
}

void ColorEditorWidget::onDataChanged(const QModelIndex&, const QModelIndex&, const QVector<int>& roles)
{
    // The editor's own switch-off for a layer change is no user's choice.
    if (!roles.contains(MediaItemsModel::DisplayModeRole) || !model_ || overlayPaused_)
        return;
    const bool showing = showsColorEdit(*model_);
    if (showOverlay_->isChecked() != showing)
        showOverlay_->setChecked(showing);
}

// Acts when the selection becomes empty: the first entry turns active again and a link refresh is
// noted.
void ColorEditorWidget::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (!active_ || current.isValid())
        return;
    activeIndex_ = 1;
    linkRefreshPending_ = true;
}

// The first layer to arrive is taken over directly. A change from one layer to another, say 0 to
// 2, passes through -1, which makes updateMaskParameters switch the overlay off before the
// deferred call restores it.
void ColorEditorWidget::onCurrentLayerChanged(int currentLayer, int previousLayer)
{
    if (currentLayer_ == -1) {
        currentLayer_ = currentLayer;
        updateMaskParameters();
    } else if (previousLayer != -1) {
        linkRefreshPending_ = true;
        // Off for the old layer at once, on for the new one a turn later.
        currentLayer_ = -1;
        overlayPaused_ = true;
        updateMaskParameters();
        currentLayer_ = currentLayer;
        QTimer::singleShot(0, this, [this] {
            overlayPaused_ = false;
            updateMaskParameters();
        });
    } else {
        currentLayer_ = currentLayer;
    }
}

void ColorEditorWidget::onCopyToColorConstraint()
{
    emit addColorConstraint(activeEdit().toJson());
}

void ColorEditorWidget::onConvertToColorConstraint()
{
    // Taken before the list changes, since removing or resetting the entry alters what
    // activeEdit() returns.
    const QString text = activeEdit().toJson();
    // The last remaining edit is reset instead of removed, so the list does not become empty.
    if (edits_.numEdits() < 2) {
        ColorEdit edit = activeEdit();
        edit.reset();
        setActiveEdit(edit);
    } else {
        edits_.removeAt(activeIndex_ - 1);
        // Removing entry 3 of 3 erases position 2 and makes entry 2 active. For entry 1 the index
        // stays, and now names the edit that followed.
        if (activeIndex_ >= 2) {
            --activeIndex_;
            linkRefreshPending_ = true;
        }
    }
    publish();
    updateMaskParameters();
    emit addColorConstraint(text);
}
