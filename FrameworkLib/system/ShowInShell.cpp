#include "ShowInShell.h"

#include "Analytics.h"
#include "PlatformHelpers.h"

#include <QCoreApplication>

void showInShell(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Filesystem"), QStringLiteral("Show in Shell"));
    revealInFileViewer(paths);
}

QString showInShellText()
{
    // The Linux desktop's own words for what the file viewer does.
    return QCoreApplication::translate("ShowInShell", "Show in File Manager");
}
