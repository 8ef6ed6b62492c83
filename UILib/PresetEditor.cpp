/*
 * Answers the requests that preset managers raise for saving, editing, deleting and managing
 * presets. Deleting is carried out after a confirmation; the other three are written to the log.
 * One editor can serve several managers: the slots get no argument and find the manager through
 * sender(). Factory presets are filtered out before an edit or a delete goes further.
 */
#include "PresetEditor.h"

#include "LogToConsole.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QMessageBox>
#include <QWidget>

PresetEditor::PresetEditor(QObject* parent) : QObject(parent) {}

PresetEditor::~PresetEditor() = default;

// Add a manager once: connect() accepts duplicates, so after a second call each request would be
// answered twice.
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

// sender() is set only while a slot runs because of a signal. Called directly, the slots get null
// here and return without doing anything.
PresetManager* PresetEditor::requestingManager() const
{
    return qobject_cast<PresetManager*>(sender());
}

// Null when the parent is no widget; the message box then has no parent window.
QWidget* PresetEditor::dialogParent() const
{
    return qobject_cast<QWidget*>(parent());
}

void PresetEditor::onSaveNewRequested()
{
    PresetManager* manager = requestingManager();
    if (!manager)
        return;
    LogToConsole(QStringLiteral("PresetEditor: no new %1 is saved, the edit-preset dialog is not part of this program")
                     .arg(manager->name()));
}

// Null for a null manager, for no selection and for a factory preset, so callers need a single
// test.
Preset* PresetEditor::selectedUserPreset(PresetManager* manager)
{
    Preset* preset = manager ? manager->selectedPreset() : nullptr;
    return preset && !preset->isFactory() ? preset : nullptr;
}

void PresetEditor::onEditRequested()
{
    Preset* preset = selectedUserPreset(requestingManager());
    if (!preset)
        return;
    LogToConsole(QStringLiteral("PresetEditor: %1 is not edited, the edit-preset dialog is not part of this program")
                     .arg(preset->presetName()));
}

void PresetEditor::onDeleteRequested()
{
    PresetManager* manager = requestingManager();
    Preset* preset = selectedUserPreset(manager);
    if (!preset)
        return;
    // The manager deletes its own selection, so the preset is used just for the question.
    if (confirmDelete(dialogParent(), preset))
        manager->deleteSelectedPreset();
}

void PresetEditor::onManageRequested()
{
    PresetManager* manager = requestingManager();
    if (!manager)
        return;
    LogToConsole(QStringLiteral("PresetEditor: the %1 presets cannot be managed, the manage-presets dialog is not "
                                "part of this program")
                     .arg(manager->name()));
}

bool PresetEditor::confirmDelete(QWidget* parent, Preset* preset)
{
    QMessageBox box(QMessageBox::Question, tr("Confirm Deletion"),
                    tr("Delete '%1': are you sure?").arg(preset->presetName()), QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Enter confirms the deletion. Escape or closing the box yields No, and anything but Yes
    // returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
