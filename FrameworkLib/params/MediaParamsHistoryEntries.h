#pragma once

#include "MediaParamsHistoryEntry.h"

#include <QByteArray>
#include <QVector>

// The committed steps of an edit history with the current position. While
// `packed` is not null the steps are still in their stored form and `list`
// and `index` are not yet valid.
struct MediaParamsHistoryEntries
{
    QVector<MediaParamsHistoryEntry> list; // oldest step first
    qint32 index = -1;                     // the current step; -1 exactly when `list` is empty
    QByteArray packed;                     // the stored document not yet expanded, or null
    bool packedCompressed = false;         // how `packed` was stored
    // The stored document could not be read. It is kept as it was, so that
    // saving the history again does not overwrite the stored steps with none.
    bool packedUnreadable = false;
};
