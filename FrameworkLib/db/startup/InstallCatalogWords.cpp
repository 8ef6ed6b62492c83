// Compiled into every program that links the catalog: a query of one item
// matches free text against the words the catalog's search table holds, as
// the table finds it.
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "SVDFullText.h"
#include "SearchIndexTerms.h"
#include "StrictQuery.h"

#include <QStringList>

namespace {

const bool installed = [] {
    StrictQuery::installCatalogWords([](const ImageMediaItem& image) {
        // Column by column: a phrase is found within one column only.
        return QStringList { DBUtil::searchPathString(image.property(MPR_Path).toString()),
                             DBUtil::searchFileNameString(image.property(MPR_FileName).toString()),
                             DBUtil::searchAttributesString(image), DBUtil::searchVirtualPathsString(image) };
    });
    // The catalog asks for each token within a word; a token of separators
    // only asks for nothing beside others and finds nothing alone.
    SVDFullText::installCatalogMatch([](const QStringList& columns, const QStringList& tokens) {
        const SearchIndexTerms row(columns);
        bool asked = false;
        for (const QString& token : tokens) {
            const SearchIndexTerms::Result result = row.find(token, SearchIndexTerms::Contains);
            if (result == SearchIndexTerms::Misses)
                return false;
            asked = asked || result == SearchIndexTerms::Finds;
        }
        return asked;
    });
    return true;
}();

}  // namespace

