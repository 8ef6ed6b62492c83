/*
 * Rewrites the capture data, attribute links and search words stored for each item. The chain
 * first looks up the media and search row ids from the edit id and puts them into the value map,
 * where the later statements find them. It then updates both rows, drops the old links, adds new
 * attribute values and links them one at a time.
 */
#include "DBOpUpdateMedias.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

using namespace DBQueryBinding;

namespace {

// Used as indexes into queryStrings, so the order here and there must match. The three Add
// statements stay adjacent, since only AddTextValue is passed on.
enum Statement { FindMedia = 0, UpdateSearchRow, UpdateMedia, DropLinks, AddTextValue, AddIntValue, AddFloatValue, LinkValue, Count };

// Takes one id off the list per call, which is what ends the loop. With ids 7 and 9, LinkValue
// runs for 7, then for 9, and the third call finds the list empty and returns Count.
int nextLink(BasicQueryGroup& s, Values& v)
{
    if (listEmpty(v, ":mediavalueid"))
        return Count;
    bindAs(s, LinkValue, ":mediavalueid", takeFirst(v, ":mediavalueid"));
    return bind(s, LinkValue, v, { ":mediaid" });
}

int step(BasicQueryGroup& s, int p, Values& v)
{
    switch (p) {
    case -1:
        // The map holds the item's id as :id, while the lookup statement calls it :editid.
        bindAs(s, FindMedia, ":editid", v.value(QStringLiteral(":id")));
        return FindMedia;
    case FindMedia: {
        QSqlQuery& found = s[FindMedia];
        // No row means the catalog has no such edit or no media for its file. The chain ends here,
        // before anything is written.
        if (!found.next())
            return Count;
        bool mediaOk = false, searchOk = false;
        const qint64 media = found.value(0).toLongLong(&mediaOk);
        const qint64 search = found.value(1).toLongLong(&searchOk);
        // Both ids must read as numbers, or the item is left unchanged rather than updated in
        // part.
        if (!mediaOk || !searchOk)
            return Count;
        // step keeps nothing between calls, so the ids go into the map for the updates, the delete
        // and the link inserts to use.
        v.insert(QStringLiteral(":mediaid"), media);
        v.insert(QStringLiteral(":searchid"), search);
        return bind(s, UpdateSearchRow, v, { ":searchid", ":attributes" });
    }
    case UpdateSearchRow:
        bind(s, UpdateMedia, v, { ":mediaid", ":capturetime", ":captureoffset", ":whitex", ":whitey", ":focusdistance", ":brightness",
                                  ":camneutralr", ":camneutralg", ":camneutralb" });
        bindAs(s, UpdateMedia, ":cachedattributes", v.value(QStringLiteral(":cachedmediaattributes")));
        return UpdateMedia;
    case UpdateMedia:
        return bind(s, DropLinks, v, { ":mediaid" });
    case DropLinks:
    case AddTextValue:
    case AddIntValue:
    case AddFloatValue:
        // Runs once per pending attribute value. Links come only when this list is empty, so the
        // values they refer to are already in place.
        if (!listEmpty(v, ":attribvalueid"))
            return bindNextAttributeValue(s, v, AddTextValue);
        return nextLink(s, v);
    case LinkValue:
        return nextLink(s, v);
    default:
        return Count;
    }
}

} // namespace

DBOpUpdateMedias::DBOpUpdateMedias(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

QStringList DBOpUpdateMedias::queryStrings() const
{
    // The lookup joins Edits to Media through the media-file id they share; step reads only its
    // first row.
    static const QStringList statements {
        QStringLiteral("SELECT M.Id, E.SearchId FROM Edits E, Media M WHERE E.Id = :editid AND E.MediaFileId=M.MediaFileId"),
        QStringLiteral("UPDATE EditsSearch SET Attributes = :attributes WHERE rowid = :searchid"),
        QStringLiteral("UPDATE Media SET CaptureTime = :capturetime, CaptureOffset = :captureoffset, CachedAttributes = :cachedattributes, WhiteX = :whitex, "
                       "WhiteY = :whitey, FocusDistance = :focusdistance, Brightness = :brightness, CamNeutralR = "
                       ":camneutralr, CamNeutralG = :camneutralg, CamNeutralB = :camneutralb  WHERE Id = :mediaid"),
        QStringLiteral("DELETE FROM MediaAttribs WHERE MediaId = :mediaid"),
        attributeValueStatements().at(0),
        attributeValueStatements().at(1),
        attributeValueStatements().at(2),
        QStringLiteral("INSERT INTO MediaAttribs (MediaId, ValueId) VALUES (:mediaid, :mediavalueid)"),
    };
    return statements;
}

DBQuery::QueryLogic DBOpUpdateMedias::queryLogic() const
{
    return &step;
}

QHash<QString, QVariant> DBOpUpdateMedias::queryValues(const MediaItemPtr& item) const
{
    Values values;
    values.insert(QStringLiteral(":id"), item->id().toString());
    DBItemValues::addMediaValues(values, *item, idProvider());
    return values;
}
