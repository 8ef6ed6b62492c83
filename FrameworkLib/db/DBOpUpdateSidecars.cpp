/*
 * Updates just the sidecar state and scanner version of the media-file row behind each item, in
 * one statement bound once.
 */
#include "DBOpUpdateSidecars.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

DBOpUpdateSidecars::DBOpUpdateSidecars(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

QStringList DBOpUpdateSidecars::queryStrings() const
{
    // File type, hashes, size and the file's own validity are left as they are. The row is reached
    // through the item's edit, so an id not in Edits changes nothing.
    static const QStringList statements { QStringLiteral("UPDATE MediaFiles SET SidecarLastModified = :sidecarlastmodified, ScannerVersion = :scannerversion, "
                       "SidecarValidity = :scvalidity WHERE Id = (SELECT MediaFileId FROM Edits E WHERE Id = :id)") };
    return statements;
}

DBQuery::QueryLogic DBOpUpdateSidecars::queryLogic() const
{
    return [](BasicQueryGroup& s, int p, DBQueryBinding::Values& v) {
        return p == -1 ? DBQueryBinding::bind(s, 0, v, { ":id", ":sidecarlastmodified", ":scannerversion", ":scvalidity" }) : 1;
    };
}

QHash<QString, QVariant> DBOpUpdateSidecars::queryValues(const MediaItemPtr& item) const
{
    // Filled by the same calls as the full media-file update, but only the four names bound in
    // queryLogic reach the statement.
    DBItemValues::Values values;
    DBItemValues::addIdentity(values, *item);
    DBItemValues::addMediaFile(values, *item);
    return values;
}
