/*
 * Turns the request signals of managers into modal dialogs and carries the results back. Each
 * request slot finds its manager through sender(), so one editor can serve several. Saving,
 * editing and deleting go ahead only once the user has agreed: edits are written to the preset, a
 * deletion goes to the manager, and a new preset is merely announced by a signal. Edit and delete
 * requests first pass selectedUserPreset, which stops them for a factory preset or an empty
 * selection.
 */
#include "PresetEditor.h"

#include "EditPresetDialog.h"
#include "LvMessageBox.h"
#include "ManagePresetsDialog.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QPointer>
#include <QWidget>

namespace {

const QString kOwnerName = QStringLiteral("PresetEditor");

} // namespace

PresetEditor::PresetEditor(QObject* parent) : QObject(parent) {}

PresetEditor::~PresetEditor() = default;

// Attach a manager once: the connections are not unique, so a second call would make each request
// run its slot twice.
void PresetEditor::addPresetManager(PresetManager* manager)
{
    if (!manager)
        return;
    connect(manager, &PresetManager::saveNewRequested, this, &PresetEditor::onSaveNewRequested);
    connect(manager, &PresetManager::editRequested, this, &PresetEditor::onEditRequested);
    connect(manager, &PresetManager::deleteRequested, this, &PresetEditor::onDeleteRequested);
    connect(manager, &PresetManager::manageRequested, this, &PresetEditor::onManageRequested);
    m_managers.append(manager);
}

// sender() is valid only while a slot runs for a signal, so the request slots ask for it first.
// Called directly from ordinary code they get null and return.
PresetManager* PresetEditor::requestingManager() const
{
    return qobject_cast<PresetManager*>(sender());
}

// Null when the editor's parent is not a widget; the dialogs then open without a parent.
QWidget* PresetEditor::dialogParent() const
{
    return qobject_cast<QWidget*>(parent());
}

void PresetEditor::onSaveNewRequested()
{
    PresetManager* manager = requestingManager();
    if (!manager)
        return;
    EditPresetDialog dialog(kOwnerName, dialogParent());
    dialog.setPresetManager(manager, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    emit saveNewRequested(manager->name(), dialog.presetName(), dialog.presetCategory(), dialog.presetDescription());
}

// Accepts a null manager, so callers can pass on the result of requestingManager unchecked.
Preset* PresetEditor::selectedUserPreset(PresetManager* manager)
{
    Preset* preset = manager ? manager->selectedPreset() : nullptr;
    return preset && !preset->isFactory() ? preset : nullptr;
}

void PresetEditor::onEditRequested()
{
    PresetManager* manager = requestingManager();
    // The guarded pointer becomes null when the preset is destroyed, which is what the second test
    // after exec relies on.
    QPointer<Preset> preset = selectedUserPreset(manager);
    if (!preset)
        return;
    EditPresetDialog dialog(kOwnerName, dialogParent());
    dialog.setPresetManager(manager, false);
    dialog.showSelectedPreset();
    // The preset may have been deleted elsewhere while the dialog was open.
    if (dialog.exec() != QDialog::Accepted || !preset)
        return;
    // One bracket: the store is written once for the three changes.
    manager->beginUpdate();
    preset->setPresetName(dialog.presetName());
    preset->setPresetCategory(dialog.presetCategory());
    preset->setPresetDescription(dialog.presetDescription());
    manager->endUpdate();
}

void PresetEditor::onDeleteRequested()
{
    PresetManager* manager = requestingManager();
    Preset* preset = selectedUserPreset(manager);
    if (!preset)
        return;
    if (confirmDelete(dialogParent(), preset))
        manager->deleteSelectedPreset();
}

void PresetEditor::onManageRequested()
{
    PresetManager* manager = requestingManager();
    if (!manager)
        return;
    ManagePresetsDialog dialog(dialogParent());
    dialog.setPresetManager(manager);
    dialog.exec();
}

// Yes is the default button as well; an answer other than Yes counts as a refusal.
bool PresetEditor::confirmDelete(QWidget* parent, Preset* preset)
{
    return LvMessageBox::question(parent, tr("Confirm Deletion"),
                                  tr("Delete '%1': are you sure?").arg(preset->presetName()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}
