/*
 * Answers each request through EditPresetDialog: editing builds and fills a dialog on the stack,
 * while the replace question and the deletion go straight to its static functions.
 */
#include "GroupPresetDialogs.h"

#include "EditPresetDialog.h"

#include <QCoreApplication>
#include <QWidget>

bool GroupPresetDialogs::editDetails(QWidget* parent, const QStringList& categories, QString& name,
                                     QString& category, QString& description)
{
    // Parented to the box's window, so that it centres over the editor.
    EditPresetDialog dialog(QStringLiteral("PresetGroupbox"), parent ? parent->window() : nullptr);
    dialog.setDefaultCategory(QCoreApplication::translate("PresetGroupbox", "My Presets"));
    dialog.setCategories(categories, true, {QCoreApplication::translate("PresetGroupbox", "Recently Used")});
    dialog.setPresetDetails(name, category, description);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The three references are written here only once the dialog is accepted; a cancel has already
    // returned false above, without reaching these assignments.
    name = dialog.presetName();
    category = dialog.presetCategory();
    description = dialog.presetDescription();
    return true;
}

bool GroupPresetDialogs::confirmReplace(QWidget* parent, const QString& path, const QString& name)
{
    return EditPresetDialog::confirmReplace(parent, path, name);
}

bool GroupPresetDialogs::deleteFile(QWidget* parent, const QString& path)
{
    return EditPresetDialog::deleteFile(parent, path);
}
