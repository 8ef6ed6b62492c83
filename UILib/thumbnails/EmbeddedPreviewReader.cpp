#include "EmbeddedPreviewReader.h"

#include "IImageMetadata.h"
#include "ImageIO2.h"
#include "ReadImageOptions.h"

#include <QThread>
#include <QThreadPool>

namespace {

// A first screen asks for a few dozen previews at once; each is a short read
// and a small decode. A few readers, so the image decoders keep their threads.
int readerThreads()
{
    return qBound(2, QThread::idealThreadCount() / 2, 4);
}

}  // namespace

EmbeddedPreviewReader::EmbeddedPreviewReader(QObject* parent) : QObject(parent), m_threads(new QThreadPool(this))
{
    m_threads->setMaxThreadCount(readerThreads());
}

EmbeddedPreviewReader::~EmbeddedPreviewReader()
{
    for (const auto& cancelled : qAsConst(m_reads))
        *cancelled = true;
    m_threads->clear();
    m_threads->waitForDone();
}

QImage EmbeddedPreviewReader::readNow(const QString& path, const QSize& devicePixels, int orientation)
{
    if (path.isEmpty() || devicePixels.isEmpty())
        return QImage();
    ReadImageOptions options;
    options.requestedWidth = devicePixels.width();
    options.requestedHeight = devicePixels.height();
    options.allowThumbnail = true;
    options.orientation = orientation;
    BFImageBufferPtr buffer;
    if (!IImageMetadata::installed()->readEmbeddedPreview(path, buffer, options))
        return QImage();
    const std::shared_ptr<QImage> shared = ImageIO2::toQImage(buffer);
    if (!shared || shared->isNull())
        return QImage();
    // A copy of its own: the shared image points into the buffer.
    QImage preview = shared->convertToFormat(QImage::Format_RGB32);
    if (preview.width() > devicePixels.width() || preview.height() > devicePixels.height())
        preview = preview.scaled(devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return preview;
}

int EmbeddedPreviewReader::read(const QString& path, const QSize& devicePixels, int orientation)
{
    const int readId = m_nextId++;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_reads.insert(readId, cancelled);
    // The destructor waits for running reads, so this outlives them; an
    // answer still queued goes with the object.
    m_threads->start([this, readId, path, devicePixels, orientation, cancelled] {
        if (*cancelled)
            return;
        const QImage preview = readNow(path, devicePixels, orientation);
        if (*cancelled)
            return;
        QMetaObject::invokeMethod(
            this, [this, readId, preview] { deliver(readId, preview); }, Qt::QueuedConnection);
    });
    return readId;
}

void EmbeddedPreviewReader::cancel(int readId)
{
    const auto found = m_reads.find(readId);
    if (found == m_reads.end())
        return;
    **found = true;
    m_reads.erase(found);
}

void EmbeddedPreviewReader::deliver(int readId, const QImage& preview)
{
    // A cancelled read may still have finished before it saw its flag.
    if (!m_reads.remove(readId))
        return;
    emit previewRead(readId, preview);
}
