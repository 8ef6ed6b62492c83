#pragma once

#include "LUTPanel.h"

// The dialogs through which the LUT panel's imports are described: the LUT
// edit dialog for one file, the batch import dialog for several. Handed to
// the panel by the window, which sits above both.
class LUTImportDialogs
{
public:
    static void installOn(LUTPanel& panel);

    static bool editDetails(LUTPanel::LUTDetails& details, LUTPresetManager* manager, QWidget* parent);
    static bool importBatch(const QStringList& categories, const QStringList& files, LUTPanel::BatchImport& result,
                            QWidget* parent);
};
