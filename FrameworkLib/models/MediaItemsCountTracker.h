#pragma once

#include <QObject>

// Reports the item counts of the browser's items model: selected, passing the
// filter, total, and whether a filter is active. The items model owns its
// tracker as a child object.
class MediaItemsCountTracker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void countChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);
};
