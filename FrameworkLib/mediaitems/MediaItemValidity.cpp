// Why a media item's file cannot be shown, and the badge drawn over its
// thumbnail: one table for both.
#include "MediaItem.h"

#include "AppEnvironment.h"
#include "FileTypes.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>

namespace {

// The media file's type of a layered document.
constexpr int kLayeredDocument = 2;

const char* const kCorrupt = "res:corrupt.png";
const char* const kUnsupportedCamera = "res:unsupported-camera.png";
const char* const kUnsupportedFile = "res:unsupported-file.png";
const char* const kUnsupportedPsd = "res:unsupported-psd.png";

struct Verdict
{
    QString text;
    QString badge;
};

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

bool isCameraKind(const QString& fileName)
{
    const int kind = fileTypeForPath(fileName);
    return kind == 1 || kind == 2 || kind == 7;
}

// Unsupported files: a camera's badge for camera kinds, the file one otherwise.
QString unsupportedBadge(const QString& fileName)
{
    return QString::fromLatin1(isCameraKind(fileName) ? kUnsupportedCamera : kUnsupportedFile);
}

Verdict verdictOf(const MediaItem& item)
{
    const MediaFile& file = item.mediaFile();
    const QString fileName = file.path().fileName();
    if (file.fileType() == kLayeredDocument && AppEnvironment::instance().launchMode() == AppEnvironment::kHostLaunchMode)
        return { tr("Vudivoder files not supported as an external editor"), QString::fromLatin1(kUnsupportedPsd) };
    const int validity = file.validity();
    const bool fileUsable = validity == MediaFile::kValid || validity == MediaFile::kValidityUnchecked;
    if (!item.isNull() && file.sidecarValidity() == MediaFile::kValid && fileUsable)
        return {};
    // Said and badged, though the photograph is still shown from its own
    // file; a fault of the file itself is told first.
    if (fileUsable && file.sidecarValidity() == MediaFile::kSidecarRefused)
        return { tr("Corrupted sidecar file"), QString::fromLatin1(kCorrupt) };
    switch (validity) {
    case 1:
        return { tr("Invalid file"), QString::fromLatin1(kCorrupt) };
    case 2:
        return { isCameraKind(fileName) ? tr("Unsupported camera model") : tr("Unsupported file type"),
                 unsupportedBadge(fileName) };
    case 3:
        return { tr("Corrupted file"), QString::fromLatin1(kCorrupt) };
    case 4:
        return { tr("Missing file"), QString::fromLatin1(kCorrupt) };
    case 6:
        return { tr("Unsupported color model"), unsupportedBadge(fileName) };
    case 7:
        return { QStringLiteral("Image is too large or there is not enough memory"), QString::fromLatin1(kCorrupt) };
    case 9:
        return { tr("Unsupported tiff planar layout"), unsupportedBadge(fileName) };
    case 10:
        return { tr("Unsupported bit depth"), unsupportedBadge(fileName) };
    case 11:
        return { tr("PSD was saved without Maximum Compatibility"), QString::fromLatin1(kUnsupportedPsd) };
    case 12:
        return { tr("PSD is not supported in External Editor mode"), QString::fromLatin1(kUnsupportedPsd) };
    default:
        return {};
    }
}

} // namespace

QString MediaItem::validityMessage() const
{
    return verdictOf(*this).text;
}

bool MediaItem::canBeShown() const
{
    if (validityMessage().isEmpty())
        return true;
    const int validity = mediaFile().validity();
    return !isNull() && (validity == MediaFile::kValid || validity == MediaFile::kValidityUnchecked)
           && mediaFile().sidecarValidity() == MediaFile::kSidecarRefused;
}

QString MediaItem::sidecarNote() const
{
    if (mediaFile().sidecarValidity() != MediaFile::kSidecarRefused)
        return QString();
    return tr("Its sidecar could not be read (empty, damaged or refused): what its own file holds is shown");
}

QString MediaItem::validityBadgePath() const
{
    return verdictOf(*this).badge;
}

QPixmap MediaItem::validityBadge() const
{
    const QString path = validityBadgePath();
    if (path.isEmpty())
        return QPixmap();
    // Loaded on first use and kept for the life of the process.
    // Never freed: pixmaps must not outlive the GUI application at exit.
    static QMutex mutex;
    static auto* badges = new QHash<QString, QPixmap>;
    QMutexLocker locker(&mutex);
    auto badge = badges->find(path);
    if (badge == badges->end())
        badge = badges->insert(path, QPixmap(path));
    return *badge;
}
