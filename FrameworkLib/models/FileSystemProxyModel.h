#pragma once

#include <QSortFilterProxyModel>
#include <QString>

class QFileSystemModel;

// The folder tree of the copy-from-card dialog: hidden entries are left out
// except the folder that holds the mounted volumes, which sorts first; the
// rest sorts by path without regard to case.
class FileSystemProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FileSystemProxyModel(QFileSystemModel* source);

    // The folder below which this desktop mounts removable volumes.
    QString volumesPath() const { return volumesPath_; }
    void setVolumesPath(const QString& path) { volumesPath_ = path; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QFileSystemModel* source_;
    QString volumesPath_ = QStringLiteral("/media");
};
