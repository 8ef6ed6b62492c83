/*
 * Builds media files and items from catalog rows. Records and queries share itemFromRow, which
 * reads columns by position, so the order in itemsOfFolderStatement and the indexes there must
 * change together. An item's id is looked up in the id provider first, and a newly built item is
 * registered there once it is complete. Attribute and virtual-path ids in the row are resolved
 * through the same provider.
 */
#include "DBUtil.h"

#include "DBIdProvider.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MediaItemPropertyID.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace DBUtil {

// Any offset in the stored text is dropped, not applied: "2020-05-01T10:00:00+02:00" becomes 10:00
// UTC, not 08:00. Text that is no ISO date gives an invalid time.
QDateTime utcTime(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    QDateTime time = value.userType() == QMetaType::QDateTime ? value.toDateTime()
                                                               : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return QDateTime();
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

namespace {

// Brings a folder to one spelling: "a\b" becomes "a/b/", while an empty folder stays empty and
// does not turn into the root "/".
QString folderForm(const QString& folder)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void applyCachedAttributes(ImageMediaItem& item, const DBIdProvider& ids, const QString& text)
{
    if (text.isEmpty())
        return;
    for (const QString& token : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = token.toLongLong(&ok);
        // A damaged token costs only its own attribute; the rest of the list is still applied.
        if (!ok)
            continue;
        const QPair<qint64, QVariant> value = ids.value(id);
        if (value.first < 1 || value.first > kAttributeCount)
            continue;
        // An attribute the item has no field for is kept as the catalog gave it.
        const int property = MPR_DatabaseAttributesBase + int(value.first);
        if (!item.setProperty(property, value.second).isValid())
            item.setCachedAttribute(property, value.second);
    }
}

} // namespace

MediaFile mediaFileFromRecord(const QUuid& hash, const QSqlRecord& record)
{
    MediaFile file;
    // The early return comes before setHash, so a record of the wrong width gives a file without
    // the requested hash.
    if (record.count() != 9)
        return file;
    file.setPath(FilePathString(folderForm(record.value(1).toString()), record.value(0).toString()));
    file.setFileType(record.value(2).toInt());
    file.setLastModified(utcTime(record.value(3)));
    file.setScannerVersion(record.value(4).toString());
    file.setSidecarLastModified(utcTime(record.value(5)));
    file.setFileSize(record.value(6).toLongLong());
    file.setValidity(record.value(7).toInt());
    file.setSidecarValidity(record.value(8).toInt());
    file.setHash(hash);
    return file;
}

namespace {

// Row is a QSqlRecord or a query standing on its current row.
template <typename Row>
std::shared_ptr<ImageMediaItem> itemFromRow(const DBIdProvider& ids, const QString& folder, const Row& record,
                                            int columnCount, int firstColumn, ItemRowCache* cache)
{
    auto empty = [] { return std::make_shared<ImageMediaItem>(QUuid(), 0, 0, QSize(-1, -1)); };
    // The width is checked without the leading columns: with firstColumn 2 the row must have 35.
    // The placeholder returned otherwise has a null id and is not registered.
    if (columnCount - firstColumn != 33)
        return empty();
    auto column = [&](int i) { return record.value(firstColumn + i); };
    const QUuid id(column(0).toString());
    if (id.isNull())
        return empty();
    // A known item is returned before any other column is read, so the row does not overwrite what
    // the item holds in memory. Callers may therefore get values that differ from the row.
    if (auto known = ids.registeredItem(id))
        return known;

    auto item = std::make_shared<ImageMediaItem>(id, column(2).toInt(),0,
                                                 QSize(column(25).toInt(), column(26).toInt()));
    const QString fileName = column(1).toString();
    MediaFile file(FilePathString(folderForm(folder), fileName));
    file.setFileType(column(2).toInt());
    file.setLastModified(utcTime(column(3)));
    file.setScannerVersion(column(4).toString());
    file.setHash(QUuid(column(5).toString()));
    file.setSidecarLastModified(utcTime(column(6)));
    file.setFileSize(column(7).toLongLong());
    file.setValidity(column(8).toInt());
    file.setSidecarValidity(column(9).toInt());
    item->setMediaFile(file);
    // The scanner gives a file its content hash when it reads it, and the
    // row keeps what it read: such an item is as filled as the scan left it,
    // in this run or an earlier one. The row of a file found but not read
    // yet has no hash and waits for its scan to fill it.
    item->setFilled(!file.hash().isNull());
    item->setFolder(folderForm(folder));
    item->setFileName(fileName);

    // This is a working copy; the values read below reach the item only through setMetadata.
    ImageMediaItemMetadata m = item->metadata();
    m.captureTime = utcTime(column(10));
    // The flag keeps a stored offset of 0 apart from no offset at all, since both leave
    // captureOffset at 0.
    m.hasCaptureOffset = !column(32).isNull();
    m.captureOffset = m.hasCaptureOffset ? column(32).toInt() : 0;
    if (!column(11).isNull() && !column(12).isNull()) {
        bool ok = false;
        m.whiteX = column(11).toDouble(&ok);
        m.whiteY = column(12).toDouble();
        m.hasWhitePoint = ok;
    }
    m.focusDistance = column(13).isNull() ? 0.0f : float(column(13).toDouble());
    m.brightness = column(14).isNull() ? 0.0f : float(column(14).toDouble());
    // A null brightness also reads as 0, so this flag is what tells the two apart. The focus
    // distance has no such flag.
    m.hasBrightness = !column(14).isNull();
    if (!column(15).isNull() && !column(16).isNull() && !column(17).isNull()) {
        bool r = false, g = false, b = false;
        const float values[3] = { float(column(15).toDouble(&r)), float(column(16).toDouble(&g)), float(column(17).toDouble(&b)) };
        // The neutral is taken whole or not at all: one column that is no number leaves all three
        // components as they were.
        if (r && g && b) {
            m.hasCamNeutral = true;
            std::copy(values, values + 3, m.camNeutral);
        }
    }
    m.editedCaptureTime = utcTime(column(21));
    item->setMetadata(m);

    item->setDeleted(column(18).toBool());
    const QVariant master = column(19);
    // The master id may arrive as a UUID or as text; both forms are accepted before the provider
    // resolves it.
    item->setMaster(ids.master(master.userType() == QMetaType::QUuid ? master.toUuid() : QUuid(master.toString())));
    item->setVirtualFileId(VirtualFileId::fromString(column(20).toString()));
    item->setEditTime(utcTime(column(22)));

    const QVariant params = column(23), stored = column(24);
    // Comparing the stored texts spares a deserialization for each run of equal rows. The filled
    // flag is needed because a fresh cache holds empty variants, which a first row without
    // parameters could otherwise match.
    if (cache && cache->filled && cache->params == params && cache->history == stored) {
        if (cache->readable)
            item->setHistory(cache->read);
    } else {
        MediaParamsHistory history;
        // The outcome is cached even when the texts can't be read, so equal rows after it don't
        // try again; their items simply keep the history they were built with. The record takes
        // the history before the parameters, the reverse of the order in ItemRowCache.
        const bool readable = history.deserialize(MediaParamsHistoryRecord(stored, params, true));
        if (readable)
            item->setHistory(history);
        if (cache)
            *cache = ItemRowCache { params, stored, history, readable, true };
    }
    item->setCroppedSize(QSize(column(27).toInt(), column(28).toInt()));

    // Column 29 holds the media row's attributes and column 30 the edit row's. As written by the
    // catalog the two sets don't overlap (12 to 22 and 1 to 11), so neither call replaces a value
    // of the other.
    applyCachedAttributes(*item, ids, column(29).toString());
    applyCachedAttributes(*item, ids, column(30).toString());
    item->setVirtualPaths(virtualPathsFromCachedString(ids, column(31).toString()));
    // Registering comes last, so that a look-up by id finds the item with all its fields set.
    ids.registerItem(item);
    return item;
}

} // namespace

std::shared_ptr<ImageMediaItem> imageMediaItemFromRecord(const DBIdProvider& ids, const QString& folder,
                                                         const QSqlRecord& record, int firstColumn)
{
    // Without a cache every record deserializes its own edit parameters.
    return itemFromRow(ids, folder, record, record.count(), firstColumn, nullptr);
}

std::shared_ptr<ImageMediaItem> imageMediaItemFromQuery(const DBIdProvider& ids, const QString& folder,
                                                        const QSqlQuery& query, int columnCount, int firstColumn,
                                                        ItemRowCache* cache)
{
    // The same cache has to be passed for each row of a statement to have any effect; null turns
    // the sharing off.
    return itemFromRow(ids, folder, query, columnCount, firstColumn, cache);
}

QString itemsOfFolderStatement()
{
    // E.Id is column 0 and M.CaptureOffset column 32, which makes the 33 that itemFromRow demands.
    // SQLite does not reorder tables across a CROSS JOIN, so the folder's entries are read first
    // and the edits looked up from them, instead of scanning all edits. The joins are inner ones:
    // an edit without a RenderParams or Media row yields no item.
    return QStringLiteral(
        "SELECT E.Id, MF.FileName, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.Hash, MF.SidecarLastModified, "
        "MF.FileSize, MF.Validity, MF.SidecarValidity, M.CaptureTime, M.WhiteX, M.WhiteY, M.FocusDistance, M.Brightness, "
        "M.CamNeutralR, M.CamNeutralG, M.CamNeutralB, E.Deleted, E.Master, E.VirtualFileId, E.EditedCaptureTime, "
        "E.EditTime, RP.Value, RP.History, E.UncroppedWidth, E.UncroppedHeight, E.Width, E.Height, M.CachedAttributes, "
        "E.CachedAttributes, E.CachedVirtualPaths, M.CaptureOffset FROM FolderEdits FE CROSS JOIN Edits E, MediaFiles MF, Media M, "
        "RenderParams RP WHERE FE.FolderId = :folderId AND FE.EditId=E.Id AND MF.Id=E.MediaFileId AND "
        "MF.Id=M.MediaFileId AND E.Id=RP.EditId");
}

} // namespace DBUtil
