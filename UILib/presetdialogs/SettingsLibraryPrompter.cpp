/*
 * Puts the settings library's questions to the user as dialogs over the window and hands the
 * answers back. Most methods pass straight through to one dialog; editSettingInfo instead loads
 * the caller's texts into a dialog and writes the results back through its reference parameters.
 * Library and window are held by QPointer, so they read as null once destroyed.
 */
#include "SettingsLibraryPrompter.h"

#include "EditParameterKeys.h"
#include "EditPresetDialog.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "SettingsManager.h"

#include <QFileDialog>

namespace {

const QString kTitle = QStringLiteral("Lumivane");

} // namespace

SettingsLibraryPrompter::SettingsLibraryPrompter(SettingsManager* library, QWidget* window, QObject* parent)
    : QObject(parent), m_library(library), m_window(window)
{
}

bool SettingsLibraryPrompter::editSettingInfo(QString& name, QString& category, QString& description,
                                              MediaParams& edit, bool selectSettings)
{
    const QStringList categories = m_library ? m_library->userCategories() : QStringList();
    EditPresetDialog dialog(selectSettings ? QStringLiteral("SettingsManager-selectSettings")
                                           : QStringLiteral("SettingsManager"),
                            m_window);
    dialog.setDefaultCategory(tr("My Presets"));
    dialog.setCategories(categories, true, {tr("Recently Used")});
    dialog.setPresetDetails(name, category, description);
    if (selectSettings)
        dialog.setMediaParams(edit, m_imageFileType ? m_imageFileType() : 0);
    // All writing back comes after this check, so cancelling changes none of the caller's texts.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Must precede the loop below, which removes keys from edit; assigning afterwards would
    // overwrite those removals.
    if (selectSettings)
        edit = dialog.selectedMediaParams();
    const struct {
        QString chosen;
        QString* text;
        int multiKey;
    } texts[] = {{dialog.presetCategory(), &category, EditKey::SettingMultiCategory},
                 {dialog.presetName(), &name, EditKey::SettingMultiName},
                 {dialog.presetDescription(), &description, EditKey::SettingMultiDescription}};
    // Compares before overwriting: renaming "Warm" to "Warm 2" drops the name's multi-language
    // values, while an untouched description keeps its own.
    for (const auto& t : texts) {
        if (t.chosen != *t.text)
            edit.removeValueFromAllLayers(t.multiKey);
        *t.text = t.chosen;
    }
    return true;
}

bool SettingsLibraryPrompter::confirmReplace(const QString& path, const QString& name)
{
    return EditPresetDialog::confirmReplace(m_window, path, name);
}

// Any answer but Yes counts as a refusal.
bool SettingsLibraryPrompter::confirm(const QString& question)
{
    return LvMessageBox::question(m_window, kTitle, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void SettingsLibraryPrompter::critical(const QString& message)
{
    LvMessageBox::critical(m_window, kTitle, message, QMessageBox::Ok);
}

void SettingsLibraryPrompter::warning(const QString& message)
{
    LvMessageBox::warning(m_window, kTitle, message, QMessageBox::Ok);
}

void SettingsLibraryPrompter::information(const QString& message)
{
    LvMessageBox::information(m_window, kTitle, message, QMessageBox::Ok);
}

QString SettingsLibraryPrompter::chooseFolder(const QString& startFolder)
{
    // Qt returns a null string when the user cancels, so callers must expect an empty path.
    return QFileDialog::getExistingDirectory(m_window, QString(), startFolder, QFileDialog::ShowDirsOnly);
}
