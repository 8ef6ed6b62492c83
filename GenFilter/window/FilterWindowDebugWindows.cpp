// Developer windows about the current image and the media cache's storage,
// opened from the Debug menu, and its removal of every bookmark.
#include "FilterWindow.h"

#include "BackgroundComputation.h"
#include "BFImageBuffer.h"
#include "DngColorRender.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntRect.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaCacheInterface.h"
#include "MediaCacheRequest.h"
#include "MediaFile.h"
#include "VolumeManager.h"

#include <QPointer>
#include <QTextEdit>

namespace {

// An image worth describing: a real item whose file reads as usable.
const ImageMediaItem* describableImage(const MediaItemPtr& item)
{
    const auto* image = dynamic_cast<const ImageMediaItem*>(item.get());
    if (!image || image->isNull())
        return nullptr;
    const int validity = image->mediaFile().validity();
    if (validity != MediaFile::kValid && validity != MediaFile::kValidityUnchecked)
        return nullptr;
    if (image->pixelWidth() < 0 || image->pixelHeight() < 0)
        return nullptr;
    return image;
}

// A parameter of the edit as a number; 0 when missing or not a number.
double editNumber(const MediaParams& params, int key)
{
    bool ok = false;
    const double value = params.value(key).toDouble(&ok);
    return ok ? value : 0.0;
}

int editInteger(const MediaParams& params, int key)
{
    bool ok = false;
    const int value = params.value(key).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QTextEdit* FilterWindow::showCurrentItemParams()
{
    const ImageMediaItem* image = describableImage(currentMediaItem());
    if (!image) {
        LogToConsole(QStringLiteral("FilterWindow: no current image to show the parameters of"));
        return nullptr;
    }
    // Each call opens a window of its own; it goes when the user closes it.
    auto* text = new QTextEdit;
    text->setAttribute(Qt::WA_DeleteOnClose);
    text->setPlainText(image->params().toXmlString(false, QString(), true));
    text->setMinimumSize(400, 700);
    text->setStyleSheet(QStringLiteral("QLabel { background-color : black; color : white; }"));
    text->show();
    return text;
}

void FilterWindow::clearRasterFromCache()
{
    MediaCache::instance()->clearRasterFromCache();
}

QString FilterWindow::cameraProcessingText(const std::vector<unsigned char>& encoded, const MediaParams& params)
{
    if (encoded.empty())
        return QStringLiteral("No encoded raw info");
    DngColorRender render;
    render.deserialize(std::vector<char>(encoded.begin(), encoded.end()));
    const auto fixed = [](double value) { return QString::number(value, 'f', 6); };
    const auto general = [](double value) { return QString::number(value, 'g', 6); };
    const QList<QPair<const char*, QString>> attributes = {
        { "BFNeutralTemperature", fixed(render.neutralTemperature() + editNumber(params, fourCharCode("CFte"))) },
        { "BFNeutralTint", fixed(render.neutralTint() + editNumber(params, fourCharCode("CFti"))) },
        { "BFKelvinTemperatureAdjustment", fixed(render.kelvinTemperatureAdjust()) },
        { "BFKelvinTintAdjustment", fixed(render.kelvinTintAdjust()) },
        { "BFNeutralExposure", fixed(render.neutralExposure() + editNumber(params, fourCharCode("CFex"))) },
        { "BFNeutralContrast", general(render.neutralContrast() + editInteger(params, fourCharCode("CFbc"))) },
        { "BFNeutralSaturation", general(render.neutralSaturation() + editInteger(params, fourCharCode("BAsa"))) },
    };
    QString text = QStringLiteral("  <ProcessingParameters\n");
    for (int i = 0; i < attributes.size(); ++i)
        text += QStringLiteral("    %1=\"%2\"%3\n")
                    .arg(QLatin1String(attributes.at(i).first), attributes.at(i).second,
                         i == attributes.size() - 1 ? QStringLiteral(">") : QString());
    text += QStringLiteral("  </ProcessingParameters>\n");
    return text;
}

void FilterWindow::ShowCameraProcessingXML()
{
    const ImageMediaItem* image = describableImage(currentMediaItem());
    if (!image) {
        LogToConsole(QStringLiteral("FilterWindow: no current image to show the camera processing of"));
        return;
    }
    auto item = std::make_shared<ImageMediaItem>(*image);
    auto params = std::make_shared<MediaParams>(image->params());
    auto text = std::make_shared<QString>();
    const QString title = QStringLiteral("Camera: %1 %2").arg(image->metadata().cameraMake, image->metadata().cameraModel);
    QPointer<FilterWindow> window(this);
    // The decode reads the whole raw file, as a final rendering does: a
    // cached source could be lossy or hold an earlier state of the file.
    BackgroundComputation::start(
        QStringLiteral("ShowCameraProcessingXML"),
        [item, params, text](int) {
            std::shared_ptr<BFImageBuffer> pixels;
            const IntRect whole(0, 0, item->pixelWidth(), item->pixelHeight());
            if (MediaCacheInterface* cache = MediaCacheInterface::instance())
                cache->readRawImageFromDisk(*item, *params, whole, whole, MediaCacheRequest::FinalRendering, pixels,
                                            nullptr, false, PixelOrganization(), 255, false);
            *text = cameraProcessingText(pixels ? pixels->organization.auxData : std::vector<unsigned char>(),
                                         *params);
        },
        [window, text, title](int) {
            if (!window)
                return;
            // Each call opens a window of its own; it goes when the user closes it.
            auto* shown = new QTextEdit;
            shown->setAttribute(Qt::WA_DeleteOnClose);
            shown->append(*text);
            shown->setWindowTitle(title);
            shown->setStyleSheet(QStringLiteral("QLabel { background-color : black; color : white; }"));
            shown->selectAll();
            shown->copy();
            shown->show();
            emit window->cameraProcessingShown(shown);
        },
        {});
}

void FilterWindow::forceCompressAndDecompress()
{
    MediaCache::instance()->forceCompressAndDecompress();
}

void FilterWindow::removeAllBookmarks()
{
    if (VolumeManager* volumes = volumeManager())
        volumes->removeAllBookmarks();
    else
        LogToConsole(QStringLiteral("FilterWindow: no folder view, so no bookmarks to remove"));
}
