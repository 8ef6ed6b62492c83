#pragma once

#include "Picklist.h"

class QActionGroup;

// The browser's sort order: the fields the thumbnails can be sorted by, and
// a "Group Times By" sub-menu (day, month, year). The changed signals carry
// every change, the clicked ones only the user's picks. Values are the item
// model's role numbers and the collection's grouping as ints.
class SortFieldPicklist : public Picklist
{
    Q_OBJECT
    Q_PROPERTY(int sortField READ sortField WRITE setSortField NOTIFY sortFieldChanged)
    Q_PROPERTY(int groupBy READ groupBy WRITE setGroupBy NOTIFY groupByChanged)

public:
    explicit SortFieldPicklist(QWidget* parent = nullptr);

    // The checked entry's field; 257 when none is checked.
    int sortField() const;
    // 0 when none is checked.
    int groupBy() const;
    QMenu* groupByMenu() const { return groupByMenu_; }

signals:
    void sortFieldChanged(int sortField);
    void sortFieldClicked(int sortField);
    void groupByChanged(int groupBy);
    void groupByClicked(int groupBy);

public slots:
    void setSortField(int sortField);
    void setGroupBy(int groupBy);

private:
    QActionGroup* sortGroup_;
    QActionGroup* groupByGroup_;
    QMenu* groupByMenu_ = nullptr;
};
