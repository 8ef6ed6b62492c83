#pragma once

#include "FilePathString.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// Whether files are gone, answered as PathEvidence::fileIsGone answers, for
// decisions that each ask about many files of a few folders. A folder asked
// about often in one decision is listed, and a name in its listing is
// present without a look at the file; any other name is looked at on its
// own. A listing serves later decisions only while the folder's own times
// and identity are those it was taken at: any entry added, removed or
// renamed changes them. A folder changed too shortly before its listing
// could change again within the same time stamp, so its listing serves
// that decision only.
class FolderPresence
{
public:
    // Starts a decision: each listing is checked against its folder once,
    // at the first question about the folder.
    void beginDecision();
    bool fileIsGone(const FilePathString& path);
    // The listing that answers for the folder in this decision when it may
    // serve later ones too, 0 when none does. Each listing has a number of
    // its own: answers it gave hold as long as it is the one answering.
    quint64 lastingListing(const QString& folder);

    // Below this many questions about one folder in a decision its files
    // are looked at one by one: a listing costs as much as the folder is
    // large.
    static constexpr int kAsksBeforeListing = 8;

private:
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        bool operator==(const Stamp& o) const
        {
            return device == o.device && inode == o.inode && modified == o.modified && changed == o.changed;
        }
    };
    struct Folder
    {
        quint64 decision = 0;
        int asks = 0;
        bool listed = false;
        bool lasts = false; // may serve later decisions
        quint64 listing = 0;
        Stamp stamp;
        QSet<QString> names;
    };
    // The folder's entry, checked against the folder at its first question
    // in the decision.
    Folder& current(const QString& folder);
    static bool stampOf(const QByteArray& folder, Stamp* stamp);
    static void list(const QString& folder, Folder* into);

    quint64 decision_ = 0;
    quint64 listings_ = 0;
    int namesKept_ = 0;
    QHash<QString, Folder> folders_;
};
