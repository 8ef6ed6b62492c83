#include "Importer.h"

#include "BFXmpPathInfo.h"
#include "FileTypes.h"
#include "FileUtils.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaFile.h"
#include "MediaItemsPool.h"
#include "MediaItemsWatcher.h"
#include "MediaParamsHistory.h"
#include "MetaDataIO.h"
#include "FourCharCode.h"
#include "SharedSettings.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <unistd.h>

namespace {

struct HostMask
{
    QMutex mutex;
    std::shared_ptr<ImageMediaItem> item;
};

HostMask& hostMask()
{
    static HostMask mask;
    return mask;
}

std::shared_ptr<ImageMediaItem> hostItem(const QString& name, const IntRect& bounds)
{
    const QSize size(bounds.right - bounds.left, bounds.bottom - bounds.top);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileTypeForPath(name), 1, size);
    item->setMasterId(item->id());
    item->setFolder(QString());
    item->setFileName(name);
    MediaFile file{FilePathString(QString(), name)};
    file.setFileType(fileTypeForPath(name));
    item->setMediaFile(file);
    ImageMediaItemMetadata metadata = item->metadata();
    metadata.captureTime = QDateTime::currentDateTimeUtc();
    item->setMetadata(metadata);
    // All there is to know of it came with the host's image.
    item->setFilled(true);
    return item;
}

// Whether a file is the sidecar of an image: a plain XMP file, or one of the
// forms this program's versions write.
bool isSidecarName(const QString& fileName)
{
    for (int version = BFXmpPathInfo::XmpBaseName; version <= BFXmpPathInfo::XmpCurrentVersion; ++version) {
        const QString suffix = BFXmpPathInfo::xmpExtensionForVersion(BFXmpPathInfo::BFXmpVersion(version));
        if (!suffix.isEmpty() && fileName.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

Importer::Importer()
    : QObject(nullptr)
{
    MediaItem::registerMetaType();
}

Importer::~Importer() = default;

QStringList Importer::nameFilters()
{
    return supportedFileNameFilters();
}

void Importer::addItem(MediaItemPtr mi)
{
    if (auto pool = mediaItemsPool()->pool())
        pool->addVirtualCopy(nullptr, mi);
    else
        LogToConsole(QStringLiteral("Importer: no media items pool; %1 not added").arg(mi ? mi->id().toString() : QString()));
    emit FilesAdded();
}

MediaList Importer::items()
{
    auto pool = mediaItemsPool()->pool();
    return pool ? pool->folderMediaItems(MediaItemsWatcher::allFolders(), true, false, nullptr).first : MediaList();
}

void Importer::addFiles(const QStringList& paths, ImportReport* report)
{
    for (const QString& path : paths)
        addPath(path, report);
}

void Importer::addPath(const QString& path, ImportReport* report)
{
    QStringList added;
    const QFileInfo info(path);
    if (info.isDir())
        addFolder(QDir(info.absoluteFilePath()), added, report);
    else
        addFile(info, added, report);
}

void Importer::addFolder(const QDir& folder, QStringList& added, ImportReport* report)
{
    if (!folder.exists()) {
        if (report) {
            report->problems = true;
            report->paths.append(folder.absolutePath());
        }
        return;
    }
    // QDir lists an unreadable folder as empty: say so instead of passing
    // over its files without a word.
    if (::access(QFile::encodeName(folder.absolutePath()).constData(), R_OK | X_OK) != 0) {
        if (report)
            report->unreadableFolders.append(folder.absolutePath());
        return;
    }
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::NoSort);
    const QSet<QString> supported = supportedExtensionSet();
    for (const QFileInfo& file : files) {
        if (supported.contains(file.suffix().toLower()))
            addFile(file, added, report);
        else if (report && !isSidecarName(file.fileName()))
            report->passedOver.append(file.absoluteFilePath());
    }
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& sub : folders) {
        if (sub.isSymLink())
            continue;
        addFolder(QDir(sub.absoluteFilePath()), added, report);
    }
}

void Importer::addFile(const QFileInfo& file, QStringList& added, ImportReport* report)
{
    if (!file.isFile())
        return;
    const QString path = file.absoluteFilePath();
    if (!supportedExtensionSet().contains(file.suffix().toLower())) {
        if (report) {
            report->problems = true;
            report->paths.append(path);
        }
        return;
    }
    const bool standalone = standalone_ && standalone_();
    if (!standalone && isNonLocalVolume(path)) {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        const int latency = settings.value(QStringLiteral("ImportLatencyMs"), 0).toInt();
        if (latency > 0)
            QThread::msleep(static_cast<unsigned long>(latency));
    }
    addItem(itemForFile(file));
    added.append(path);
}

std::shared_ptr<ImageMediaItem> Importer::itemForFile(const QFileInfo& file)
{
    const QString path = file.absoluteFilePath();
    const int type = fileTypeForPath(path);
    QSize size(-1, -1);
    bool readable = false;
    if (std::shared_ptr<ImageIO2> reader = ImageIO2::create(path))
        readable = reader->readImageSize(size, true).Succeeded() && size.width() > 0 && size.height() > 0;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), type, 1, readable ? size : QSize(-1, -1));
    item->setMasterId(item->id());
    // The folder part ends in '/': metadata reads and the written files'
    // metadata go by folder and name joined.
    MediaFile media{FilePathString(toFolderPath(file.absolutePath()), file.fileName())};
    media.setFileType(type);
    media.setLastModified(file.lastModified());
    media.setFileSize(file.size());
    media.setValidity(readable ? MediaFile::kValid : 1);
    item->setMediaFile(media);
    item->setFolder(file.absolutePath());
    item->setFileName(file.fileName());
    if (readable) {
        // Orientation, capture data, texts, rating, keywords and edit, from
        // the sidecar or the file, as a catalog scan reads them; also what
        // makes the file unusable (an unsupported colour model, say). A file
        // whose metadata alone cannot be read still renders: the image
        // reader has read it, with the size it gave.
        MetaDataIO reader;
        const bool read = reader.PushMetaData(std::static_pointer_cast<MediaItem>(item)) == 1;
        if (!read || !item->imageSize().isValid())
            item->setImageSize(size);
        if (item->mediaFile().validity() == 1)
            item->mediaFile().setValidity(MediaFile::kValid);
    }
    item->setMediaFileValidity(item->mediaFile().validity());
    item->setSidecarValidity(MediaFile::kValid);
    // Read as a catalog scan would fill it: a model may now select it.
    item->setFilled(true);
    return item;
}

void Importer::removeCropAndRotation(MediaParams& edit)
{
    for (int key : {fourCharCode("CrRt"), fourCharCode("CrTx"), fourCharCode("CrAr"), fourCharCode("CRtE")})
        edit.removeValueFromAllLayers(key);
}

void Importer::addHostImage(const IntRect& imageBounds, const IntRect* maskBounds)
{
    auto image = hostItem(ImageIO2::kHostImagePath, imageBounds);
    if (hostImage_) {
        MediaParams edit = hostImage_->params();
        removeCropAndRotation(edit);
        image->setHistory(MediaParamsHistory(edit, QString()));
        if (auto pool = mediaItemsPool()->pool())
            pool->removeVirtualCopies(nullptr, MediaList{hostImage_});
    }
    hostImage_ = image;
    addItem(image);
    auto mask = hostItem(ImageIO2::kHostImageMaskPath, maskBounds ? *maskBounds : imageBounds);
    HostMask& shared = hostMask();
    QMutexLocker locker(&shared.mutex);
    shared.item = mask;
}

std::shared_ptr<ImageMediaItem> Importer::hostMaskItem()
{
    HostMask& shared = hostMask();
    QMutexLocker locker(&shared.mutex);
    return shared.item;
}
