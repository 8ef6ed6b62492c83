#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

// The program's own files (its catalog with its journal and log, settings,
// collections, presets, caches, lock and log files) hold the user's folders,
// file names and settings. They are read and written only as regular files
// of the user running the program, never through a link: a link planted
// under one of their names, or a file another user put there, is neither
// read nor written, and is set aside so that the program can go on with a
// file of its own. Resolving a path and then opening it without following
// links misses a link on the way, so the file itself is opened without
// following one and its descriptor is looked at.
namespace OwnFile {

// Why the entry at path is no file of the user's own ("is a link to ...",
// "belongs to another user (uid 65534)", "is not a regular file"); empty
// when it is one or when nothing is there.
QString problem(const QString& path);

// open(2) with O_NOFOLLOW and O_CLOEXEC added: a descriptor only of a
// regular file of the user's own (a new file made with O_CREAT is one).
// -1 otherwise, with errno (ELOOP for a link, EPERM for another user's file,
// EINVAL for one that is no regular file) and the reason in `why`.
int open(const QString& path, int flags, mode_t mode = 0600, QString* why = nullptr);

// The file opened in `mode` through open(); false with the reason in `why`.
// A write-only or read-write open makes a missing file (0600).
// Opened from its descriptor, the QFile no longer knows its name: callers
// that rename, remove or name the file afterwards keep the path themselves.
bool open(QFile& file, QIODevice::OpenMode mode, QString* why = nullptr);

// open(QFile&) for one of the program's own files that it keeps by name: a
// link, another user's file or one that is no regular file in its place is
// set aside first (setAsideIfForeign), so that a write makes the user's own
// file there and a read finds none (as for a first start).
bool openOrSetAside(QFile& file, QIODevice::OpenMode mode, QString* why = nullptr);

// Moves the entry (a link itself, not what it leads to) out of the way
// under its backup name beside it, and notes it, with `problem` (what
// problem() said), for the window; the backup's path, or empty with the
// reason in `why`.
QString setAside(const QString& path, const QString& problem, QString* why = nullptr);
// When the entry at path is no file of the user's own, sets it aside as
// setAside() does (a folder of the name is left as it is); false when
// something is still in its place afterwards that is no such file.
bool setAsideIfForeign(const QString& path);

// What was set aside in this run, a line each ("<path> is a link to ...; it
// was set aside as <backup>"), for the window to tell once. Any thread.
QStringList setAsideThisRun();
// Hears of each later set-aside with its line, on the thread that set the
// file aside; one listener (the window's), null for none.
void setListener(std::function<void(const QString& line)> listener);

// Where the problem is, for logs and the window: "<path> <problem>; it is
// not read or written through" and how it was dealt with.
QString refusal(const QString& path, const QString& problem);

} // namespace OwnFile
