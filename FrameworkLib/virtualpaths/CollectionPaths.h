#pragma once

#include "VirtualPath.h"

#include <QMetaType>
#include <QSet>

// An item's collection paths: a set of paths that travels in QVariants under
// its own name, "CollectionPaths", and converts to and from a plain set.
class CollectionPaths : public QSet<VirtualPath>
{
public:
    using QSet<VirtualPath>::QSet;
    CollectionPaths() = default;
    CollectionPaths(const QSet<VirtualPath>& paths) : QSet<VirtualPath>(paths) {}
};

Q_DECLARE_METATYPE(CollectionPaths)
