// Developer windows about the current image and the media cache's storage,
// opened from the Debug menu.
#include "FilterWindow.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaFile.h"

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
