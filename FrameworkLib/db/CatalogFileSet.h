#pragma once

#include <QString>
#include <QStringList>

// A catalog file with its write-ahead log, shared-memory index and rollback
// journal: they are moved and removed together, so a stale log is never
// replayed into another file. Entries count as they are: a link is moved or
// removed itself, never what it names.
namespace CatalogFileSet {

bool exists(const QString& path);
// The paths of the companions: "-wal", "-shm" and "-journal".
QStringList companions(const QString& path);
// Removes the file, its "-wal", "-shm" and "-journal"; true when none is left.
bool remove(const QString& path);
// Moves the file (with its "-wal" and "-shm") aside beside it, under the name
// "<base> backup <yyyy-MM-dd HHmmss>.<suffix>" (a number added when taken).
// Returns the backup's path, or an empty text when the move failed.
QString moveToBackup(const QString& path);

} // namespace CatalogFileSet
