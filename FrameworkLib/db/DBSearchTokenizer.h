#pragma once

#include "MediaItemPropertyID.h"
#include "VirtualPaths.h"

#include <QString>
#include <QStringList>

// The words an item's folder, file name and virtual paths give the search
// table. The same words serve the catalog's search rows and the searches
// over changes that are not committed yet.
class DBSearchTokenizer
{
public:
    // MPR_Path: the folder's levels, split at white space and "/", case kept.
    // MPR_FileName: the whole name, the parts of its base split at white
    // space, "_", "." and "-", then the extension with and without its ".".
    // Any other property gives no words.
    static QStringList tokenize(MediaItemPropertyID property, const QString& text);
    // MPR_VirtualPaths: the levels of every path in lower case, each once.
    static QStringList tokenize(const VirtualPaths& paths);
};
