#pragma once

#include <QSortFilterProxyModel>

// The plug-in folder chooser's filter: only folders, and no package (a
// folder holding an entry named "Contents", as an application bundle does),
// so a bundle cannot be chosen as the folder.
class PlugInFolderFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static bool shows(const QString& path);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
