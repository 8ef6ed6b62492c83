#pragma once

#include <QString>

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

    bool hasRequestedSize() const { return requestedWidth != -1 && requestedHeight != -1; }
};
