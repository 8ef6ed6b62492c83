#pragma once

#include "VirtualPath.h"

#include <QMetaType>
#include <QSet>

// An item's keyword paths: a set of paths that travels in QVariants under
// its own name, "KeywordPaths", and converts to and from a plain set.
class KeywordPaths : public QSet<VirtualPath>
{
public:
    using QSet<VirtualPath>::QSet;
    KeywordPaths() = default;
    KeywordPaths(const QSet<VirtualPath>& paths) : QSet<VirtualPath>(paths) {}
};

Q_DECLARE_METATYPE(KeywordPaths)
