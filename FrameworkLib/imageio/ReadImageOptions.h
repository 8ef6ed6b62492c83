#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class ProgressAbortDelegate;

// The options of one image read. Copied freely.
struct ReadImageOptions
{
    // The size the caller wants; -1 for either means no size is requested.
    int requestedWidth = -1;
    int requestedHeight = -1;
    // Threads for the decode (where the format allows) and the orientation step.
    int threadCount = 1;
    // Exif-style orientation (1 to 8, 0 none) stored in the produced buffer.
    int orientation = 0;
    // May be null; asked for aborts, told about progress.
    std::shared_ptr<ProgressAbortDelegate> progress;
    // With a requested size, a reader may answer from an embedded thumbnail or preview.
    bool allowThumbnail = false;
    // The embedded-preview reader may take a TIFF-format preview.
    bool allowTiffPreview = false;
    // Carried for the media cache; not read by the readers.
    float aux = -1.0f;
    QString auxName;
    // The most bytes a read with a requested size may hold while it decodes
    // (its output included); 0 sets no bound. The window's thumbnails and
    // previews are bounded so; a read needing more fails (SizeLimit,
    // OutOfMemory) and says why (UnreadableFiles).
    uint64_t memoryBudget = 0;

    bool hasRequestedSize() const { return requestedWidth != -1 && requestedHeight != -1; }
    // The requested size in the file's own rows and columns: swapped for
    // the orientations 5 to 8, which turn the picture.
    QSize requestedSizeBefore(int orientation) const
    {
        return orientation >= 5 && orientation <= 8 ? QSize(requestedHeight, requestedWidth)
                                                    : QSize(requestedWidth, requestedHeight);
    }
};
