#pragma once

#include "FilePathString.h"
#include "FolderPresence.h"
#include "HashArrivals.h"
#include "MediaFilesPoolPrivate.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVector>

#include <functional>

// Which of the catalog's files of one content the disk shows gone, for the
// matching of a file just read against the files of its content: only a
// gone file can be the one it was moved or renamed from. A content held by
// a few files has each of them looked at. One held by many (a card copied
// several times, a backup of a folder) is indexed by folder: what was found
// in a folder holds while the same lasting listing answers for the folder
// (FolderPresence), so each question looks only at the files that came
// since (HashArrivals) and at the folders whose listing changed, and a
// folder of a thousand copies costs what a folder of a thousand photographs
// does. On one thread only.
class SameHashIndex
{
public:
    using Arrivals = std::function<HashArrivals(quint64 epoch, int from)>;
    using Interrupted = std::function<bool()>;

    // The paths of the files of `held` (the pool's files of the hash) that
    // are gone, `self` left out, in path order. `arrivals` answers the
    // pool's journal of the hash. Empty with *stopped set when `interrupted`
    // said so before the answer was whole.
    QVector<FilePathString> goneFiles(const QUuid& hash, const MediaFilesByPath& held, const FilePathString& self,
                                      const Arrivals& arrivals, const Interrupted& interrupted, bool* stopped);

    // How many files of the last answer's content the disk was asked about.
    int lastAsked() const { return asked_; }

    // From this many files a content is indexed.
    static constexpr int kIndexedFrom = 32;
    // Contents whose index is kept; the least recently asked goes first.
    static constexpr int kGroupsKept = 16;

private:
    struct Folder
    {
        quint64 listing = 0; // the lasting listing the verdicts came from
        QSet<QString> names;
        QSet<QString> gone;
        QVector<QString> fresh; // names not looked at yet
    };
    struct Group
    {
        quint64 epoch = 0;
        int end = 0;
        quint64 used = 0;
        QHash<QString, Folder> folders;
    };

    bool isGone(const FilePathString& path);
    void catchUp(Group& group, const Arrivals& arrivals);
    bool refresh(const QString& name, Folder& folder, const Interrupted& interrupted);
    void keepFewGroups();

    FolderPresence presence_;
    QHash<QUuid, Group> groups_;
    quint64 uses_ = 0;
    int asked_ = 0;
};
