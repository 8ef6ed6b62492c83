/*
 * Saves the whole edit state of one item as a chain of SQL statements. queryValues lays the item's
 * data out under placeholder names, queryStrings lists the statements, and step picks the next one
 * from the one that ran last, binding its values as it goes. The chain writes the single rows
 * first, then clears and rebuilds the attribute links, then does the same for the path links. The
 * value map is the only memory between steps, so its lists drive the loops.
 */
#include "DBOpUpdateEdits.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

using namespace DBQueryBinding;

namespace {

// Each value is the index of its statement in queryStrings, so both lists must keep the same
// order. The three Add statements must stay adjacent, because only the first is passed on as their
// base.
enum Statement {
    StoreParams = 0,
    UpdateSearchRow,
    UpdateEdit,
    DropEditLinks,
    AddTextValue,
    AddIntValue,
    AddFloatValue,
    LinkEditValue,
    DropPathLinks,
    LinkVirtualPath,
    Count,
};

// Repeats LinkEditValue as long as bindNextEditLink reports a link bound, then moves on to the
// path links. Two links to bind give LinkEditValue twice, then DropPathLinks.
int nextEditLink(BasicQueryGroup& s, Values& v)
{
    if (bindNextEditLink(s, v, LinkEditValue, ":editvalueid", ":editvalueid"))
        return LinkEditValue;
    return bindWithEditId(s, DropPathLinks, v, {});
}

// p is the statement that ran last, -1 before the first. The return value names the one to run
// next, already bound, and Count, one past the last, ends the chain.
int step(BasicQueryGroup& s, int p, Values& v)
{
    switch (p) {
    case -1:
        return bindWithEditId(s, StoreParams, v, { ":params_value", ":params_history" });
    case StoreParams:
        return bindWithEditId(s, UpdateSearchRow, v, { ":attributes", ":searchvirtualpaths" });
    case UpdateSearchRow: {
        bindWithEditId(s, UpdateEdit, v, { ":hasedits", ":editedcapturetime", ":edittime", ":cachedvirtualpaths" });
        bindSizes(s, UpdateEdit, v);
        // The value is stored under a different name than the statement's placeholder, so it has
        // to be bound by hand.
        bindAs(s, UpdateEdit, ":cachedattributes", v.value(QStringLiteral(":cachededitattributes")));
        return UpdateEdit;
    }
    case UpdateEdit:
        return bindWithEditId(s, DropEditLinks, v, {});
    case DropEditLinks:
    case AddTextValue:
    case AddIntValue:
    case AddFloatValue:
        // Each Add statement comes back here, so the loop ends only if bindNextAttributeValue
        // shortens the list on each call. An empty list goes straight from the delete to the
        // links.
        if (!listEmpty(v, ":attribvalueid")) {
            return bindNextAttributeValue(s, v, AddTextValue);
        }
        return nextEditLink(s, v);
    case LinkEditValue:
        return nextEditLink(s, v);
    // Old path links are deleted once, before the first new one is inserted; LinkVirtualPath then
    // repeats until Count comes back.
    case DropPathLinks:
    case LinkVirtualPath:
        return bindNextVirtualPathLink(s, v, LinkVirtualPath, Count);
    default:
        return Count;
    }
}

} // namespace

DBOpUpdateEdits::DBOpUpdateEdits(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

// The parameters statement selects its row only where Edits holds the id, so an unknown edit gets
// none; where parameters are already stored, the conflict clause overwrites both columns. The list
// is static, built on the first call and shared by all instances.
QStringList DBOpUpdateEdits::queryStrings() const
{
    // The parameters are written whether or not the edit's row exists yet,
    // so an item whose add stopped early loads again after its next edit.
    static const QStringList statements {
        QStringLiteral("INSERT INTO RenderParams (EditId, Value, History) SELECT :editid, :params_value, :params_history "
                       "WHERE EXISTS (SELECT 1 FROM Edits WHERE Id = :editid) "
                       "ON CONFLICT (EditId) DO UPDATE SET Value = excluded.Value, History = excluded.History"),
        QStringLiteral("UPDATE EditsSearch SET Attributes = :attributes, VirtualPaths = :searchvirtualpaths WHERE rowid = "
                       "(SELECT SearchId FROM Edits WHERE Id = :editid)"),
        QStringLiteral("UPDATE Edits SET HasEdits = :hasedits, EditedCaptureTime = :editedcapturetime, EditTime = "
                       ":edittime, UncroppedWidth = :uncroppedwidth, UncroppedHeight = :uncroppedheight, Width = :width, "
                       "Height = :height, CachedAttributes = :cachedattributes, CachedVirtualPaths = :cachedvirtualpaths "
                       "WHERE Id = :editid"),
        QStringLiteral("DELETE FROM EditAttribs WHERE EditId = :editid"),
        attributeValueStatements().at(0),
        attributeValueStatements().at(1),
        attributeValueStatements().at(2),
        QStringLiteral("INSERT INTO EditAttribs (EditId, ValueId) VALUES (:editid, :editvalueid)"),
        virtualPathLinkStatements().at(0),
        virtualPathLinkStatements().at(1),
    };
    return statements;
}

DBQuery::QueryLogic DBOpUpdateEdits::queryLogic() const
{
    return &step;
}

QHash<QString, QVariant> DBOpUpdateEdits::queryValues(const MediaItemPtr& item) const
{
    // Keys carry the leading colon, as the bind calls look them up by placeholder name.
    Values values;
    values.insert(QStringLiteral(":id"), item->id().toString());
    DBItemValues::addEdit(values, *item, idProvider(), false);
    return values;
}
