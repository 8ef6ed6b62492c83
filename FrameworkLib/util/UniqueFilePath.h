#pragma once

#include <QSet>
#include <QString>

// A path free on disk and not in takenPaths: the path itself when no file is
// there (the set is left alone); otherwise "name (n).ext" with the first free
// n, counting on from the number of a name that already ends in " (n)". The
// chosen path joins takenPaths.
QString uniqueFilePath(const QString& path, QSet<QString>& takenPaths);
