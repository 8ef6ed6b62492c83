/*
 * Connects the LUT panel to its two import dialogs, one for a single LUT's details and one for a
 * batch. Each function runs its dialog modally and copies the answers into the caller's structure
 * only on acceptance, so false means the structure is unchanged.
 */
#include "LUTImportDialogs.h"

#include "EditLUTDialog.h"
#include "ImportLUTs.h"
#include "LUTPresetManager.h"

void LUTImportDialogs::installOn(LUTPanel& panel)
{
    panel.setImportDialogs(&LUTImportDialogs::editDetails, &LUTImportDialogs::importBatch);
}

bool LUTImportDialogs::editDetails(LUTPanel::LUTDetails& details, LUTPresetManager* manager, QWidget* parent)
{
    EditLUTDialog dialog(QStringLiteral("LUTEditor"), parent);
    // The default new category fills the category field only when it is
    // known before the categories are.
    dialog.setDefaultNewCategory(LUTPanel::tr("My LUTs"));
    dialog.setPresetManager(manager, true);
    dialog.setWindowTitle(LUTPanel::tr("Import LUT"));
    // The details passed in are the starting values shown; the same structure receives the edited
    // values below.
    dialog.setPresetDetails(details.name, details.category, details.description, details.colorSpace,
                            details.interpolationMethod);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    details.name = dialog.presetName();
    details.category = dialog.presetCategory();
    details.description = dialog.presetDescription();
    details.colorSpace = dialog.colorSpace();
    details.interpolationMethod = dialog.interpolationMethod();
    return true;
}

bool LUTImportDialogs::importBatch(const QStringList& categories, const QStringList& files,
                                   LUTPanel::BatchImport& result, QWidget* parent)
{
    ImportLUTs dialog(categories, files, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result.category = dialog.chosenCategory();
    result.interpolationMethod = dialog.interpolationMethod();
    result.luts = dialog.luts();
    result.names = dialog.names();
    // A LUT's title describes it.
    result.descriptions = dialog.titles();
    // The loop appends, unlike the plain assignments around it, so old entries must go first: with
    // two left over, three new files would give five codes.
    result.readErrors.clear();
    // Each read state is stored as its integer value, in the order the dialog lists them,
    // successful reads included.
    for (CubeLUT::State state : dialog.states())
        result.readErrors << int(state);
    result.colorSpaces = dialog.colorSpaces();
    result.dimensions = dialog.dimensions();
    result.sizes = dialog.sizes();
    return true;
}
