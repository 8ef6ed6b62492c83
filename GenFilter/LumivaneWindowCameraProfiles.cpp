// The camera-profile browser the Basic panel's "Browse" opens.
#include "LumivaneWindow.h"

#include "DCPBrowser.h"
#include "DCPPresetManager.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"

// The browser is offered only while a profile manager exists, and browseCameraProfiles checks for
// it again before running the dialog modally.
bool LumivaneWindow::offersCameraProfileBrowser() const
{
    return dcpPresetManager() != nullptr;
}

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
    // Both outputs are filled however the dialog ended; on the -1 return they keep the caller's
    // values.
    chosen = browser.currentPresetId();
    importRequested = browser.importRequested();
    return result;
}
