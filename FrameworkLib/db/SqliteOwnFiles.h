#pragma once

#include <QString>

// SQLite's files (a database, its rollback journal, its write-ahead log and
// shared-memory index) opened only as regular files of their own, never
// through a link. SQLite's own file layer resolves a path's links before it
// opens the file without following one, so a link planted under a catalog's
// name takes it to the file it names. The layer installed here hands SQLite
// each path as it is given and looks at every database, journal and log
// file before and after it is opened: a link, a file that is no regular
// file, one another user owns (for writing; the machine's own read-only
// data may belong to root) or one swapped in between is refused as SQLite
// refuses a file it cannot open.
class SqliteOwnFiles
{
public:
    // Makes the layer SQLite's default, for every connection made from now
    // on in the process (Qt's driver's too). Idempotent, any thread.
    static void install();
    // Whether install() took effect.
    static bool isInstalled();

    // The last refusal in this process, in words ("<path> is a link to ..."),
    // for the log and the window; empty when there was none.
    static QString lastRefusal();
};
