#pragma once

#include <QSortFilterProxyModel>

class FileItemsModel;

// Sorts the card source rows by their text, ignoring case, and can hide the
// files that were copied from the card before. Hidden rows keep their check
// marks.
class FileItemsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FileItemsProxyModel(FileItemsModel* source);

    FileItemsModel* fileItemsModel() const { return m_source; }
    bool onlyNew() const { return m_onlyNew; }
    void setOnlyNew(bool onlyNew);

signals:
    void onlyNewChanged(bool onlyNew);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    FileItemsModel* m_source;
    bool m_onlyNew = false;
};
