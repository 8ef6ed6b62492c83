#pragma once

#include "MediaParams.h"

#include <QList>
#include <QString>

// A client of one named pool of the process-wide media items. In plug-in
// server mode the "Default" pool holds the images the host handed over; the
// items are kept here as their edits, in the order they were added.
// Thread-safe.
class MediaItemsPool
{
public:
    explicit MediaItemsPool(const QString &name);

    QString name() const { return m_name; }
    int itemCount() const;
    bool hasItems() const { return itemCount() > 0; }
    // The first item's edit; false, nothing written, when the pool is empty.
    bool firstItemParameters(MediaParams &params) const;

    // Filling a pool (the host link) and emptying it.
    static void addItem(const QString &name, const MediaParams &params);
    static void clear(const QString &name);

private:
    QString m_name;
};
