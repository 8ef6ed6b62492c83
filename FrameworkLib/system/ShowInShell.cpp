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
    return QCoreApplication::translate("ShowInShell", "Reveal In Finder");
}
