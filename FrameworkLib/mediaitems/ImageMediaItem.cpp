/*
 * Builds image items from ids, file records, file facts or a path, and gives id-based and typed
 * access to their values. Capture data and sizes sit in m_record, while the current edit is held
 * twice, in m_params and inside m_history. The setters keep derived state in step: a new pixel
 * size or a new history works the stored cropped size out again, and a new camera or neutral drops
 * the kept white. Folder and file name are copies of what the media file record says, refreshed
 * after the record changes. Building an item by path needs the file values reader installed
 * beforehand.
 */
#include "ImageMediaItem.h"

#include "CroppedSize.h"
#include "EditParameterKeys.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaItemCodes.h"
#include "MediaItemPropertyID.h"
#include "StatefulDoubleVector2.h"
#include "StatefulDoubleVector3.h"
#include "Stroke.h"
#include "StrokeList.h"

#include <QFileInfo>

namespace {

// The edit history of an item never edited. New items share it until their
// first change, which detaches their own copy: a catalog of many thousand
// items would otherwise hold as many empty edits.
const MediaParamsHistory &emptyHistory()
{
    // Built on the first call, which C++ guarantees happens once even when several threads make
    // items at the same time.
    static const MediaParamsHistory history;
    return history;
}

} // namespace

ImageMediaItem::ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize)
    : MediaItem(id, ImageItem)
    , m_fileType(fileType)
    , m_params(emptyHistory().params())
    , m_history(emptyHistory())
{
    m_record.orientation = orientation;
    // Runs in the body because the cropped size is worked out from *this and m_params, which have
    // to be constructed by then.
    setImageSize(imageSize);
}

ImageMediaItem::ImageMediaItem()
    : ImageMediaItem(QUuid(), 0, 0, QSize(-1, -1))
{
}

// The constructor replaces a null id with a generated one and makes that the master id too, so
// both are written again afterwards. An item asked for with a null id therefore ends with a null
// id and a null master id.
std::shared_ptr<ImageMediaItem> ImageMediaItem::createData(const QUuid &id, const FolderString &folder,
                                                           const QString &fileName)
{
    MediaFile file{ FilePathString(folder.toString(), fileName) };
    file.setFileType(fileTypeForPath(fileName));
    auto item = std::make_shared<ImageMediaItem>(file, id);
    // The record's own id, null included.
    item->setId(id);
    item->setMasterId(id);
    return item;
}

// The orientation at capture stays 0 (not known) until the file is read.
ImageMediaItem::ImageMediaItem(const MediaFile &file, const QUuid &id)
    : ImageMediaItem(id.isNull() ? QUuid::createUuid() : id, file.fileType(), 0, QSize(-1, -1))
{
    // Takes the id the item ended up with, not the parameter: the parameter may be null, in which
    // case a new id was generated in the initialiser.
    setMasterId(this->id());
    setMediaFile(file);
    m_folder = file.path().folder();
    m_fileName = file.path().fileName();
}

namespace {

// Gathers the facts into a file record first, so that the constructor can delegate to the one
// taking a record. The type follows from the name alone; the file is not opened.
MediaFile recordOfFacts(const FolderString &folder, const QString &fileName, const QDateTime &lastModified,
                        qint64 fileSize)
{
    MediaFile file{ FilePathString(folder.toString(), fileName) };
    file.setFileType(fileTypeForPath(fileName));
    file.setLastModified(lastModified);
    file.setFileSize(fileSize);
    return file;
}

} // namespace

ImageMediaItem::ImageMediaItem(const FolderString &folder, const QString &fileName, const QDateTime &lastModified,
                               qint64 fileSize)
    : ImageMediaItem(recordOfFacts(folder, fileName, lastModified, fileSize), QUuid())
{
}

ImageMediaItem::ImageMediaItem(const FolderString &folder, const QString &fileName, const QSize &uncroppedSize,
                               const QDateTime &lastModified)
    : ImageMediaItem(folder, fileName, lastModified, -1)
{
    // The item starts with the empty edit and an unknown size of (-1, -1); setting the known size
    // here also fills the stored cropped size.
    setImageSize(uncroppedSize);
    setFilled(true);
}

namespace {

ImageMediaItem::FileValuesReader &fileValuesReader()
{
    // Holds an empty function until installFileValuesReader() assigns one. Access is not locked,
    // so the installation has to come before other threads build items by path.
    static ImageMediaItem::FileValuesReader reader;
    return reader;
}

} // namespace

void ImageMediaItem::installFileValuesReader(FileValuesReader reader)
{
    fileValuesReader() = std::move(reader);
}

// A relative path is made absolute for the folder. The item is first built from the file system's
// facts with file size -1, and then handed to the reader, which fills it in place.
ImageMediaItem::ImageMediaItem(const QString &path)
    : ImageMediaItem(FolderString(QFileInfo(path).absolutePath()), QFileInfo(path).fileName(),
                     QFileInfo(path).lastModified(), -1)
{
    const FileValuesReader &reader = fileValuesReader();
    bool read = false;
    if (reader)
        read = reader(*this);
    else
        LogToConsole(QStringLiteral("[Error] - no reader of file values is installed: %1 is not read").arg(path));
    // A missing reader counts as a failed read, so it also ends in validity 1. A 2 set by the
    // reader is kept, because it says more than the general failure would.
    if (!read && mediaFileValidity() != 2)
        setMediaFileValidity(1);
    // Set after a failed read as well: the attempt is over, and the validity tells how it went.
    setFilled(true);
}

ImageMediaItemMetadata ImageMediaItem::metadata() const
{
    ImageMediaItemMetadata m;
    const MediaItemTexts &t = texts();
    m.name = t.name;
    m.title = t.title;
    m.description = t.description;
    m.copyright = t.copyright;
    m.contactName = t.contactName;
    m.contactAddress = t.contactAddress;
    m.contactEmail = t.contactEmail;
    const Data &r = m_record;
    m.captureTime = r.captureTime;
    m.hasCaptureOffset = r.hasCaptureOffset;
    m.captureOffset = r.captureOffset;
    m.editedCaptureTime = r.editedCaptureTime;
    m.exposureTime = r.exposureTime;
    m.fNumber = r.fStop;
    m.iso = r.iso;
    m.focalLength = r.focalLength;
    m.cameraMake = r.cameraMake;
    m.cameraModel = r.cameraModel;
    m.cameraSerial = r.cameraSerial;
    m.lensName = r.lensName;
    m.focalLength35mm = r.focalLength35mm;
    m.flash = r.flash;
    m.cameraProfileVersion = r.auxiliaryText;
    m.focusDistance = r.focusDistance;
    m.brightness = r.brightness;
    // This flag lives beside the record, not in it, so code that copies or replaces m_record has
    // to carry it separately.
    m.hasBrightness = m_hasBrightness;
    m.hasWhitePoint = r.whiteXY.isSet();
    m.whiteX = r.whiteXY.x;
    m.whiteY = r.whiteXY.y;
    m.hasCamNeutral = r.camNeutral.isSet();
    m.camNeutral[0] = float(r.camNeutral.x);
    m.camNeutral[1] = float(r.camNeutral.y);
    m.camNeutral[2] = float(r.camNeutral.z);
    return m;
}

// The counterpart of metadata(): texts go to the common item data, the rest into the record.
// Values are replaced as a whole, so an empty field in the argument empties the item's field.
// Sizes, orientation and the edit are not touched.
void ImageMediaItem::setMetadata(const ImageMediaItemMetadata &m)
{
    MediaItemTexts t;
    t.name = m.name;
    t.title = m.title;
    t.description = m.description;
    t.copyright = m.copyright;
    t.contactName = m.contactName;
    t.contactAddress = m.contactAddress;
    t.contactEmail = m.contactEmail;
    setTexts(t);
    Data &r = m_record;
    r.captureTime = m.captureTime;
    r.hasCaptureOffset = m.hasCaptureOffset;
    // Without the flag the offset is stored as 0, whatever the argument holds, so a stale number
    // cannot travel on with the item.
    r.captureOffset = m.hasCaptureOffset ? m.captureOffset : 0;
    r.editedCaptureTime = m.editedCaptureTime;
    r.exposureTime = m.exposureTime;
    r.fStop = m.fNumber;
    r.iso = m.iso;
    r.focalLength = m.focalLength;
    r.cameraMake = m.cameraMake;
    r.cameraModel = m.cameraModel;
    r.cameraSerial = m.cameraSerial;
    r.lensName = m.lensName;
    r.focalLength35mm = m.focalLength35mm;
    r.flash = m.flash;
    r.auxiliaryText = m.cameraProfileVersion;
    r.focusDistance = m.focusDistance;
    r.brightness = m.brightness;
    m_hasBrightness = m.hasBrightness;
    // The third value is the state that metadata() asks for with isSet(): 1 for a recorded point,
    // 0 for none. The coordinates are stored either way.
    r.whiteXY = StatefulDoubleVector2{ m.whiteX, m.whiteY, m.hasWhitePoint ? 1 : 0 };
    r.camNeutral = StatefulDoubleVector3{ m.camNeutral[0], m.camNeutral[1], m.camNeutral[2], m.hasCamNeutral ? 1 : 0 };
    r.derivedWhiteXY = StatefulDoubleVector2();
}

// The copy owns its own record, edit and history. A hover edit is shared through its pointer,
// which is harmless to the original because it points to const parameters.
MediaItemPtr ImageMediaItem::clone() const
{
    return std::make_shared<ImageMediaItem>(*this);
}

void ImageMediaItem::resetEdits()
{
    MediaItem::resetEdits();
    // Replaces the history and the current edit together, and works the cropped size out again for
    // the uncropped picture.
    setHistory(MediaParamsHistory());
}

void ImageMediaItem::copyFileAndEditData(const MediaItem& other)
{
    MediaItem::copyFileAndEditData(other);
    // Read from this item's own record, which the base call has just replaced; before that call
    // they would give the old name.
    m_folder = mediaFile().path().folder();
    m_fileName = mediaFile().path().fileName();
    const auto* image = dynamic_cast<const ImageMediaItem*>(&other);
    // Another kind of item has no image values to give, so this item keeps its edit, record and
    // sizes and only the common data changes.
    if (!image)
        return;
    m_fileType = image->m_fileType;
    m_params = image->m_params;
    m_history = image->m_history;
    // Brings the stored cropped size along with the edit it belongs to, so nothing is worked out
    // again. The hover edit is not copied.
    m_record = image->m_record;
    // The white kept for the camera's own profile is dropped and derived again when next needed.
    m_record.derivedWhiteXY = StatefulDoubleVector2();
    m_hasBrightness = image->m_hasBrightness;
    m_loaded = image->m_loaded;
}

// With a file record the change goes through setProperty(), which renames the record and then
// refreshes m_fileName from it. Writing only the member would let the two disagree.
QVariant ImageMediaItem::setFileName(const QString &name)
{
    if (!mediaFile().path().isEmpty())
        return setProperty(MPR_FileName, name);
    const QString previous = m_fileName;
    m_fileName = name;
    return previous;
}

QVariant ImageMediaItem::setFolder(const QString &folder)
{
    if (!mediaFile().path().isEmpty())
        return setProperty(MPR_Path, folder);
    const QString previous = m_folder;
    m_folder = folder;
    return previous;
}

// Folder "/a/b" and "/a/b/" both give "/a/b/x.jpg" for the name "x.jpg". An empty folder gives the
// bare name, with no leading '/'.
QString ImageMediaItem::filePath() const
{
    if (m_folder.isEmpty() || m_folder.endsWith(QLatin1Char('/')))
        return m_folder + m_fileName;
    return m_folder + QLatin1Char('/') + m_fileName;
}

bool ImageMediaItem::supportsProperty(int id) const
{
    // Only the white point needs the name.
    if (id != MPR_WhiteXY)
        return true;
    // The media file's name; items made without a file record keep only their own.
    const QString recorded = mediaFile().path().fileName();
    return supportsProperty(id, recorded.isEmpty() ? m_fileName : recorded);
}

bool ImageMediaItem::supportsProperty(int id, const QString& fileName)
{
    if (id != MPR_WhiteXY)
        return true;
    const int type = fileTypeForPath(fileName);
    return type == 1 || type == 2 || type == 7;
}

QVariant ImageMediaItem::property(int id) const
{
    switch (id) {
    // Answered ahead of the record and the base class, since the value may come from either of two
    // places; type 0 in the file record means it has none to offer.
    case MPR_FileType:
        // The file record's type; an item made without one keeps its own.
        return mediaFileTypeVariant(mediaFile().fileType() != 0 ? mediaFile().fileType() : m_fileType);
    case MPR_OverallValidity:
        return overallValidityVariant(overallValidity());
    case MPR_FileValidity:
        return mediaFileValidityVariant(mediaFileValidity());
    case MPR_SidecarValidity:
        return sidecarValidityVariant(sidecarValidity());
    case MPR_Dimensions:
        // The stored size: unknown (-1 x -1) while the crop is not worked out.
        return m_record.croppedSize;
    case MPR_EditHistory:
        return QVariant::fromValue(m_history);
    default:
        if (Data::holds(id))
            return m_record.property(id);
        return MediaItem::property(id);
    }
}

QVariant ImageMediaItem::setProperty(int id, const QVariant& value)
{
    if (Data::holds(id)) {
        // The record already holds the new value when the switch below runs, so the old one is
        // passed on where a comparison is needed.
        const QVariant previous = m_record.setProperty(id, value);
        switch (id) {
        case MPR_UncroppedSize:
            followUncroppedSize(previous.toSize());
            break;
        case MPR_Brightness:
            // An invalid QVariant clears the flag, which is how a brightness is marked as not
            // recorded.
            m_hasBrightness = value.isValid();
            break;
        case MPR_CamNeutral:
        case MPR_CameraMake:
        case MPR_CameraModel:
            // Another neutral or camera makes another white.
            m_record.derivedWhiteXY = StatefulDoubleVector2();
            break;
        default:
            break;
        }
        return previous;
    }
    // Read before the write, as it is the return value of the cases below.
    const QVariant previous = property(id);
    switch (id) {
    case MPR_FileName:
    case MPR_FilePath:
    case MPR_Path:
        MediaItem::setProperty(id, value);
        // A change of any of the three ids can alter both parts, so both are taken from the record
        // again.
        m_folder = mediaFile().path().folder();
        m_fileName = mediaFile().path().fileName();
        return previous;
    case MPR_FileValidity:
        setMediaFileValidity(value.toInt());
        return previous;
    case MPR_SidecarValidity:
        setSidecarValidity(value.toInt());
        return previous;
    case MPR_EditHistory:
        setHistory(value.value<MediaParamsHistory>());
        return previous;
    default:
        return MediaItem::setProperty(id, value);
    }
}

QHash<int, QVariant> ImageMediaItem::searchableProperties() const
{
    QHash<int, QVariant> values = MediaItem::searchableProperties();
    for (int id : { MPR_CameraMake, MPR_CameraModel, MPR_LensName, MPR_35mmFocalLength,
                    MPR_FocalLength, MPR_ExposureTime, MPR_ISO, MPR_FStop, MPR_CameraSerial, MPR_CameraProfileVersion,
                    MPR_CaptureTime, MPR_EditedCaptureTime })
        values.insert(id, property(id));
    // Tells of the stored current edit; a hover edit does not make an item count as edited.
    values.insert(MPR_HasEdits, m_params.hasEdits());
    return values;
}

MediaParamsHistory ImageMediaItem::setHistory(const MediaParamsHistory &history)
{
    MediaParamsHistory previous = m_history;
    m_history = history;
    // m_params is a separate copy of the history's current edit. Writing into params() afterwards
    // does not reach the history, which is why crop changes go through writeCurrentEdit().
    m_params = history.params();
    // A new edit may crop differently: the grid and the preview size the
    // item by its cropped size.
    updateCropCache(0);
    return previous;
}

void ImageMediaItem::setImageSize(const QSize &size)
{
    const QSize previous = m_record.uncroppedSize;
    m_record.uncroppedSize = size;
    followUncroppedSize(previous);
}

void ImageMediaItem::followUncroppedSize(const QSize &previous)
{
    // An unchanged size leaves the stored cropped size alone, including one set through
    // setCroppedSize(). Writing 6000 x 4000 over 6000 x 4000 does nothing; writing it over (-1,
    // -1) works the crop out.
    if (m_record.uncroppedSize == previous)
        return;
    // A side of 0 counts as known; only a negative one makes the cropped size unknown.
    const bool valid = m_record.uncroppedSize.width() >= 0 && m_record.uncroppedSize.height() >= 0;
    m_record.croppedSize = valid ? croppedSizeOfEdit() : QSize(-1, -1);
}

// Tries the stored size, then the edit's size for a renderable item whose sidecar is not plainly
// valid, then the full pixel size. The second step is computed on each call and not stored, so it
// follows later edits by itself.
QSize ImageMediaItem::croppedSize() const
{
    if (m_record.croppedSize.isValid())
        return m_record.croppedSize;
    if (sidecarValidity() != MediaFile::kValid && isRenderable())
        return croppedSizeOfEdit();
    return m_record.uncroppedSize;
}

QSize ImageMediaItem::croppedSizeOfEdit() const
{
    return croppedSizeForParams(*this, m_params);
}

void ImageMediaItem::updateCropCache(int key)
{
    // Key 0 always recomputes; only a single key needs the (costly) look at
    // which crop handling the edit uses.
    if (key != 0) {
        const bool legacy = m_params.needsLegacyCropHandling();
        // Which keys shape the crop depends on the edit: under legacy handling the crop switch and
        // the crop rectangle, otherwise the transform alone. A Transform change in a legacy edit
        // thus leaves the stored size as it is.
        const bool concernsCrop
            = legacy ? (key == EditKey::CropEnable || key == EditKey::CropAndRotation) : key == EditKey::Transform;
        if (!concernsCrop)
            return;
    }
    // Any sidecar fault leaves no stored size, though a refused sidecar
    // still lets the item render (croppedSize() works its size out).
    const bool showable = overallValidity() == 0 && pixelWidth() >= 0 && pixelHeight() >= 0;
    m_record.croppedSize = showable ? croppedSizeOfEdit() : QSize(-1, -1);
}

bool ImageMediaItem::setCropEnabled(bool enabled)
{
    const bool previous = m_params.value(EditKey::CropEnable).toBool();
    writeCurrentEdit(EditKey::CropEnable, enabled);
    // Has to follow the write, because the size is worked out from m_params.
    m_record.croppedSize = croppedSizeOfEdit();
    return previous;
}

QString ImageMediaItem::setCropRect(const QString &rect)
{
    const QString previous = m_params.value(EditKey::CropAndRotation).toString();
    writeCurrentEdit(EditKey::CropAndRotation, rect);
    m_record.croppedSize = croppedSizeOfEdit();
    return previous;
}

QString ImageMediaItem::setCropAspect(const QString &aspect)
{
    const QString previous = m_params.value(EditKey::AspectRatio).toString();
    // No size is worked out here: the proportions alone do not change the crop rectangle.
    writeCurrentEdit(EditKey::AspectRatio, aspect);
    return previous;
}

void ImageMediaItem::writeCurrentEdit(int key, const QVariant &value)
{
    // The history is what the catalog and the sidecar store: a crop written
    // into params() alone would be lost with the next save.
    m_params.setValue(key, value);
    m_history.setValue(key, value);
}

bool ImageMediaItem::hasSegmentationRegions() const
{
    // Looks at the layers of the current edit, not of a hover edit, and stops at the first match.
    // A layer without brush strokes gives an invalid variant and is passed over before its strokes
    // are parsed.
    for (int i = 0; i < m_params.layerCount(); ++i) {
        const QVariant strokes = m_params.layer(i).values.value(EditKey::BrushStrokes);
        if (!strokes.isValid())
            continue;
        if (StrokeList::fromVariant(strokes).indexOfFirst(Stroke::SegmentationKind) >= 0)
            return true;
    }
    return false;
}
