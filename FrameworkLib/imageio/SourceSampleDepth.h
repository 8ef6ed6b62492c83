#pragma once

#include <QString>

// How many bits a colour sample of an image file holds, read from its header
// only: 16 for camera raw and DNG files, the header's figure for TIFF, PNG
// and PSD files, 8 for everything else (JPEG, HEIF, and files whose header
// cannot be read). A batch uses it to keep a deep source deep.
class SourceSampleDepth
{
public:
    static int bitsOf(const QString& path);
};
