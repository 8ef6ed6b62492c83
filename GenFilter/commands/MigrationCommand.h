#pragma once

#include "VirtualPath.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

// What a "migrate" command file asks for, checked: the existing folders to
// bookmark, the collections to make (from its tree of collection sets) and
// the keyword list to import. The file comes from outside, so the lists are
// bounded and the keyword list is taken only beside the command file.
class MigrationCommand
{
public:
    static constexpr int MostFolders = 1000;
    static constexpr int MostCollections = 10000;
    // Collection sets nested deeper are left out with what they hold.
    static constexpr int MostDepth = 32;
    static constexpr qint64 MostKeywordBytes = 16 * 1024 * 1024;

    // commandFile: the path the command was read from.
    static MigrationCommand fromObject(const QJsonObject& object, const QString& commandFile);
    // fromObject, then the disk work the window would otherwise wait on: the
    // keyword list is read. For the pool; the command file stays until the
    // migration succeeded.
    static MigrationCommand take(const QJsonObject& object, const QString& commandFile);

    // Existing folders other than "/", in the file's order, each once.
    QStringList folders;
    QSet<VirtualPath> collections;
    // A regular file in the command file's folder; empty when there is none.
    QString keywordFile;
    // Its lines, once taken; keywordFile is emptied when it cannot be read.
    QStringList keywordLines;

private:
    void collect(const QJsonObject& tree, const VirtualPath& parent, int depth);
};
