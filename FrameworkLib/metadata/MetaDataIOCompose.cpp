// Composing an item's sidecar from its catalog state: the writing side of
// MetaDataIO.
#include "MetaDataIO.h"

#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "CatalogFieldWriters.h"
#include "CaptureDateTexts.h"
#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "FileSystemWatcher.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaFile.h"
#include "OwnPropertyKeys.h"
#include "PathLock.h"
#include "SidecarBackup.h"
#include "SidecarBytes.h"
#include "SidecarCrop.h"
#include "UserCaptureTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <exception>
#include <memory>
#include <string>

namespace {

constexpr int kWriteAttempts = 4;
constexpr unsigned long kWriteRetrySleepMs = 1000;
// Other writers and readers of one file hold its lock for one read or write.
constexpr int kPathLockWaitMs = 60000;

void log(const QString& message)
{
    LogToConsole(QStringLiteral("WriteItemSideCar: ") + message);
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

bool eligible(const MediaItem& item)
{
    const int validity = item.mediaFile().validity();
    if (validity != MediaFile::kValid && validity != MediaFile::kValidityUnchecked)
        return false;
    // A sidecar the last read refused is looked at again by the write.
    const int sidecarValidity = item.mediaFile().sidecarValidity();
    if (sidecarValidity != MediaFile::kValid && sidecarValidity != MediaFile::kSidecarRefused)
        return false;
    const auto* image = dynamic_cast<const ImageMediaItem*>(&item);
    return !image || (image->pixelWidth() >= 0 && image->pixelHeight() >= 0);
}

QString errorText(int error)
{
    if (error == ENAMETOOLONG)
        return QStringLiteral("the name is longer than its disk allows");
    if (error == EISDIR)
        return QStringLiteral("a folder has that name");
    return QString::fromLocal8Bit(std::strerror(error));
}

bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The errno of opening the sidecar to read it as its read does, never
// through a link, there or in the program's own folders (ELOOP), nor
// through another user's in a shared folder (EACCES); 0 when it opens.
int openError(const QString& path)
{
    const int fd = SidecarBytes::open(path);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Why no file can be made under the sidecar's path, whatever is tried:
// ENAMETOOLONG when its name is longer than the disk of the nearest folder
// there allows, EISDIR when a folder has it; 0 otherwise.
int nameError(const QString& sidecarPath)
{
    const QByteArray path = QFile::encodeName(sidecarPath);
    struct stat status;
    if (::lstat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (errno == ENAMETOOLONG)
        return ENAMETOOLONG;
    QString folder = QFileInfo(sidecarPath).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const int nameBytes = QFile::encodeName(QFileInfo(sidecarPath).fileName()).size();
    return longest > 0 && nameBytes > longest ? ENAMETOOLONG : 0;
}

void eraseKey(Exiv2::XmpData& xmp, const char* key)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end())
        xmp.erase(it);
}

// The edit's crop in the five "crs" values, or none at all. The crop is one
// value of the whole edit; an older edit may hold it in its current layer.
void writeCrop(Exiv2::XmpData& xmp, const ImageMediaItem& image)
{
    const MediaParams& params = image.params();
    const MediaParams::Layer layer = params.currentLayer();
    const auto inLayer = layer.values.constFind(EditKey::CropAndRotation);
    const QVariant text =
        inLayer != layer.values.constEnd() ? inLayer.value() : params.global().values.value(EditKey::CropAndRotation);
    const CropRotateValue crop = text.isValid() ? CropRotateValue(text.toString(), true) : CropRotateValue();
    if (!SidecarCrop::isModified(crop)) {
        for (const char* key : {"Xmp.crs.CropTop", "Xmp.crs.CropLeft", "Xmp.crs.CropBottom", "Xmp.crs.CropRight",
                                "Xmp.crs.CropAngle", "Xmp.crs.HasCrop"})
            eraseKey(xmp, key);
        return;
    }
    const SidecarCrop stored = SidecarCrop::fromUpright(crop, image.orientation(), image.imageSize());
    setXmpFloat(xmp, "Xmp.crs.CropTop", float(stored.top));
    setXmpFloat(xmp, "Xmp.crs.CropLeft", float(stored.left));
    setXmpFloat(xmp, "Xmp.crs.CropBottom", float(stored.bottom));
    setXmpFloat(xmp, "Xmp.crs.CropRight", float(stored.right));
    setXmpFloat(xmp, "Xmp.crs.CropAngle", float(-stored.angle));
}

// The orientation and the uncropped size in the file's orientation, in Exif
// and in XMP: the sidecar keeps an XMP value over the one Exiv2 converts
// from Exif, so both are set. A source without a valid orientation gets none.
void writeOrientationAndSize(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                             const ImageMediaItem& image)
{
    const int orientation = validOrientation(image.orientation());
    const QSize size = sizeInFileOrientation(image.imageSize(), orientation);
    if (orientation == 0) {
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end())
            exif.erase(it);
        eraseKey(xmp, "Xmp.tiff.Orientation");
    } else {
        WriteStandardAttributeInt(xmp, exif, iptc, SA_Orientation, orientation);
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    }
    WriteStandardAttributeInt(xmp, exif, iptc, SA_Width, size.width());
    WriteStandardAttributeInt(xmp, exif, iptc, SA_Height, size.height());
    xmp["Xmp.tiff.ImageWidth"] = std::to_string(size.width());
    xmp["Xmp.tiff.ImageLength"] = std::to_string(size.height());
}

// `dates` are those of the image file itself; without them (the file did not
// open) the source's dates stay as they are.
void compose(Exiv2::Image& image, const VirtualMediaItem& items, const CaptureDateTexts* dates)
{
    const MediaItem& item = *items.item();
    const auto* imageItem = dynamic_cast<const ImageMediaItem*>(&item);
    const ImageMediaItemMetadata values = imageItem ? imageItem->metadata() : ImageMediaItemMetadata();
    Exiv2::XmpData& xmp = image.xmpData();
    Exiv2::ExifData& exif = image.exifData();
    Exiv2::IptcData& iptc = image.iptcData();

    xmp["Xmp.brackenfoldlumivane.image_hash"] = utf8(item.mediaFile().hash().toString());
    WriteCopyName(xmp, values.name);
    WriteColorLabel(xmp, item.colorLabel());
    WritePickFlag(xmp, item.pickFlag());
    setXmpLensName(xmp, values.lensName);
    setXmpCameraSerial(xmp, values.cameraSerial);
    const QVariant offset = values.hasCaptureOffset ? QVariant(values.captureOffset) : QVariant();
    setXmpCaptureTime(xmp, values.captureTime, offset);
    WriteEditedCaptureTime(xmp, values.editedCaptureTime, offset);
    setXmpFocusDistance(xmp, values.focusDistance);
    setXmpBrightness(xmp, values.brightness);
    setKeywords(iptc, xmp, item.virtualPaths());
    // Other programs' lists would show keywords beside the item's.
    if (!item.virtualPaths().keywords().isEmpty())
        RemoveOtherKeywordLists(xmp);
    WriteRating(xmp, exif, iptc, item.starRating());
    WriteStandardAttributeText(xmp, exif, iptc, SA_Title, values.title);
    const auto comment = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
    if (comment != exif.end() && comment->size() != 0 && comment->typeId() == Exiv2::undefined)
        exif.erase(comment);
    WriteStandardAttributeText(xmp, exif, iptc, SA_Description, values.description);
    setVirtualCopies(xmp, items.copies());
    xmp["Xmp.xmp.MetadataDate"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (dates)
        dates->apply(exif, xmp);
    // The capture time the user set goes where other programs read it.
    UserCaptureTime::apply(exif, xmp, iptc, values);
    setWhitePoint(xmp, values.whiteX, values.whiteY, values.hasWhitePoint);
    setCameraNeutral(xmp, values.camNeutral[0], values.camNeutral[1], values.camNeutral[2], values.hasCamNeutral);
    WriteContactName(xmp, exif, iptc, values.contactName);
    WriteContactEmail(xmp, values.contactEmail);
    WriteContactAddress(xmp, values.contactAddress);
    WriteCopyright(xmp, exif, iptc, values.copyright);
    if (imageItem) {
        const MediaParamsHistoryRecord record = imageItem->history().serialize(false);
        WriteRenderParams(xmp, record.params);
        WriteRenderParamsHistory(xmp, record.history);
    }
    xmp["Xmp.brackenfoldlumivane.AlreadyApplied"] = "False";
    xmp["Xmp.crs.AlreadyApplied"] = "False";
    if (imageItem) {
        writeCrop(xmp, *imageItem);
        writeOrientationAndSize(xmp, exif, iptc, *imageItem);
    }
    xmp["Xmp.brackenfoldlumivane.bf_version"] = std::to_string(kOwnSidecarVersion);
}

} // namespace

bool MetaDataIO::OpenExivIfExists(const QFileInfo& file, ImagePtr* image)
{
    if (!file.exists())
        return false;
    ImagePtr opened = OpenExiv(file.absoluteFilePath());
    if (!image)
        return true;
    *image = std::move(opened);
    return bool(*image);
}

FilePathString MetaDataIO::SideCarWritePath(const MediaItem& item)
{
    return BFXmpPathInfo::xmpPathForVersion(item.filePath(), BFXmpPathInfo::XmpCurrentVersion);
}

int MetaDataIO::WriteSideCar(const VirtualMediaItem& item,
                             const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                             const SidecarCommit& commit, SideCarReport* report)
{
    if (!item.isValid())
        return SideCarNullId;
    return WriteItemSideCar(item, SideCarWritePath(*item.item()).toString(), watcher, commit, report);
}

int MetaDataIO::WriteSideCarFromItemData(const MediaItemPtr& itemData,
                                         const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    if (!itemData)
        return SideCarNullId;
    return WriteSideCar(VirtualMediaItem(MediaList{MediaItem::detachedCopy(itemData)}), watcher);
}

int MetaDataIO::WriteItemSideCar(const VirtualMediaItem& items, const QString& destinationPath,
                                 const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                                 const SidecarCommit& commit, SideCarReport* report)
{
    SideCarReport ignored;
    SideCarReport& told = report ? *report : ignored;
    told = SideCarReport();
    if (!items.item() || items.item()->id().isNull())
        return SideCarNullId;
    const MediaItem& item = *items.item();
    const QString mediaPath = item.filePath().toString();
    if (mediaPath.isEmpty() || !QFileInfo(mediaPath).isFile())
        return SideCarNoMediaFile;
    if (!eligible(item))
        return SideCarNotEligible;
    if (const int error = nameError(destinationPath)) {
        log(QStringLiteral("no file can be made at %1: %2; given up").arg(destinationPath, errorText(error)));
        told.error = error;
        told.file = destinationPath;
        return SideCarCannotExist;
    }

    try {
        const BFXmpPathInfo info(item.filePath());
        const QString readPath = info.metadataReadPath();
        bool fromSidecar = info.version() != BFXmpPathInfo::XmpNone;
        ImagePtr image;
        // The image file's own metadata, where a sidecar is the source.
        ImagePtr own;
        OpenNotes notes;
        {
            PathLock readLock(readPath);
            if (fromSidecar && !readLock.tryLock(kPathLockWaitMs)) {
                log(QStringLiteral("%1 stays locked").arg(readPath));
                return SideCarNotWritten;
            }
            if (QFileInfo::exists(readPath))
                image = OpenExiv(readPath, &notes);
            if (fromSidecar && (!image || !notes.xmpLeftOut.isEmpty())) {
                QString why = !notes.refusal.isEmpty() ? notes.refusal : notes.xmpLeftOut;
                why = why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why);
                const int error = openError(readPath);
                if (error != 0 && error != ENOENT) {
                    // What it holds is not known: nothing takes its place.
                    log(QStringLiteral("%1 cannot be read: %2; left as it is").arg(readPath, errorText(error)));
                    told.error = error;
                    told.file = readPath;
                    return SideCarUnreadable;
                }
                if (error == 0 && samePath(readPath, destinationPath)) {
                    // Kept whole beside, under its backup name; the watcher
                    // hears the move as part of this write.
                    if (watcher)
                        watcher->willWriteSideCar(QFileInfo(readPath));
                    const QString keptAs = SidecarBackup::setAside(readPath);
                    if (keptAs.isEmpty()) {
                        const int moveError = errno;
                        log(QStringLiteral("%1 reads as no sidecar%2 and cannot be moved aside: %3; left as it is")
                                .arg(readPath, why, errorText(moveError)));
                        told.error = moveError;
                        told.file = readPath;
                        return SideCarUnreadable;
                    }
                    log(QStringLiteral("%1 reads as no sidecar%2; it is kept as %3 and written anew")
                            .arg(readPath, why, keptAs));
                    told.setAsideAs = keptAs;
                    told.file = readPath;
                } else if (error == 0) {
                    // Another program's (or version's), or the source of a
                    // copy: it stays as it is.
                    log(QStringLiteral("%1 reads as no sidecar%2; it stays as it is, and %3 is composed over the "
                                       "image file")
                            .arg(readPath, why, destinationPath));
                }
                fromSidecar = false;
                image = OpenExiv(mediaPath, &notes);
            }
            if (image && fromSidecar)
                own = OpenExiv(mediaPath);
            if (image && fromSidecar && info.version() == BFXmpPathInfo::XmpBaseName) {
                // This kind of sidecar may lack what the image file holds.
                if (own && own->good()) {
                    addMissingIptc(own->iptcData(), image->iptcData());
                    addMissingXmp(own->xmpData(), image->xmpData());
                    addMissingExif(own->exifData(), image->exifData());
                }
            }
        }
        if (image && !notes.xmpLeftOut.isEmpty())
            log(QStringLiteral("the sidecar of %1 is written without the file's own XMP, which stays in the file "
                               "(%2)")
                    .arg(mediaPath, notes.xmpLeftOut));
        if (!image || !image->good()) {
            log(QStringLiteral("no metadata of %1 to start from").arg(mediaPath));
            return SideCarNotWritten;
        }
        // The dates come from the image file: a sidecar's were made from it,
        // and those of earlier versions were not always its own.
        std::unique_ptr<CaptureDateTexts> dates;
        const ImagePtr& file = fromSidecar ? own : image;
        if (file && file->good())
            dates = std::make_unique<CaptureDateTexts>(file->exifData(), file->xmpData());
        else
            log(QStringLiteral("%1 does not open; the sidecar keeps its dates as they are").arg(mediaPath));
        compose(*image, items, dates.get());

        PathLock writeLock(destinationPath);
        if (!writeLock.tryLock(kPathLockWaitMs)) {
            log(QStringLiteral("%1 stays locked").arg(destinationPath));
            return SideCarNotWritten;
        }
        for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kWriteRetrySleepMs);
            if (CreateSideCarFromMetadata(image, QFileInfo(destinationPath), watcher, commit))
                return SideCarWritten;
            const int error = lastSidecarWriteError();
            told.error = error;
            if (error == ENAMETOOLONG || error == EISDIR) {
                told.file = destinationPath;
                return SideCarCannotExist;
            }
            // A full disk does not empty in a second; the caller waits for room.
            if (error == ENOSPC || error == EDQUOT || error == ELOOP)
                break;
        }
        return SideCarNotWritten;
    } catch (const Exiv2::AnyError& error) {
        log(QStringLiteral("%1: %2").arg(mediaPath, QString::fromUtf8(error.what())));
        return SideCarNotWritten;
    } catch (const std::exception& error) {
        log(QStringLiteral("%1: %2").arg(mediaPath, QString::fromUtf8(error.what())));
        return SideCarFailed;
    } catch (...) {
        log(QStringLiteral("%1: unknown failure").arg(mediaPath));
        return SideCarFailed;
    }
}
