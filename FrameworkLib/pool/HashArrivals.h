#pragma once

#include "FilePathString.h"

#include <QVector>
#include <QtGlobal>

// The paths that came to be held under one content hash, in the order they
// came, from a reader's last position on: a reader that keeps what it saw
// of a large group of files asks only for what came since. A path that left
// stays in the journal until the journal is compacted, and one that came
// back is in it again. A compacted or new journal has another epoch; its
// paths start again at position 0 and are every path then held.
struct HashArrivals
{
    quint64 epoch = 0;
    int end = 0; // the position after the last path of the journal
    QVector<FilePathString> paths;
};
