#include "MediaCache.h"
#include "TextureLibrary.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>
#include <cstring>
#include <new>

#include "ImageIO2.h"
#include "ReadImageOptions.h"
#include "ReadImageResult.h"
#include "CropAndRotationParameters.h"
#include "CropRotateValue.h"
#include "RunProcessOverlayPipeline.h"
#include "SplitOverlayAngle.h"
#include "WholeLocalPath.h"

namespace {

QReadWriteLock& overlayLock()
{
    static QReadWriteLock lock;
    return lock;
}

// Overlay path -> the identity under which its renders sit in the source lane.
QHash<QString, QUuid>& overlayIdentities()
{
    static QHash<QString, QUuid> identities;
    return identities;
}

QStringList& textureFolders()
{
    static QStringList folders;
    return folders;
}

QUuid identityFor(const QString& path)
{
    {
        QReadLocker locker(&overlayLock());
        auto it = overlayIdentities().constFind(path);
        if (it != overlayIdentities().constEnd())
            return it.value();
    }
    QWriteLocker locker(&overlayLock());
    auto it = overlayIdentities().find(path);
    if (it == overlayIdentities().end())
        it = overlayIdentities().insert(path, QUuid::createUuid());
    return it.value();
}

bool isLandscape(int width, int height)
{
    return width >= height;
}

}  // namespace

void MediaCache::setTextureFolders(const QStringList& folders)
{
    QWriteLocker locker(&overlayLock());
    textureFolders() = folders;
}

QString MediaCache::resolveOverlayPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (isWholeLocalPath(path.toUtf8().toStdString()))
        return path;
    // Qt counts ":name" (its resources) and "//host" as absolute; no texture
    // is shipped as a resource, and these never name a texture folder's file.
    if (QDir::isAbsolutePath(path))
        return QString();
    QStringList folders;
    {
        QReadLocker locker(&overlayLock());
        folders = textureFolders();
    }
    // Read at each call: a changed user folder counts at once, in a window
    // and in a run without one (a batch, a plug-in) alike.
    if (folders.isEmpty())
        folders = textureSearchFolders();
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QFileInfo candidate(QDir(root).filePath(path));
        const QString resolved = candidate.canonicalFilePath();
        // A preset's "../" must not reach outside the textures folders.
        if (!resolved.isEmpty() && resolved.startsWith(root + QLatin1Char('/')) && candidate.isFile())
            return resolved;
    }
    return QString();
}

QString MediaCache::overlayKey(int fitMode, int width, int height, int quarterTurnFlag, bool flipHorizontal,
                               bool flipVertical, float scale, float angle, float offsetX, float offsetY, bool enlargeForRotation)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The target, the fit, the flips, scale, angle, offset and enlarging;
    // then the quarter-turn flag, which picks the turn's direction and so
    // gives another overlay too.
    stream << qint32(width) << qint32(height) << qint32(fitMode) << flipHorizontal << flipVertical << scale << angle
           << offsetX << offsetY << enlargeForRotation << qint32(quarterTurnFlag);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64());
}

bool MediaCache::readOverlayImage(const QString& path, QSize size, BFImageBufferPtr& out) const
{
    try {
        auto readFitted = [this](const QString& file, QSize wanted, BFImageBufferPtr& raster) {
            std::shared_ptr<ImageIO2> reader = createReader(file);
            if (!reader)
                return false;
            QSize own;
            if (!reader->readImageSize(own, true).Succeeded() || own.isEmpty())
                return false;
            if (isLandscape(own.width(), own.height()) != isLandscape(wanted.width(), wanted.height()))
                wanted.transpose();
            ReadImageOptions options;
            options.requestedWidth = wanted.width();
            options.requestedHeight = wanted.height();
            return reader->readImage(raster, options).Succeeded() && raster;
        };

        BFImageBufferPtr rgb;
        if (!readFitted(path, size, rgb))
            return false;
        if (rgb->organization.hasAlpha) {
            out = rgb;
            return true;
        }
        QString alphaPath = path;
        alphaPath.remove(QStringLiteral("_rgb.jpg"));
        alphaPath += QStringLiteral("_alpha.jpg");
        BFImageBufferPtr alpha;
        if (!QFileInfo::exists(alphaPath) || !readFitted(alphaPath, size, alpha) || alpha->area != rgb->area ||
            alpha->bytesPerSample != rgb->bytesPerSample || rgb->organization.IsPlanar()) {
            out = rgb;
            return true;
        }
        PixelOrganization org(rgb->organization, true);
        auto joined = std::make_shared<BFImageBuffer>(org, rgb->area, rgb->bytesPerSample, rgb->userFlag);
        joined->maxValue = rgb->maxValue;
        const int bps = rgb->bytesPerSample;
        const int colours = rgb->organization.totalChannels;
        const int alphaIndex = org.AlphaIndex();
        const int start = org.ColorStart();
        for (int y = 0; y < rgb->Height(); ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(rgb->data) + int64_t(y) * rgb->rowStride;
            const uint8_t* mask = static_cast<const uint8_t*>(alpha->data) + int64_t(y) * alpha->rowStride;
            uint8_t* dst = static_cast<uint8_t*>(joined->data) + int64_t(y) * joined->rowStride;
            for (int x = 0; x < rgb->Width(); ++x) {
                std::memcpy(dst + x * joined->pixelStride + start * bps, src + x * rgb->pixelStride, size_t(colours * bps));
                std::memcpy(dst + x * joined->pixelStride + alphaIndex * bps, mask + x * alpha->pixelStride, size_t(bps));
            }
        }
        out = joined;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int MediaCache::loadOverlay(const QString& path, int fitMode, int width, int height, int quarterTurnFlag,
                            bool flipHorizontal, float scale, float angle, bool flipVertical, float offsetX,
                            float offsetY, BFImageBufferPtr& overlay, const std::shared_ptr<ProgressAbortDelegate>& abort,
                            bool enlargeForRotation)
{
    overlay.reset();
    if (width <= 0 || height <= 0)
        return 0;
    const QUuid identity = identityFor(path);
    const QString key = overlayKey(fitMode, width, height, quarterTurnFlag, flipHorizontal, flipVertical, scale, angle,
                                   offsetX, offsetY, enlargeForRotation);
    const IntRect target(0, 0, width, height);
    IntRect frame;
    overlay = m_sourceLane.findRaster(identity, key, target, target, true, frame, false);
    if (overlay && overlay->area == target)
        return 1;
    overlay.reset();

    const bool relative = !isWholeLocalPath(path.toUtf8().toStdString());
    const QString file = resolveOverlayPath(path);
    if (file.isEmpty())
        return 0;
    BFImageBufferPtr source;
    if (!readOverlayImage(file, QSize(width, height), source))
        return 0;

    // Where the overlay lies on the target, as a crop of it turned by the
    // negated angle: with enlarging, the target's shape at the overlay's
    // diagonal centred on the square canvas; otherwise the whole overlay
    // zoomed out (or in) by scale about its centre.
    CropAndRotationParameters placement;
    float residual = 0.0f;
    int orientation = 1;
    // The placed box on an enlarged canvas.
    IntRect box;
    try {
        if (enlargeForRotation) {
            // A square, transparent canvas about the overlay's diagonal, so
            // that rotating never cuts a corner off.
            const double d = std::hypot(double(source->Width()), double(source->Height()));
            const double D = std::hypot(double(width), double(height));
            box = IntRect(0, 0, int(width * d / D), int(height * d / D));
            const int side = int(std::ceil(std::hypot(double(box.Width()), double(box.Height())))) + 2;
            auto canvas = std::make_shared<BFImageBuffer>(source->organization, IntRect(0, 0, side, side),
                                                          source->bytesPerSample, source->userFlag);
            canvas->maxValue = source->maxValue;
            std::memset(canvas->data, 0, size_t(canvas->bufferSize));
            const int dx = (side - source->Width()) / 2;
            const int dy = (side - source->Height()) / 2;
            BFImageBuffer moved(source->data, IntRect(dx, dy, dx + source->Width(), dy + source->Height()),
                                int(source->rowStride), source->bytesPerSample, source->organization);
            canvas->CopyFrom(moved.area, moved);
            source = canvas;
        } else if (scale > 0.0f && std::isfinite(scale)) {
            const float g = (1.0f / scale - 1.0f) * 0.5f + 1.0f;
            placement.topLeft = Vector2<float>(1.0f - g, 1.0f - g);
            placement.bottomRight = Vector2<float>(g, g);
        }
        // The pipeline turns the other way than the layer's angle: the
        // negated angle is split, so that its quarter turns and the rest
        // turn the same way. Quarter turns go to the orientation code, the
        // rest is rotated; with fit mode 0 an overlay of the other shape
        // than the target is turned (an enlarged one is square and never is).
        splitOverlayAngle(fitMode, source->area, target, -angle, residual, orientation, quarterTurnFlag != 0);
        placement.angle = residual;
        // The box turned about the canvas centre by the angle left after the
        // quarter turns (the one the pipeline rotates by): the corners are
        // those of the turned box, so that the turn does not stretch it.
        if (enlargeForRotation) {
            const CropRotateValue turned = CropRotateValue::cropForRotation(source->area, box, residual);
            if (turned.isSet)
                placement = turned.parameters();
        }
        if (!placement.IsWithinLimits())
            placement = CropAndRotationParameters();
        const float offset[2] = {offsetX, offsetY};
        overlay = RunProcessOverlayPipeline(source, 1, target, fitMode, flipHorizontal, scale, residual, flipVertical,
                                            offset, &placement, abort.get(), orientation);
    } catch (const std::bad_alloc&) {
        overlay.reset();
    }
    if (!overlay)
        return 0;
    if (relative) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = identity;
        entry->frameRect = target;
        entry->setRaster(overlay);
        m_sourceLane.insert(identity, key, entry, abort);
    }
    return 1;
}
