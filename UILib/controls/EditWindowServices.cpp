/*
 * Holds the access point to the installed window services, the label measurement panels share, and
 * fallbacks for optional services. A window that doesn't override a fallback gets a log line and,
 * where there is a result, one that says nothing was done.
 */
#include "EditWindowServices.h"

#include "InstalledAccessor.h"
#include "LogToConsole.h"

#include <QLabel>

namespace {

// The static is built on first use, so install and installed work whatever order other static
// objects are initialised in.
InstalledAccessor<EditWindowServices*>& accessor()
{
    static InstalledAccessor<EditWindowServices*> installed;
    return installed;
}

} // namespace

EditWindowServices* EditWindowServices::installed()
{
    return accessor().get();
}

void EditWindowServices::install(std::function<EditWindowServices*()> function)
{
    accessor().install(std::move(function));
}

int EditWindowServices::measuredSliderLabelWidth(const QStringList& texts)
{
    // Measured as the sliders' labels are drawn: with the style sheet's rules
    // for them and the 6 px they keep to their right.
    int widest = 0;
    QLabel label;
    // The name has to be set before ensurePolished, because style sheet rules that select by
    // object name are matched against it.
    label.setObjectName(QStringLiteral("SliderLabel"));
    label.setContentsMargins(0, 0, 6, 0);
    label.ensurePolished();
    for (const QString& text : texts) {
        label.setText(text);
        widest = qMax(widest, label.sizeHint().width());
    }
    // Label hints of 40 and 57 give 60; an empty list gives 3.
    return widest + 3;
}

void EditWindowServices::setSettingModified(bool modified)
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: this window keeps no setting-modified flag; %1 is "
                                "not kept")
                     .arg(modified ? QStringLiteral("true") : QStringLiteral("false")));
}

void EditWindowServices::setClipBlackThreshold(float threshold)
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: the window keeps no black clipping threshold yet; "
                                "%1 is not kept")
                     .arg(double(threshold)));
}

void EditWindowServices::setClipWhiteThreshold(float threshold)
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: the window keeps no white clipping threshold yet; "
                                "%1 is not kept")
                     .arg(double(threshold)));
}

void EditWindowServices::refreshCurrentThumbnail()
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: the window cannot refresh the current thumbnail yet"));
}

bool EditWindowServices::setClipOverlays(bool black, bool white)
{
    // Switching both overlays off is not logged, since nothing was asked for that is missing.
    if (black || white)
        LogToConsole(QStringLiteral("[Warning] - EditWindowServices: the preview shows no clipping overlays yet"));
    return false;
}

int EditWindowServices::browseCameraProfiles(const ImageMediaItem&, QWidget*, QUuid&, bool&)
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: this window has no camera-profile browser"));
    // Differs from QDialog's Rejected (0) and Accepted (1), so a caller can tell a missing browser
    // from a cancelled one. Neither output argument is written.
    return -1;
}

bool EditWindowServices::reviewProfileImports(const QStringList&, const QStringList&, QWidget*, ProfileImportReview&)
{
    LogToConsole(QStringLiteral("[Warning] - EditWindowServices: this window cannot review several camera profiles"));
    // Same result as a cancelled review, with the review left untouched; offersProfileImportReview
    // tells the two cases apart.
    return false;
}
