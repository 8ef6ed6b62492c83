#pragma once

#include "FileOp.h"
#include "Scanner.h"

#include <QStringList>

// Has the scanner take the folders of removed bookmarks out of the catalog,
// leaving out the folders that stay bookmarked. The reconciler does the
// work on its own thread.
class FORemoveBookmarks : public FileOp
{
    Q_OBJECT

public:
    FORemoveBookmarks(const QStringList& bookmarks, const QStringList& excluded);

    bool showsProgressNotification() const override { return false; }
    bool countsAsOperation() const override { return false; }

protected:
    void execute() override;

private:
    QStringList bookmarks_;
    QStringList excluded_;
    Scanner scanner_;
};
