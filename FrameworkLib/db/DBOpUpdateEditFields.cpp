/*
 * Rewrites an edit's virtual paths in the three places that hold them: the search row's text, the
 * cached id text in Edits and the link rows. The base class runs step() for each item with the
 * values that queryValues() fills with the help of the id provider.
 */
#include "DBOpUpdateEditFields.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

using namespace DBQueryBinding;

namespace {

// Indexes into queryStrings(), not the order of the run, which starts at UpdateSearchRow. The
// first two entries follow the order of virtualPathLinkStatements().
enum Statement { DropPathLinks = 0, LinkVirtualPath, UpdateSearchRow, UpdateEdit, Count };

// Search row, cached ids, old links, then one link per path.
int step(BasicQueryGroup& s, int p, Values& v)
{
    switch (p) {
    case -1:
        return bindWithEditId(s, UpdateSearchRow, v, { ":searchvirtualpaths" });
    case UpdateSearchRow:
        return bindWithEditId(s, UpdateEdit, v, { ":cachedvirtualpaths" });
    case UpdateEdit:
        return bindWithEditId(s, DropPathLinks, v, {});
    case DropPathLinks:
    // LinkVirtualPath follows itself until no path is left: two paths run 2, 3, 0, 1, 1, and an
    // item without paths runs 2, 3, 0, which just clears its old links.
    case LinkVirtualPath:
        return bindNextVirtualPathLink(s, v, LinkVirtualPath, Count);
    default:
        return Count;
    }
}

} // namespace

DBOpUpdateEditFields::DBOpUpdateEditFields(const DBIdProvider& cache, const MediaList& items,
                                           const DBOpUpdateEditFieldsParamsType& fields, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
    , m_fields(fields)
{
}

QStringList DBOpUpdateEditFields::queryStrings() const
{
    static const QStringList statements {
        virtualPathLinkStatements().at(0),
        virtualPathLinkStatements().at(1),
        QStringLiteral("UPDATE EditsSearch SET VirtualPaths = :searchvirtualpaths WHERE rowid = (SELECT SearchId FROM "
                       "Edits WHERE Id = :editid)"),
        QStringLiteral("UPDATE Edits SET CachedVirtualPaths = :cachedvirtualpaths WHERE Id = :editid"),
    };
    return statements;
}

DBQuery::QueryLogic DBOpUpdateEditFields::queryLogic() const
{
    return &step;
}

QHash<QString, QVariant> DBOpUpdateEditFields::queryValues(const MediaItemPtr& item) const
{
    DBItemValues::Values values;
    // Stored as :id although the statements above name :editid; step() binds them through
    // bindWithEditId().
    values.insert(QStringLiteral(":id"), item->id().toString());
    DBItemValues::addVirtualPaths(values, *item, idProvider());
    return values;
}
