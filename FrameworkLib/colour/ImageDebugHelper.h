#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <cstdio>

// Diagnostic helper of the imaging algorithms: an image size picked from a
// list of presets (or taken from a buffer), headerless raw dumps of a buffer's
// samples, and conversion of buffers between sample sizes. Build one on the
// stack; one object serves one thread at a time.
class ImageDebugHelper
{
public:
    ImageDebugHelper();

    // Presets 0..9 (0: customSize square); any other value keeps the size.
    void applySizePreset();
    void setCustomSize(int width, int height);
    void setSizeFromBuffer(BFImageBuffer const& buffer);
    void size(int& w, int& h) const
    {
        w = width;
        h = height;
    }

    // Writes the samples of buffer's area, no header, to
    // "<base>_<w>x<h>.raw" (one channel) or "<base>_<w>x<h>x<c>.raw" (all
    // channels, channel < 0; channel-major or pixel-major order). Only colour
    // channels are written. A failure after the file was opened leaves the
    // empty or partial file behind: the dumps are diagnostics only.
    bool writeRaw(char const* baseName, BFImageBuffer const& buffer, int channel, bool channelMajor);
    // The name writeRaw would use, into name (capacity characters with the
    // terminating zero); false, name unchanged, when it does not fit.
    bool rawFileName(char const* baseName, BFImageBuffer const& buffer, int channel, char* name, int capacity);

    // A new buffer of area (the all-zero rectangle, or an area reaching
    // outside the source: the whole source) with samples of bytesPerChannel
    // bytes, rescaled from the source's maximum to maxValue (0: the default of
    // the new sample size). Interleaved sources only. Throws std::bad_alloc.
    BFImageBufferPtr convertImage(BFImageBuffer const& source, int bytesPerChannel, IntRect const& area,
                                  float maxValue) const;

    int sizePreset = 5;
    int customSize = 32;
    int width = 32;
    int height = 32;
    int channelCount = 3;

private:
    // Formats the dump name into name; false when it is longer than capacity - 1.
    bool formatName(char const* baseName, int channel, char* name, int capacity) const;
};
