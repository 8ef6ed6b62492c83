#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "Vector2.h"

namespace amplon {

// The EXIF, IPTC and XMP of a read file, carried to the file written from
// it, with its orientation (XMP first, else EXIF) and the writer's own
// fields. Through Exiv2.
class CarriedMetadata
{
public:
    CarriedMetadata();
    ~CarriedMetadata();

    // Replaces what is held; false (and nothing held) when the file's
    // metadata cannot be read.
    bool Read(QString const& path);
    // 1 when neither XMP nor EXIF names one.
    int Orientation() const { return orientation; }
    // Into the written file at path: the carried EXIF (capture and camera
    // fields; none of the source's layout), IPTC and XMP, with the creator
    // tool, the orientation, the pixel size and, when above 0, the
    // resolution in pixels per inch. Throws ImageIOException when a memory
    // fault inside Exiv2 ended the write: the file is then spoiled.
    bool Write(QString const& path, int writtenOrientation, Vector2<int> size, double pixelsPerInch,
               QString const& creatorTool) const;
    // The same into the head of a JPEG (its markers up to and including the
    // start of scan): the head as Write would leave it, the scan that
    // follows being copied as it is. Empty when the metadata cannot be
    // written; throws as Write does.
    QByteArray WrittenIntoHead(QByteArray const& head, int writtenOrientation, Vector2<int> size,
                               double pixelsPerInch, QString const& creatorTool) const;
    // What the held metadata take in a file, about (the writer's own fields
    // apart).
    qint64 BytesHeld() const { return heldBytes; }

    struct Data;

private:
    std::unique_ptr<Data> data;
    int orientation = 1;
    qint64 heldBytes = 0;
};

} // namespace amplon
