/*
 * Turns one media item into the named values that SQL statements bind, adding them to a hash the
 * caller owns; inserting a name again replaces its value. Identity, media-file, edit and media
 * values come from separate functions, so a caller combines those it needs. An AttributeLists is
 * handed along while the cached attribute texts are built, and storeLists puts it under its names
 * last.
 */
#include "DBItemValues.h"

#include "DBIdProvider.h"
#include "DBUtil.h"
#include "ImageMediaItem.h"

namespace DBItemValues {

namespace {

QVariant nullDouble()
{
    return QVariant(QVariant::Double);
}

// Writes `value` as `width` decimal digits, leading zeros included.
char* putDigits(char* at, int value, int width)
{
    // Fills from the last digit back: 7 with width 3 gives "007". Digits beyond the width are lost
    // (12345 with width 4 gives "2345") and a negative value gives no digits, so callers keep the
    // value in range.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
    return at + width;
}

} // namespace

void addCaptureValues(Values& values, const ImageMediaItem& image, DBIdProvider& ids, DBUtil::AttributeLists& lists);

// Copies the lists as they stand, so it has to come after the last call that adds to them. Empty
// lists are inserted too, which leaves none of the five names unset.
void storeLists(Values& values, const DBUtil::AttributeLists& lists)
{
    values.insert(QStringLiteral(":attribvalueid"), lists.newIds);
    values.insert(QStringLiteral(":attribid"), lists.newAttributeIds);
    values.insert(QStringLiteral(":attribvalue"), lists.newValues);
    values.insert(QStringLiteral(":mediavalueid"), lists.mediaValueIds);
    values.insert(QStringLiteral(":editvalueid"), lists.editValueIds);
}

// The text SQLite's Qt driver would make of the time when binding it
// (ISO 8601 in UTC with milliseconds, "2026-05-01T10:00:00.000Z"; none for a
// year past four digits), made here on the thread that builds the values
// rather than on the writer's. Every item has several: they are written out
// digit by digit rather than through the formatted conversion.
QVariant utc(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant(QVariant::DateTime);
    const QDateTime inUtc = time.toTimeSpec(Qt::UTC);
    int year = 0;
    int month = 0;
    int day = 0;
    inUtc.date().getDate(&year, &month, &day);
    // The year is judged after the conversion: 9999-12-31 23:30 at UTC-1 is already in year 10000
    // and gives a null string. The check also keeps putDigits to four digits.
    if (year < 0 || year > 9999)
        return QString();
    const QTime clock = inUtc.time();
    // Exactly the 24 characters of the result, 17 digits and 7 separators, with no room for a
    // closing zero; the length is therefore passed to fromLatin1 below.
    char text[24];
    char* at = putDigits(text, year, 4);
    *at++ = '-';
    at = putDigits(at, month, 2);
    *at++ = '-';
    at = putDigits(at, day, 2);
    *at++ = 'T';
    at = putDigits(at, clock.hour(), 2);
    *at++ = ':';
    at = putDigits(at, clock.minute(), 2);
    *at++ = ':';
    at = putDigits(at, clock.second(), 2);
    *at++ = '.';
    at = putDigits(at, clock.msec(), 3);
    *at++ = 'Z';
    return QString::fromLatin1(text, int(at - text));
}

void addIdentity(Values& values, const MediaItem& item)
{
    const FilePathString& path = item.mediaFile().path();
    values.insert(QStringLiteral(":id"), item.id().toString());
    values.insert(QStringLiteral(":path"), DBUtil::folderPathWithSlash(path.folder()));
    values.insert(QStringLiteral(":filename"), path.fileName());
    values.insert(QStringLiteral(":searchpath"), DBUtil::searchPathString(path.folder()));
    values.insert(QStringLiteral(":searchfilename"), DBUtil::searchFileNameString(path.fileName()));
    values.insert(QStringLiteral(":lastmodified"), utc(item.mediaFile().lastModified()));
}

void addMediaFile(Values& values, const MediaItem& item)
{
    const MediaFile& file = item.mediaFile();
    values.insert(QStringLiteral(":filetype"), file.fileType());
    values.insert(QStringLiteral(":scannerversion"), file.scannerVersion());
    values.insert(QStringLiteral(":sidecarlastmodified"), utc(file.sidecarLastModified()));
    values.insert(QStringLiteral(":hash"), file.hash().toString());
    // The seed is fixed at 0 because the value is stored: with a seed that changes per process,
    // the same file hash would give another number in the next run.
    values.insert(QStringLiteral(":minihash"), qHash(file.hash(), 0));
    values.insert(QStringLiteral(":filesize"), file.fileSize());
    values.insert(QStringLiteral(":mfvalidity"), file.validity());
    values.insert(QStringLiteral(":scvalidity"), file.sidecarValidity());
}

void addEdit(Values& values, const MediaItem& item, DBIdProvider& ids, bool withMedia)
{
    values.insert(QStringLiteral(":master"), item.masterId().toString());
    values.insert(QStringLiteral(":ismaster"), item.isMaster());
    values.insert(QStringLiteral(":virtualfileid"),
                  item.virtualFileId().isRoot() ? QVariant(QVariant::String) : QVariant(item.virtualFileId().toString()));
    values.insert(QStringLiteral(":edittime"), utc(item.editTime()));
    addVirtualPaths(values, item, ids);

    const auto* image = dynamic_cast<const ImageMediaItem*>(&item);
    // Other items end here with the values above; the names below, the five attribute lists among
    // them, are then not added.
    if (!image)
        return;
    const MediaParamsHistoryRecord stored = image->history().serialize(true);
    values.insert(QStringLiteral(":params_value"), stored.params);
    values.insert(QStringLiteral(":params_history"), stored.history);
    values.insert(QStringLiteral(":hasedits"), image->params().hasEdits());
    const ImageMediaItemMetadata& m = image->metadata();
    values.insert(QStringLiteral(":editedcapturetime"), utc(m.editedCaptureTime));
    values.insert(QStringLiteral(":uncroppedsize"), image->imageSize());
    values.insert(QStringLiteral(":size"), image->croppedSize());
    values.insert(QStringLiteral(":attributes"), DBUtil::searchAttributesString(*image));

    DBUtil::AttributeLists lists;
    if (withMedia) {
        addCaptureValues(values, *image, ids, lists);
        // For an item that is not a master, what the media attributes added to the lists is
        // dropped, while the capture values and :cachedmediaattributes stay in values. The lists
        // then hold just what the edit attributes add.
        if (!item.isMaster())
            lists = DBUtil::AttributeLists();
    }
    values.insert(QStringLiteral(":cachededitattributes"), DBUtil::cachedEditAttributesString(*image, ids, lists));
    storeLists(values, lists);
}

void addVirtualPaths(Values& values, const MediaItem& item, const DBIdProvider& ids)
{
    QVariantList pathIds;
    // Fills pathIds as well, so the list can be inserted only after this call.
    values.insert(QStringLiteral(":cachedvirtualpaths"), DBUtil::cachedVirtualPathsString(item, ids, pathIds));
    values.insert(QStringLiteral(":virtualpatheditids"), pathIds);
    values.insert(QStringLiteral(":searchvirtualpaths"), DBUtil::searchVirtualPathsString(item));
}

void addCaptureValues(Values& values, const ImageMediaItem& image, DBIdProvider& ids, DBUtil::AttributeLists& lists)
{
    const ImageMediaItemMetadata& m = image.metadata();
    values.insert(QStringLiteral(":capturetime"), utc(m.captureTime));
    // The flag decides, not the number: an offset of 0 is a value of its own and differs from
    // none.
    values.insert(QStringLiteral(":captureoffset"), m.hasCaptureOffset ? QVariant(m.captureOffset) : QVariant(QVariant::Int));
    values.insert(QStringLiteral(":whitex"), m.hasWhitePoint ? QVariant(m.whiteX) : nullDouble());
    values.insert(QStringLiteral(":whitey"), m.hasWhitePoint ? QVariant(m.whiteY) : nullDouble());
    values.insert(QStringLiteral(":focusdistance"), m.focusDistance);
    values.insert(QStringLiteral(":brightness"), m.brightness);
    const char* neutral[] = { ":camneutralr", ":camneutralg", ":camneutralb" };
    for (int i = 0; i < 3; ++i)
        values.insert(QString::fromLatin1(neutral[i]), m.hasCamNeutral ? QVariant(m.camNeutral[i]) : nullDouble());
    values.insert(QStringLiteral(":cachedmediaattributes"), DBUtil::cachedMediaAttributesString(image, ids, lists));
}

// Gives the media values without the edit ones. Called after addEdit on the same values, it would
// replace the five lists, and with them the edit's attribute ids.
void addMediaValues(Values& values, const MediaItem& item, DBIdProvider& ids)
{
    const auto* image = dynamic_cast<const ImageMediaItem*>(&item);
    if (!image)
        return;
    DBUtil::AttributeLists lists;
    addCaptureValues(values, *image, ids, lists);
    values.insert(QStringLiteral(":attributes"), DBUtil::searchAttributesString(*image));
    storeLists(values, lists);
}

} // namespace DBItemValues
