// What the plain main window gives the browser's item models: its tips,
// message boxes over the window and the file manager's file operations.
#include "PlainMainWindow.h"

#include "FileBatchController.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "TipManager.h"

#include <QCoreApplication>

// Needs notifications_, so createNotifications calls it right after making them. Called earlier it
// does nothing, and tips_ stays null.
void PlainMainWindow::registerTips()
{
    if (tips_ || !notifications_)
        return;
    tips_ = new TipManager(notifications_);
    // The texts are translated in the "FilterWindow" context; tr() would look under this class's
    // name and miss those translations.
    const auto text = [](const char* source) { return QCoreApplication::translate("FilterWindow", source); };
    tips_->registerTip(QStringLiteral("NeutralBrush"),
                       text("You are using an empty brush! Select a preset or make adjustments in any editing panel."));
    tips_->registerTip(QStringLiteral("EmptyMask"),
                       text("Adjustments will not be visible with an empty mask. Invert the mask or add brush "
                            "strokes."));
    tips_->registerTip(QStringLiteral("BlendBaseBlackAndWhite"),
                       text("When Blend Base is set to Black & White, your adjustments are blended with a Black & "
                            "White rendition of the base image. If this is not what you intend, change Blend Base "
                            "to Color."));
    tips_->registerTip(QStringLiteral("VirtualCopiesIgnored"),
                       text("Virtual copies are ignored when performing file operations."));
    tips_->registerTip(QStringLiteral("VideoEdit"), text("Adjustments cannot be applied to videos."));
    // The key's name is translated separately and put in afterwards: in English the tip reads
    // "Hold 'Option' while clicking Reset".
    tips_->registerTip(QStringLiteral("CameraProfileReset"),
                       text("Camera Preset applied. Hold '%1' while clicking Reset for a total reset.")
                           .arg(text("Option")));
    // Comes after the six registrations, so the tips are known when their settings are read.
    tips_->restoreSettings();
}

// A tip requested too early is only logged; it is not kept for showing later.
void PlainMainWindow::showTip(const QString& identifier)
{
    if (tips_)
        tips_->showTip(identifier);
    else
        LogToConsole(QStringLiteral("[Warning] - PlainMainWindow: the tip \"%1\" came before the window's tips")
                         .arg(identifier));
}

void PlainMainWindow::installBrowserServices()
{
    if (browserServicesInstalled_)
        return;
    browserServicesInstalled_ = true;
    // The hooks are static and two of them capture this window, so removeBrowserServices must run
    // before it is gone; the destructor sees to that.
    MediaItemsModel::setTipShower([this](const QString& identifier) { showTip(identifier); });
    MediaItemsModel::setProgramFileOperations(FileBatchController::mediaFileOperations());
    // The boxes of the models stand over this window.
    MediaItemsModel::setProgramMessageAsker(
        [this](const MediaItemsModel::MessageRequest& request) { return MediaItemsModel::runMessageBox(request, this); });
}

// A window that installed nothing returns here and leaves the hooks of another one in place.
void PlainMainWindow::removeBrowserServices()
{
    if (!browserServicesInstalled_)
        return;
    browserServicesInstalled_ = false;
    MediaItemsModel::setTipShower({});
    // The file operations get an explicit unavailable set, while the other two hooks are simply
    // emptied.
    MediaItemsModel::setProgramFileOperations(MediaFileOperations::unavailable());
    MediaItemsModel::setProgramMessageAsker({});
}
