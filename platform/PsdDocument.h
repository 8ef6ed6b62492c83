#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A layered-image document reduced to what the program reads and writes: the
// header, the colour profile, the JPEG thumbnail, the merged-data flag, the
// transparency flag of the layer section and the composite channels.
//
// Composite channels are planes of width × height samples in row order: one
// byte per sample for depth 8, one native-order uint16_t (two bytes) for
// depth 16. The colour channels come first (grey, or red, green, blue), then
// any further channels; the first further channel is the composite's
// transparency when compositeHasAlpha() says so. Alpha is straight.
struct PsdDocument
{
    enum ColorMode : uint16_t
    {
        Bitmap = 0,
        Grayscale = 1,
        Indexed = 2,
        RGB = 3,
        CMYK = 4,
        Multichannel = 7,
        Duotone = 8,
        Lab = 9
    };

    // The format's limits.
    static constexpr uint32_t kMaxDimension = 30000;
    static constexpr int kMaxChannels = 56;

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t depth = 8;
    uint16_t colorMode = RGB;
    // Channels of the composite as the header states them.
    uint16_t channelCount = 3;

    // The layer and mask section is present (not of length 0), and its layer
    // count is negative: the first extra composite channel is transparency.
    bool hasLayerSection = false;
    bool transparency = false;
    // The version resource's flag; true when the resource is absent.
    bool hasRealMergedData = true;

    std::vector<uint8_t> iccProfile;
    std::vector<uint8_t> thumbnailJpeg;
    uint32_t thumbnailWidth = 0;
    uint32_t thumbnailHeight = 0;

    // The composite channels read or to be written (see above). A reader fills
    // only the colour channels and the alpha channel.
    std::vector<std::vector<uint8_t>> channels;

    // Writing: with a name, one layer of that name covering the image is
    // written from the same channels, coded with compression 3 (deflate with
    // prediction); compositeCompression is 0 (raw), 1 (run-length), 2 (deflate)
    // or 3 (deflate with prediction) for the composite.
    std::string layerName;
    uint16_t compositeCompression = 1;

    // Reading with PsdReader::Options::readFirstLayer: the first layer's name
    // and bounds, and for each of its channels the channel id (0.. colours,
    // -1 transparency), the compression it was stored with and its samples as
    // planes of the layer's width × height in the composite's sample format.
    // User mask channels (ids below -1) are not kept.
    int32_t layerTop = 0;
    int32_t layerLeft = 0;
    int32_t layerBottom = 0;
    int32_t layerRight = 0;
    std::vector<int16_t> layerChannelIds;
    std::vector<uint16_t> layerChannelCompression;
    std::vector<std::vector<uint8_t>> layerChannels;

    // 1 for grey, 3 for RGB, 0 for the modes the program does not read.
    int colorChannelCount() const;
    // Transparency flag with more channels than colours, or grey with exactly 2.
    bool compositeHasAlpha() const;
    int bytesPerSample() const { return depth == 16 ? 2 : 1; }
    // Bytes of one composite plane; 0 when it would not fit in memory sizes.
    uint64_t planeBytes() const;
};
