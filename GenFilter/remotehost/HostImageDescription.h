#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "IntRect.h"
#include "PixelOrganization.h"

struct msgSendOneImage;

// What the plug-in told us about the host image. Everything here came from
// another process, so it is checked when it is set: areas with bounded,
// non-negative extents, 1, 2 or 4 bytes per channel and 1 to 5 channels, and
// byte sizes computed in 64 bits.
class HostImageDescription
{
public:
    // Longest side and channel count a host image may have.
    static constexpr int kMaxSide = 300000;
    static constexpr int kMaxChannels = 5;
    // Largest profile accepted from the host.
    static constexpr uint64_t kMaxProfileBytes = 64ull << 20;
    // Most pixels a host layer may have, as for image files: a peer's area
    // sizes the buffer the image is read into, and one message can announce
    // terabytes.
    static constexpr int64_t kMaxPixels = 600000000;

    // A description that stands for "no image".
    HostImageDescription() = default;
    // What a SendOneImage or ReattachImage message says, unchecked (see
    // problem()); the profile, which travels in a buffer of its own, is absent.
    static HostImageDescription fromMessage(msgSendOneImage const& message);

    // The area is usable as host geometry: not inverted, within kMaxSide and
    // far enough from the int limits that offsets and tiles cannot overflow.
    static bool isAcceptableArea(IntRect const& area);
    static bool isAcceptableBytesPerChannel(int bytesPerChannel);
    // Colour channels plus alpha, 1 to kMaxChannels in all.
    static bool isAcceptableChannels(int colorChannels, bool hasAlpha);
    // Bytes of an interleaved image of the area, rows padded to 4 bytes; 0 for
    // unacceptable geometry.
    static uint64_t imageBytes(IntRect const& area, int bytesPerChannel, int totalChannels);

    // Empty when the description is acceptable, else why not.
    QString problem() const;

    // Bytes per channel set and a layout code given.
    bool isValid() const { return bytesPerChannel != 0 && layoutCode != -1; }

    // The pixel organisation of the host layer: the layout code, its channels,
    // sRGB or the host's profile. Without a valid description (666, no channels).
    PixelOrganization pixelOrganization() const;

    int imageId = 0;
    int bytesPerChannel = 0;
    bool hasHostMask = false;
    bool selectionExists = false;
    QString documentName;
    IntRect layerArea;
    IntRect documentArea;
    IntRect selectionBounds;
    int layoutCode = -1;
    int colorChannels = 0;
    bool hasAlpha = false;
    std::shared_ptr<std::vector<unsigned char>> profileBytes;
};
