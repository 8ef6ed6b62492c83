// The camera-profile browser the Basic panel's "Browse" opens.
#include "LumivaneWindow.h"

#include "DCPBrowser.h"
#include "DCPPresetManager.h"
#include "ImageMediaItem.h"
#include "ImportDCPs.h"
#include "LogToConsole.h"

bool LumivaneWindow::offersCameraProfileBrowser() const
{
    return dcpPresetManager() != nullptr;
}

// Runs the browser as a modal dialog on the caller's stack and returns its result code. With no
// profile manager it returns -1 and leaves chosen and importRequested as they were.
int LumivaneWindow::browseCameraProfiles(const ImageMediaItem& image, QWidget* parent, QUuid& chosen,
                                         bool& importRequested)
{
    DCPPresetManager* profiles = dcpPresetManager();
    if (!profiles) {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no camera profiles to browse"));
        return -1;
    }
    DCPBrowser browser(image, profiles, parent ? parent : this);
    const int result = browser.exec();
    // Both are read back whatever the result, so a dismissed dialog overwrites them too: the
    // result code alone tells whether the choice counts.
    chosen = browser.currentPresetId();
    importRequested = browser.importRequested();
    return result;
}

// The review is filled only once the dialog is accepted; on a cancel it keeps its former contents.
bool LumivaneWindow::reviewProfileImports(const QStringList& categories, const QStringList& paths, QWidget* parent,
                                          ProfileImportReview& review)
{
    ImportDCPs dialog(categories, paths, parent ? parent : this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    review.category = dialog.chosenCategory();
    review.names = dialog.names();
    review.cameraModels = dialog.cameraModels();
    review.readable = dialog.validFlags();
    review.descriptions.clear();
    // Names and models are paired by position up to the shorter list: three names with two models
    // give two descriptions.
    const QStringList profileNames = dialog.profileNames();
    for (int i = 0; i < profileNames.size() && i < review.cameraModels.size(); ++i)
        review.descriptions << profileNames.at(i) + tr(" for ") + review.cameraModels.at(i);
    return true;
}
