/*
 * Passes the removed bookmarks to the scanner one by one, each with the full list of bookmarks to
 * leave out.
 */
#include "FORemoveBookmarks.h"

#include <QThread>

FORemoveBookmarks::FORemoveBookmarks(const QStringList& bookmarks, const QStringList& excluded)
    : FileOp(QStringLiteral("FORemoveBookmarks"), new QThread, nullptr)
    , bookmarks_(bookmarks)
    , excluded_(excluded)
{
}

void FORemoveBookmarks::execute()
{
    for (const QString& bookmark : qAsConst(bookmarks_))
        scanner_.bookmarkRemoved(bookmark, excluded_);
}
