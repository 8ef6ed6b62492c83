/*
 * Keeps a small SQL store of media items that can be searched by words and by a few typed
 * properties. Each item has a row in the full-text table Search and one in Edits, whose SearchId
 * holds the rowid of the Search row. The store has to be enabled before items are added or
 * discarded, as both do nothing until then. Adding updates the two rows of an item already held
 * and inserts them for a new one, while discarding deletes both. One property list shapes the
 * table, its indexes and the write statements, so these stay in step.
 */
#include "DatabasePrivate.h"

#include "AttributeValueTypes.h"
#include "DBOpsUncommitedCacheFilter.h"
#include "DBUtil.h"
#include "ImageMediaItem.h"

#include <QSqlQuery>

namespace {

const QString kSearchTable = QStringLiteral("CREATE VIRTUAL TABLE Search USING fts4(EditId, Attributes, tokenize=unicode61)");

int attributeOf(MediaItemPropertyID property)
{
    return int(property) - int(MPR_DatabaseAttributesBase);
}

// The SQL type and collation of a property's column, from its attribute's
// value type.
QString columnDefinition(MediaItemPropertyID property)
{
    const int attribute = attributeOf(property);
    const QVector<int>& types = attributeValueTypes();
    // Attributes count from 1 and the list from 0, so attribute 1 reads types.at(0). A number
    // outside the list falls back to text.
    const int type = attribute >= 1 && attribute <= types.size() ? types.at(attribute - 1) : QMetaType::QString;
    if (type == QMetaType::Float)
        return QStringLiteral("%1 real").arg(DatabasePrivate::columnName(property));
    if (type == QMetaType::Int)
        return QStringLiteral("%1 integer").arg(DatabasePrivate::columnName(property));
    // enable() recognises a text column by this ending, so the two must change together.
    return QStringLiteral("%1 text collate nocase").arg(DatabasePrivate::columnName(property));
}

QVariant propertyValue(const MediaItem& item, MediaItemPropertyID property)
{
    return DBUtil::attributeValue(item, attributeOf(property));
}

} // namespace

DatabasePrivate::DatabasePrivate()
    : DBOpsUncommitedCacheSqlStore(QStringLiteral("SearchFilterDBCache_Database"))
{
}

QString DatabasePrivate::columnName(MediaItemPropertyID property)
{
    // The enum's number makes a name that serves both as a column and, after a colon, as a
    // placeholder: a property numbered 57 would give C57 and :C57.
    return QStringLiteral("C%1").arg(uint(property));
}

QList<MediaItemPropertyID> DatabasePrivate::columnProperties()
{
    // The position in this list numbers the index: the first property gets IdxEdits_1. A property
    // added here also gets a column and is written by addItems().
    return { MPR_FStop, MPR_ISO, MPR_ExposureTime, MPR_ContactEMail };
}

bool DatabasePrivate::enable()
{
    QStringList definitions;
    QStringList indexes { QStringLiteral("CREATE INDEX IdxEdits_Path ON Edits (Path COLLATE NOCASE)") };
    const QList<MediaItemPropertyID> properties = columnProperties();
    for (int n = 0; n < properties.size(); ++n) {
        const QString definition = columnDefinition(properties.at(n));
        definitions << definition;
        const bool text = definition.endsWith(QLatin1String("collate nocase"));
        indexes << QStringLiteral("CREATE INDEX IdxEdits_%1 ON Edits (%2%3)")
                       .arg(n + 1)
                       .arg(columnName(properties.at(n)), text ? QStringLiteral(" collate nocase") : QString());
    }
    const QString columns = QStringLiteral("CREATE TABLE Edits (EditId text NOT NULL PRIMARY KEY, SearchId integer NOT NULL, "
                                           "Path TEXT NOT NULL COLLATE NOCASE, %1) WITHOUT ROWID")
                                .arg(definitions.join(QLatin1Char(',')));
    // The indexes come last because they name Edits. With the journal off SQLite cannot roll back,
    // so the transactions below only group writes and cannot undo them.
    return open(QStringList { QStringLiteral("PRAGMA synchronous=NORMAL"), QStringLiteral("PRAGMA journal_mode=OFF"),
                              kSearchTable, columns }
                + indexes);
}

void DatabasePrivate::addItems(const MediaList& items)
{
    if (!isEnabled() || items.isEmpty())
        return;
    const QList<MediaItemPropertyID> properties = columnProperties();
    QStringList names;
    QStringList placeholders;
    QStringList assignments;
    for (MediaItemPropertyID property : properties) {
        names << columnName(property);
        placeholders << QLatin1Char(':') + columnName(property);
        assignments << QStringLiteral("%1 = :%1").arg(columnName(property));
    }
    QSqlQuery find = prepare(QStringLiteral("SELECT SearchId FROM Edits WHERE EditId = :editid"));
    QSqlQuery addSearch = prepare(QStringLiteral("INSERT INTO Search (EditId, Attributes) VALUES (:editid, :attributes)"));
    QSqlQuery addEdit = prepare(QStringLiteral("INSERT INTO Edits (EditId, SearchId, Path, %1) VALUES (:editid, :searchid, "
                                               ":path, %2)")
                                    .arg(names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
    QSqlQuery setSearch = prepare(QStringLiteral("UPDATE Search SET Attributes = :attributes WHERE rowid = :searchid"));
    QSqlQuery setEdit = prepare(QStringLiteral("UPDATE Edits SET Path = :path, %1 WHERE EditId = :editid")
                                    .arg(assignments.join(QStringLiteral(", "))));
    // One transaction spans the whole batch, instead of one for each statement. An id that occurs
    // twice is inserted first, then found and updated.
    m_database.transaction();
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        const QString id = item->id().toString();
        const QString text = DBOpsUncommitedCacheFilter::searchText(*item);
        find.bindValue(QStringLiteral(":editid"), id);
        const bool held = find.exec() && find.next();
        QVariant searchId = held ? find.value(0) : QVariant();
        // Ends the read before the tables are written and readies the query for the next item. The
        // SearchId is taken out beforehand, as the result is gone afterwards.
        find.finish();
        QSqlQuery& search = held ? setSearch : addSearch;
        search.bindValue(QStringLiteral(":attributes"), text);
        search.bindValue(held ? QStringLiteral(":searchid") : QStringLiteral(":editid"), held ? searchId : QVariant(id));
        // An item whose text could not be stored is skipped, so that Edits gets no row pointing at
        // a missing Search row.
        if (!search.exec())
            continue;
        // A new Search row gets its rowid from SQLite, and it must be read before the Edits row
        // that stores it is written.
        if (!held)
            searchId = search.lastInsertId();
        if (!searchId.isValid())
            continue;
        QSqlQuery& edit = held ? setEdit : addEdit;
        edit.bindValue(QStringLiteral(":editid"), id);
        // Only the insert has this placeholder: an update keeps the SearchId, since the Search row
        // was changed in place.
        if (!held)
            edit.bindValue(QStringLiteral(":searchid"), searchId);
        edit.bindValue(QStringLiteral(":path"), item->mediaFile().path().folder());
        for (MediaItemPropertyID property : properties)
            edit.bindValue(QLatin1Char(':') + columnName(property), propertyValue(*item, property));
        edit.exec();
    }
    m_database.commit();
}

QList<QUuid> DatabasePrivate::discardItems(const QList<QUuid>& ids)
{
    QList<QUuid> dropped;
    if (!isEnabled() || ids.isEmpty())
        return dropped;
    // Has to run before the Edits row is deleted, because the subquery finds the rowid through it.
    // For an unknown id the subquery gives NULL, which matches no row.
    QSqlQuery dropSearch =
        prepare(QStringLiteral("DELETE FROM Search WHERE rowid = (SELECT SearchId FROM Edits WHERE EditId = :editid)"));
    QSqlQuery dropEdit = prepare(QStringLiteral("DELETE FROM Edits WHERE EditId = :editid"));
    m_database.transaction();
    for (const QUuid& id : ids) {
        dropSearch.bindValue(QStringLiteral(":editid"), id.toString());
        dropEdit.bindValue(QStringLiteral(":editid"), id.toString());
        dropSearch.exec();
        // Only ids whose Edits row was really deleted are returned: an unknown id is left out, and
        // one passed twice is listed once.
        if (dropEdit.exec() && dropEdit.numRowsAffected() > 0)
            dropped << id;
    }
    m_database.commit();
    return dropped;
}

QList<QUuid> DatabasePrivate::itemIds() const
{
    // Reads Edits and not Search, since a row in Edits is what addItems() takes as the sign that
    // an item is held.
    return selectIds(QStringLiteral("SELECT EditId FROM Edits"));
}
