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

} // namespace

void addCaptureValues(Values& values, const ImageMediaItem& image, DBIdProvider& ids, DBUtil::AttributeLists& lists);

void storeLists(Values& values, const DBUtil::AttributeLists& lists)
{
    values.insert(QStringLiteral(":attribvalueid"), lists.newIds);
    values.insert(QStringLiteral(":attribid"), lists.newAttributeIds);
    values.insert(QStringLiteral(":attribvalue"), lists.newValues);
    values.insert(QStringLiteral(":mediavalueid"), lists.mediaValueIds);
    values.insert(QStringLiteral(":editvalueid"), lists.editValueIds);
}

// The text SQLite's Qt driver would make of the time when binding it, made
// here on the thread that builds the values rather than on the writer's.
QVariant utc(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant(QVariant::DateTime);
    return time.toTimeSpec(Qt::UTC).toString(Qt::ISODateWithMs);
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
        if (!item.isMaster())
            lists = DBUtil::AttributeLists();
    }
    values.insert(QStringLiteral(":cachededitattributes"), DBUtil::cachedEditAttributesString(*image, ids, lists));
    storeLists(values, lists);
}

void addVirtualPaths(Values& values, const MediaItem& item, const DBIdProvider& ids)
{
    QVariantList pathIds;
    values.insert(QStringLiteral(":cachedvirtualpaths"), DBUtil::cachedVirtualPathsString(item, ids, pathIds));
    values.insert(QStringLiteral(":virtualpatheditids"), pathIds);
    values.insert(QStringLiteral(":searchvirtualpaths"), DBUtil::searchVirtualPathsString(item));
}

void addCaptureValues(Values& values, const ImageMediaItem& image, DBIdProvider& ids, DBUtil::AttributeLists& lists)
{
    const ImageMediaItemMetadata& m = image.metadata();
    values.insert(QStringLiteral(":capturetime"), utc(m.captureTime));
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
