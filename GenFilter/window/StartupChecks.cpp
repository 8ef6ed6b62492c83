/*
 * Maps a launch mode to its report text and picks the permission step from the time elapsed since
 * the stored first start.
 */
#include "StartupChecks.h"

QString StartupChecks::launchModeText(int launchMode)
{
    switch (launchMode) {
    case 0:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("Standalone");
    case 2:
        return QStringLiteral("ExternalEditor");
    case 3:
        return QStringLiteral("VudivoderFilter");
    default:
        return QString();
    }
}

StartupChecks::PermissionStep StartupChecks::permissionStep(const QDateTime& now, const QString& storedFirstStart)
{
    if (storedFirstStart.isEmpty())
        return RecordFirstStart;
    QDateTime first = QDateTime::fromString(storedFirstStart, QLatin1String(TimeFormat));
    if (!first.isValid())
        first = now;
    // Both limits are exclusive: a first start on the 1st at 10:00 gives NothingYet until the 2nd
    // at 10:00, ShowBanner until the 4th at 10:00, then AskInDialog.
    if (now < first.addDays(1))
        return NothingYet;
    if (now < first.addDays(3))
        return ShowBanner;
    return AskInDialog;
}
