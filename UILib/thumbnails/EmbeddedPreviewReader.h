#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QThreadPool;

// Reads the preview a camera or a tagging tool stored in a file (its Exif
// thumbnail or embedded JPEG), turned upright and fitted to a size, on
// threads of its own. It lets a grid show a file before its first render, or
// before its catalog data has been read; nothing of an edit applies.
class EmbeddedPreviewReader : public QObject
{
    Q_OBJECT

public:
    explicit EmbeddedPreviewReader(QObject* parent = nullptr);
    ~EmbeddedPreviewReader() override;

    // Starts a read and returns its id; the answer comes as previewRead.
    // orientation: the Exif orientation to turn it upright by, 0 for the
    // file's own.
    int read(const QString& path, const QSize& devicePixels, int orientation);
    // The read's answer is dropped; a read not yet started is skipped.
    void cancel(int readId);
    bool isReading(int readId) const { return m_reads.contains(readId); }

    // The preview fitted inside devicePixels; null when the file has none
    // that fits (none at all, another shape, or far too small).
    static QImage readNow(const QString& path, const QSize& devicePixels, int orientation);

signals:
    void previewRead(int readId, QImage preview);

private:
    void deliver(int readId, const QImage& preview);

    QThreadPool* m_threads;
    int m_nextId = 1;
    QHash<int, std::shared_ptr<std::atomic_bool>> m_reads;
};
