// Saved colour constraints: the gear menu of the Color Constraints section
// lists the colour-range presets, applies one to the active constraint, saves
// the active constraint as a new or the selected preset, and hands the
// constraint to the colour editor.
#include "InPreviewBrushControl.h"

#include "ColorConstraintPreset.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEdit.h"
#include "ConstraintChooserWidget.h"
#include "EditParameterKeys.h"
#include "LogToConsole.h"
#include "MainScene.h"
#include "MediaItemsModel.h"
#include "PresetEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// One range with a limit is enough. It decides whether the two colour edit actions of the menu can
// be chosen, as a constraint that is open in hue, saturation and luminance has no colours to hand
// over.
bool restricts(const LCHpod& constraint)
{
    return constraint.hue.isRestricting() || constraint.sat.isRestricting() || constraint.lum.isRestricting();
}

} // namespace

// Runs once to build the button and an empty menu; colorActionMenuAboutToShow fills the menu at
// each opening.
QToolButton* InPreviewBrushControl::createColorPresetsButton(QWidget* parent)
{
    colorPresetsGear = new QToolButton(parent);
    colorPresetsGear->setObjectName(QStringLiteral("colorConstraintsActionButton"));
    QIcon gear(QStringLiteral("res:gear_normal.png"));
    gear.addFile(QStringLiteral("res:gear_active.png"), QSize(), QIcon::Active);
    colorPresetsGear->setIcon(gear);
    colorPresetsGear->setIconSize(QSize(20, 20));
    colorPresetsGear->setFixedSize(22, 22);
    colorPresetsGear->setFocusPolicy(Qt::ClickFocus);
    colorPresetsGear->setText(tr("Presets"));
    colorPresetsGear->setToolTip(tr("Saved color constraints, and the active constraint as a color edit"));
    colorPresetsGear->setAutoRaise(true);
    colorPresetsGear->setPopupMode(QToolButton::InstantPopup);
    colorPresetsGear->setProperty("MenuIndicator", false);
    colorMenu = new QMenu(colorPresetsGear);
    colorMenu->setObjectName(QStringLiteral("colorPresetsMenu"));
    // QMenu leaves the tool tips of its actions hidden unless told otherwise, and the two colour
    // edit actions explain themselves there.
    colorMenu->setToolTipsVisible(true);
    colorPresetsGear->setMenu(colorMenu);
    // Both actions belong to the control, not to the menu, so they outlive the clear() that starts
    // each filling of the menu and can be added again.
    convertToColorEdit = new QAction(tr("Convert to Color Edit"), this);
    convertToColorEdit->setToolTip(tr("Move the active constraint to the color editor; the mask no longer "
                                      "keeps to its colors"));
    copyToColorEdit = new QAction(tr("Copy to Color Edit"), this);
    copyToColorEdit->setToolTip(tr("Add the active constraint's colors to the color editor"));
    connect(convertToColorEdit, &QAction::triggered, this, &InPreviewBrushControl::onConvertToColorEdit);
    connect(copyToColorEdit, &QAction::triggered, this, &InPreviewBrushControl::onCopyToColorEdit);
    connect(colorMenu, &QMenu::aboutToShow, this, &InPreviewBrushControl::colorActionMenuAboutToShow);
    connect(colorMenu, &QMenu::aboutToHide, this, &InPreviewBrushControl::colorActionMenuAboutToHide);
    return colorPresetsGear;
}

// The editor's save request is tied to the control only while there is both a manager and an
// editor, so the editor has to be in place before this is called. The same manager given twice
// changes nothing, which keeps the connection from being made twice and a preset from being saved
// twice.
void InPreviewBrushControl::setColorPresetManager(ColorConstraintPresetManager* manager)
{
    if (colorPresets == manager)
        return;
    if (colorPresets && presetEditorOfPanel)
        disconnect(presetEditorOfPanel, &PresetEditor::saveNewRequested, this, &InPreviewBrushControl::saveNewColorPreset);
    colorPresets = manager;
    if (colorPresets && presetEditorOfPanel)
        connect(presetEditorOfPanel, &PresetEditor::saveNewRequested, this, &InPreviewBrushControl::saveNewColorPreset);
}

void InPreviewBrushControl::colorActionMenuAboutToShow()
{
    // Deletes the actions the menu itself owns and merely takes out the others.
    colorMenu->clear();
    if (colorPresets) {
        colorPresets->addActionsTo(*colorMenu);
        // Connections left from an earlier opening go first, otherwise one click would apply or
        // save the preset twice. Disconnecting a handle that was never connected does nothing.
        disconnect(colorPresetApplied);
        disconnect(colorPresetSaved);
        colorPresetApplied = connect(colorPresets->actionGroup(), &QActionGroup::triggered, this,
                                     &InPreviewBrushControl::applyColorPreset);
        colorPresetSaved = connect(colorPresets.data(), &PresetManager::saveExistingRequested, this,
                                   &InPreviewBrushControl::saveExistingColorPreset);
        colorMenu->addSeparator();
    }
    // Worked out at each opening, since the active constraint and its ranges change between
    // openings.
    const bool limited = restricts(strokes.colorConstraints().constraint(activeConstraint));
    convertToColorEdit->setEnabled(limited);
    copyToColorEdit->setEnabled(limited);
    colorMenu->addAction(convertToColorEdit);
    colorMenu->addAction(copyToColorEdit);
}

void InPreviewBrushControl::colorActionMenuAboutToHide()
{
    // After the click that closed the menu has been delivered.
    QTimer::singleShot(0, this, [this] {
        disconnect(colorPresetApplied);
        disconnect(colorPresetSaved);
    });
}

// The action carries its preset as a QObject pointer in its data. A null action, other data or an
// object of another class ends in a null preset and leaves the mask alone.
void InPreviewBrushControl::applyColorPreset(QAction* action)
{
    auto* preset = action ? qobject_cast<ColorConstraintPreset*>(action->data().value<QObject*>()) : nullptr;
    if (!preset || !scene || !QGraphicsItem::isEnabled())
        return;
    // The checks above return before this call, so it is followed by animationDone at the end. A
    // new early return below would have to keep that pair.
    scene->animationStarts();
    // The defaults take the limits off; any other preset may alone define the mask.
    if (!colorPresets || preset != colorPresets->defaultPreset())
        prepareConstraintMask();
    // Read only after the mask has been prepared. The ranges are replaced in a copy of the present
    // constraint, so whatever else it holds stays as it was.
    LCHpod constraint = strokes.colorConstraints().constraint(activeConstraint);
    constraint.lum = preset->constraint().lum;
    constraint.sat = preset->constraint().sat;
    constraint.hue = preset->constraint().hue;
    strokes.colorConstraints().setConstraint(activeConstraint, constraint);
    // The layer's parameters hold their own copy of the strokes, so the changed list is written
    // back before the controls are refreshed and the change is sent out.
    params.setValue(params.currentLayerIndex(), EditKey::BrushStrokes, QVariant::fromValue(strokes));
    if (chooser)
        chooser->updateActiveConstraint(strokes.colorConstraints());
    refreshConstraintControls();
    emitStrokes(true, preset->presetName());
    scene->animationDone();
}

// Overwrites the ranges of the preset selected in the manager with those of the active constraint.
// Without a selected colour preset or a current image it does nothing.
void InPreviewBrushControl::saveExistingColorPreset()
{
    auto* preset = colorPresets ? qobject_cast<ColorConstraintPreset*>(colorPresets->selectedPreset()) : nullptr;
    if (!preset || !itemModel || !itemModel->selectionModel()
        || !itemModel->selectionModel()->currentIndex().isValid())
        return;
    colorPresets->beginUpdate();
    preset->setConstraint(strokes.colorConstraints().constraint(activeConstraint));
    colorPresets->endUpdate();
}

// The identifier names the manager a request is meant for; one that carries another name is
// ignored here.
void InPreviewBrushControl::saveNewColorPreset(const QString& identifier, const QString& name,
                                               const QString& category, const QString& description)
{
    if (!colorPresets || identifier != colorPresets->name() || !itemModel || !itemModel->selectionModel()
        || !itemModel->selectionModel()->currentIndex().isValid())
        return;
    // The new preset gets its name, category, description and constraint inside one update. The
    // update is closed even when no preset was made, so the two calls stay balanced.
    colorPresets->beginUpdate();
    auto* made = qobject_cast<ColorConstraintPreset*>(colorPresets->createPreset(true));
    if (made) {
        made->setPresetName(name);
        made->setPresetCategory(category);
        made->setPresetDescription(description);
        made->setConstraint(strokes.colorConstraints().constraint(activeConstraint));
    }
    colorPresets->endUpdate();
    // Triggered only after the update is closed, when the preset is complete, as if it had been
    // picked from the menu.
    if (made)
        made->action()->trigger();
    else
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the colour preset \"%1\" was not made")
                         .arg(name));
}

// Takes the colours out of the mask and sends them to the colour editor. The constraint is copied
// and turned into JSON first, because the steps below reset or remove it.
void InPreviewBrushControl::onConvertToColorEdit()
{
    if (!QGraphicsItem::isEnabled())
        return;
    const LCHpod constraint = strokes.colorConstraints().constraint(activeConstraint);
    ColorEdit edit;
    edit.from = constraint;
    edit.to = constraint;
    const QString json = edit.toJson();
    // The last constraint is never removed, only opened: with one constraint its three ranges are
    // reset, with three the active one goes and two remain.
    if (strokes.colorConstraints().count() < 2) {
        // The strokes stay; the mask is no longer limited by colour.
        LCHpod open = constraint;
        open.hue.reset();
        open.sat.reset();
        open.lum.reset();
        strokes.colorConstraints().setConstraint(activeConstraint, open);
    } else {
        strokes.removePod(activeConstraint);
        // The removed id must not stay active. The first remaining id takes over, or 1 if the list
        // were empty.
        activeConstraint = strokes.colorConstraints().ids().value(0, 1);
    }
    params.setValue(params.currentLayerIndex(), EditKey::BrushStrokes, QVariant::fromValue(strokes));
    refreshConstraintControls();
    emitStrokes(false);
    // Sent last, when the mask has already been stored and announced without these colours.
    emit addColorEdit(json);
}
