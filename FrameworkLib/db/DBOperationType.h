#pragma once

#include <QMetaType>
#include <QtGlobal>

// The kinds of catalog change the media items pool queues.
enum DBOperationType : qint32 {
    DBOpAdd = 0,
    DBOpMarkDeleted = 1,
    DBOpDeleteEdit = 2,
    DBOpPurge = 3,
    DBOpUpdateMedia = 4,
    DBOpUpdateEdit = 5,
    DBOpUpdateFields = 6,
    DBOpMove = 7,
    DBOpMoveAll = 8,
    DBOpUpdateSidecar = 9,
    DBOpUpdateFile = 10,
    DBOpDeletePaths = 11,
};

Q_DECLARE_METATYPE(DBOperationType)
