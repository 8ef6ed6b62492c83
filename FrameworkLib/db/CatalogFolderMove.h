#pragma once

#include <QString>
#include <QStringList>

// Brings the catalog's folder ("db") from where earlier builds kept it
// (below the "User Folder" setting) to the product data folder, before the
// catalog opens. A catalog already at the new place is never overwritten;
// a move that cannot be finished leaves the old folder whole and in use.
class CatalogFolderMove
{
public:
    CatalogFolderMove(const QString& oldFolder, const QString& newFolder);

    // The folder the catalog is to be opened from: the new one, unless the
    // old one holds the only catalog and could not be moved.
    QString run();

    // Whether folder holds a catalog file (either of the two).
    static bool holdsCatalog(const QString& folder);

private:
    bool renameWhole();
    bool copyThenRemove();
    bool copyFile(const QString& source, const QString& destination);
    void undoCopies();

    QString oldFolder_;
    QString newFolder_;
    QStringList copied_;
    QStringList madeFolders_;
    QString failure_;
};
