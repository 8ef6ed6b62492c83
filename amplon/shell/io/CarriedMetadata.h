#pragma once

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

private:
    struct Data;
    std::unique_ptr<Data> data;
    int orientation = 1;
};

} // namespace amplon
