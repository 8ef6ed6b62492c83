#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

// The ids of every item a catalog's main file holds (each edit's: masters and
// virtual copies), read on a connection of the caller's own, for reading
// only, beside the catalog's threads; what its writer has not yet committed
// is not among them.
class CatalogItemIds
{
public:
    // False, ids untouched, when the file cannot be read as a catalog.
    static bool read(const QString& mainFile, QSet<QUuid>& ids);
};
