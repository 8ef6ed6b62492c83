#pragma once

#include <QString>

#include <functional>

class QSqlError;

// Damage that SQLite finds in a catalog file while the program uses it: a
// page or an index that is not what it should be. The first report for a
// file is logged once, leaves a mark beside the file, so that the next start
// sets the file aside and builds a new catalog even where SQLite's quick
// check at opening passes (an index that disagrees with its table), and is
// told to the listener (the catalog manager, which tells the window). Any
// thread.
class CatalogDamage
{
public:
    using Listener = std::function<void(const QString& file)>;

    // SQLite's result codes for a damaged file (SQLITE_CORRUPT and its
    // extended forms, SQLITE_NOTADB).
    static bool isDamage(int sqliteCode);
    static bool isDamage(const QSqlError& error);

    // Reports damage of file that SQLite described as what.
    static void report(const QString& file, const QString& what);
    // Reports a failed statement of file when its error is damage; true then.
    static bool reportIfDamage(const QString& file, const QSqlError& error);
    static bool wasReported(const QString& file);

    // The mark beside a file: its name with ".damaged" appended.
    static QString markPath(const QString& file);
    static bool isMarked(const QString& file);
    static void removeMark(const QString& file);

    // One listener at a time; an empty one removes it.
    static void setListener(Listener listener);
};
