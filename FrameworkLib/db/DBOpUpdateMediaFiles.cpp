/*
 * Brings the media-file row behind each item up to date with a single UPDATE. queryValues collects
 * the item's identity and file data, and the logic binds them once and then stops.
 */
#include "DBOpUpdateMediaFiles.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

DBOpUpdateMediaFiles::DBOpUpdateMediaFiles(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

QStringList DBOpUpdateMediaFiles::queryStrings() const
{
    // The item's id is that of an edit, so the subquery goes through Edits to reach the file row.
    // Items whose edits share a file write the same row, and an id not in Edits updates nothing.
    static const QStringList statements { QStringLiteral("UPDATE MediaFiles SET FileType = :filetype, LastModified = :lastmodified, ScannerVersion = :scannerversion, "
                       "SidecarLastModified = :sidecarlastmodified, Hash = :hash, MiniHash = :minihash, FileSize = :filesize, "
                       "Validity = :mfvalidity, SidecarValidity = :scvalidity WHERE Id = (SELECT MediaFileId FROM Edits E "
                       "WHERE Id = :id)") };
    return statements;
}

DBQuery::QueryLogic DBOpUpdateMediaFiles::queryLogic() const
{
    return [](BasicQueryGroup& s, int p, DBQueryBinding::Values& v) {
        // At -1 the only statement, index 0, is bound; after it has run, 1 lies past the end of
        // the list and finishes the item.
        return p == -1 ? DBQueryBinding::bind(s, 0, v, { ":id", ":filetype", ":lastmodified", ":scannerversion", ":sidecarlastmodified", ":hash", ":minihash", ":filesize", ":mfvalidity", ":scvalidity" }) : 1;
    };
}

QHash<QString, QVariant> DBOpUpdateMediaFiles::queryValues(const MediaItemPtr& item) const
{
    // Between them the two calls have to supply all ten names bound in queryLogic.
    DBItemValues::Values values;
    DBItemValues::addIdentity(values, *item);
    DBItemValues::addMediaFile(values, *item);
    return values;
}
