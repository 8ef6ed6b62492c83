// Compiled into every program that links the catalog: a query of one item
// matches free text against the words the catalog's search table holds.
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "StrictQuery.h"

#include <QStringList>

namespace {

const bool installed = [] {
    StrictQuery::installCatalogWords([](const ImageMediaItem& image) {
        const QStringList words { DBUtil::searchPathString(image.property(MPR_Path).toString()),
                                  DBUtil::searchFileNameString(image.property(MPR_FileName).toString()),
                                  DBUtil::searchAttributesString(image), DBUtil::searchVirtualPathsString(image) };
        return words.join(QLatin1Char(' '));
    });
    return true;
}();

}  // namespace

