#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSqlError;

// A catalog file whose disk is full: SQLite could not write a change into
// it. The first report of a file is logged and told to the listener (the
// catalog manager, which tells the window); the writer keeps the refused
// changes and stores them once the disk has room again, which it reports
// too. Any thread.
class CatalogDiskFull
{
public:
    // Told a file's disk is full (true) or has room again (false).
    using Listener = std::function<void(const QString& file, bool full)>;

    // SQLite's result code for a full disk (SQLITE_FULL and its extended forms).
    static bool isFull(const QSqlError& error);
    static void report(const QString& file);
    // Reports a failed statement of file when its error is a full disk; true then.
    static bool reportIfFull(const QString& file, const QSqlError& error);
    // The file's refused changes are stored: a later full disk is told again.
    static void roomAgain(const QString& file);
    // The files whose disk is full now.
    static QStringList reportedFiles();

    // One listener at a time; an empty one removes it.
    static void setListener(Listener listener);
};
