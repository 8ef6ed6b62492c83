#pragma once

#include <QString>

// A catalog file with its write-ahead log and shared-memory index: they are
// moved and removed together, so a stale log is never replayed into another
// file.
namespace CatalogFileSet {

bool exists(const QString& path);
// Removes the file, its "-wal" and its "-shm"; true when none is left.
bool remove(const QString& path);
// Moves the file (with its "-wal" and "-shm") aside beside it, under the name
// "<base> backup <yyyy-MM-dd HHmmss>.<suffix>" (a number added when taken).
// Returns the backup's path, or an empty text when the move failed.
QString moveToBackup(const QString& path);

} // namespace CatalogFileSet
