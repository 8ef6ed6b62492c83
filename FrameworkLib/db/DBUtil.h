#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <memory>

#include "MediaList.h"
#include "MediaParamsHistory.h"
#include "VirtualPaths.h"

class DBIdProvider;
class ImageMediaItem;
class MediaFile;
class QSqlDatabase;
class QSqlQuery;
class QSqlRecord;
struct sqlite3;

// Small helpers over catalog connections and the full-text search syntax.
namespace DBUtil {

// SQLite's own handle of an open Qt connection; null for any other driver.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// The path of the connection's file: its database name, or for a file
// opened read-only, which is named by a URI that carries its options,
// SQLite's own name for it once open.
QString filePath(const QSqlDatabase& database);

// "PRAGMA name=value"; the outcome is not reported (read it back instead).
void setDBOperationParam(QSqlDatabase& database, const QString& name, int value);
void setDBOperationParam(QSqlDatabase& database, const QString& name, const QString& value);
void setDBOperationParam(QSqlDatabase& database, const QString& name, bool value);

// "PRAGMA name"; sets value from the first row's first column and returns
// whether there was a row. Without a row value is left as it is.
bool getDBOperationParam(QSqlDatabase& database, const QString& name, int& value);
bool getDBOperationParam(QSqlDatabase& database, const QString& name, QString& value);

// Whether a search term holds one of the characters the search table treats
// as part of a word ("!@$%^&()-+={}[];:'|\?/`~.,<>").
bool requireQuotes(const QString& text);

// The text between two double quotes, unchanged inside.
QString quoted(const QString& text);

// The MATCH text for a list of search terms. Mode 0 finds words that contain
// each term, mode 1 whole words equal to each term; any other mode leaves the
// terms as one phrase each. Every term becomes one FTS5 string (embedded
// double quotes doubled), so no term can act as an operator or column filter.
// The result is meant to be bound as a value, never spliced into SQL.
QString ftsSearchString(const QStringList& terms, int mode);

// The folder path as the Folders table stores it: "/" appended unless it is
// empty or already ends in "/".
QString folderPathWithSlash(const QString& folder);

// Search words of an item, the same for the catalog's search table and for
// searches over changes not yet committed (the folder, file-name and
// virtual-path words come from DBSearchTokenizer).
QStringList searchAttributesStringList(const ImageMediaItem& item);
QString searchPathString(const QString& folder);
QString searchFileNameString(const QString& fileName);
QString searchAttributesString(const ImageMediaItem& item);
QString searchVirtualPathsString(const MediaItem& item);

// The paths of an item the catalog keeps: its valid keyword and collection
// paths.
VirtualPathSet catalogVirtualPaths(const MediaItem& item);
// The CachedVirtualPaths text of an item: the ids of its paths joined by
// ","; each id is appended to pathIds. Paths without an id are left out.
QString cachedVirtualPathsString(const MediaItem& item, const DBIdProvider& ids, QVariantList& pathIds);
// Gives every catalog path of the items that ids does not know the next
// free id; each new id and its path are appended, in step.
void assignVirtualPathIds(const MediaItem& item, DBIdProvider& ids, QList<qint64>& newIds, VirtualPathList& newPaths);
void assignVirtualPathIds(const MediaList& items, DBIdProvider& ids, QList<qint64>& newIds, VirtualPathList& newPaths);
// Retires the known paths and returns their ids, in the order of paths.
QList<qint64> releaseVirtualPathIds(DBIdProvider& ids, const VirtualPathList& paths);
// The paths of a CachedVirtualPaths text that ids holds.
VirtualPaths virtualPathsFromCachedString(const DBIdProvider& ids, const QString& text);

// The catalog attributes are 1 to 22; attribute a is the item's property
// MPR_DatabaseAttributesBase + a.
constexpr int kAttributeCount = 22;
// The value of catalog attribute 1 to 22 of an item in the attribute's type
// (a null text is a null value); invalid for any other id and for items
// without the property.
QVariant attributeValue(const MediaItem& item, int attributeId);

// What adding or updating an item writes of its attribute values: the values
// new to the id provider (three parallel lists) and the value ids of the
// media row's and of the edit row's attributes.
struct AttributeLists
{
    QVariantList newIds;
    QVariantList newAttributeIds;
    QVariantList newValues;
    QVariantList mediaValueIds;
    QVariantList editValueIds;
};

// The CachedAttributes texts of the media row (attributes 12 to 22) and of
// the edit row (4 to 11, then 1 to 3): the value ids joined by ",". Values
// the id provider does not know get the next free id at once; values whose
// rows may not be in the catalog yet go into the new-value lists.
QString cachedMediaAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists);
QString cachedEditAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists);

// Record conversion. The media-file look-up by hash gives 9 columns; the
// item queries 33 (after firstColumn leading ones). A record of another
// width, or whose edit id is no UUID, gives a default result (null id). An
// item already registered in ids is returned as it is; a new one is
// registered there.
MediaFile mediaFileFromRecord(const QUuid& hash, const QSqlRecord& record);
// A stored time: UTC, its clock fields read as written; invalid for null.
QDateTime utcTime(const QVariant& value);
std::shared_ptr<ImageMediaItem> imageMediaItemFromRecord(const DBIdProvider& ids, const QString& folder,
                                                         const QSqlRecord& record, int firstColumn);
// The rows of one statement mostly carry the same edit parameters (items
// never edited): the last ones read are kept and handed on, shared, when the
// next row's stored texts are the same.
struct ItemRowCache
{
    QVariant params;
    QVariant history;
    MediaParamsHistory read;
    bool readable = false;
    bool filled = false;
};
// The same from the row a query stands on, read in place without a record
// per row; the column count is the query's, read once per statement.
std::shared_ptr<ImageMediaItem> imageMediaItemFromQuery(const DBIdProvider& ids, const QString& folder,
                                                        const QSqlQuery& query, int columnCount, int firstColumn,
                                                        ItemRowCache* cache = nullptr);
// The item query by folder, with the folder id bound to ":folderId"; its
// rows are what imageMediaItemFromRecord reads.
QString itemsOfFolderStatement();

} // namespace DBUtil
