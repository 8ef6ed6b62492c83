#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// What a move of whole folders carries: each source folder path with its
// target path, in step, and a flag of the media items pool's own.
struct DBOpMoveAllParamsType
{
    QVector<QString> fromFolders;
    QVector<QString> toFolders;
    bool flag = false;
};

Q_DECLARE_METATYPE(DBOpMoveAllParamsType)
