#pragma once

#include <QString>
#include <QVariant>

// One pending piece of work of the folder tree's queue: a kind and the folder
// path it concerns. Equal when both kind and path are equal.
class FolderOperation
{
public:
    enum Type { PopulateToPath = 0, RefreshRootFolder = 1, RefreshFolder = 2, RefreshParent = 3 };

    FolderOperation() = default;
    FolderOperation(Type type, const QString& path)
        : type(type)
        , value(path)
    {
    }

    QString path() const { return value.toString(); }

    bool operator==(const FolderOperation& other) const { return type == other.type && value == other.value; }
    bool operator!=(const FolderOperation& other) const { return !(*this == other); }

    int type = PopulateToPath;
    QVariant value;
};
