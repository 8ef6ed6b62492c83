#pragma once

#include <QDateTime>
#include <QString>

// The rules of the window's checks shortly after start: the text a launch
// mode is reported under, and what the usage-data permission does on this
// start given the time of the first start without an answer.
class StartupChecks
{
public:
    // "Unknown", "Standalone", "ExternalEditor", "VudivoderFilter" for 0 to
    // 3; empty for any other mode.
    static QString launchModeText(int launchMode);

    enum PermissionStep
    {
        RecordFirstStart, // no time stored yet: store now, show nothing
        NothingYet,       // within a day of the first start
        ShowBanner,       // one to three days after it
        AskInDialog       // later
    };
    static constexpr const char* TimeFormat = "yyyy/MM/dd HH:mm:ss";
    // A stored time that does not parse counts as now.
    static PermissionStep permissionStep(const QDateTime& now, const QString& storedFirstStart);
};
