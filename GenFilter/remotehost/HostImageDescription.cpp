/*
 * Takes the host's message over field by field, judges it, and derives byte sizes and a pixel
 * organisation from it. Copying and judging are separate steps: fromMessage() accepts whatever it
 * is given, and problem() must come back empty before the numbers are used to size anything. The
 * static checks serve both problem() and imageBytes(), so the two agree on what is acceptable.
 */
#include "HostImageDescription.h"
#include "ColorManager.h"

#include "MessageText.h"
#include "PluginMessages.h"

namespace {
// Coordinates stay this far inside the int range so that sums of an edge and a
// side never overflow.
constexpr int kMaxCoordinate = 1 << 29;
}

HostImageDescription HostImageDescription::fromMessage(msgSendOneImage const& message)
{
    auto const area = [](WireRect const& r) { return IntRect(r.left, r.top, r.right, r.bottom); };
    HostImageDescription d;
    d.imageId = message.imageId;
    d.bytesPerChannel = message.bytesPerChannel;
    d.hasHostMask = message.hasMask != 0;
    d.selectionExists = message.hasSelection != 0;
    // The field's size bounds the read, so the name need not be trusted to end within it.
    std::u16string const name = MessageText::readUtf16(message.documentName, sizeof(message.documentName));
    d.documentName = QString::fromUtf16(name.data(), int(name.size()));
    d.layerArea = area(message.layerArea);
    d.documentArea = area(message.documentArea);
    d.selectionBounds = area(message.selectionBounds);
    d.layoutCode = message.layoutCode;
    d.colorChannels = message.colorChannels;
    d.hasAlpha = message.hasAlpha != 0;
    return d;
}

bool HostImageDescription::isAcceptableArea(IntRect const& area)
{
    if (area.left < -kMaxCoordinate || area.top < -kMaxCoordinate || area.right > kMaxCoordinate ||
        area.bottom > kMaxCoordinate)
        return false;
    // Subtracted in 64 bits because only one side of each edge is bounded so far: right may still
    // be close to the lowest int. An empty area, with width or height 0, is accepted.
    int64_t const width = int64_t(area.right) - area.left;
    int64_t const height = int64_t(area.bottom) - area.top;
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide;
}

bool HostImageDescription::isAcceptableBytesPerChannel(int bytesPerChannel)
{
    return bytesPerChannel == 1 || bytesPerChannel == 2 || bytesPerChannel == 4;
}

bool HostImageDescription::isAcceptableChannels(int colorChannels, bool hasAlpha)
{
    // Four colour channels with alpha make 5 and pass; five with alpha make 6 and do not. Alpha
    // alone is refused.
    int const total = colorChannels + (hasAlpha ? 1 : 0);
    return colorChannels >= 1 && total <= kMaxChannels;
}

uint64_t HostImageDescription::imageBytes(IntRect const& area, int bytesPerChannel, int totalChannels)
{
    if (!isAcceptableArea(area) || !isAcceptableBytesPerChannel(bytesPerChannel) || totalChannels < 1 ||
        totalChannels > kMaxChannels)
        return 0;
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels of 3 one-byte
    // channels are 15 bytes and take 16. An area without rows or columns also gives 0.
    uint64_t const row = (uint64_t(area.right - area.left) * uint64_t(totalChannels) * uint64_t(bytesPerChannel) + 3) & ~uint64_t(3);
    return row * uint64_t(area.bottom - area.top);
}

// The first failed check gives the text. The areas are checked before the pixel count, so both
// sides are known to be within kMaxSide when they are multiplied.
QString HostImageDescription::problem() const
{
    if (!isAcceptableBytesPerChannel(bytesPerChannel))
        return QStringLiteral("bytes per channel %1 not supported").arg(bytesPerChannel);
    if (layoutCode < 0 || layoutCode == ColorModelPlanar)
        return QStringLiteral("pixel layout %1 not supported").arg(layoutCode);
    if (!isAcceptableChannels(colorChannels, hasAlpha))
        return QStringLiteral("channel count %1%2 not supported").arg(colorChannels).arg(hasAlpha ? "+alpha" : "");
    if (!isAcceptableArea(layerArea) || !isAcceptableArea(documentArea) || !isAcceptableArea(selectionBounds))
        return QStringLiteral("image area out of range");
    // Two sides of 300000 each pass the area check but make 90 billion pixels, which needs 64 bits
    // and is refused here.
    if (int64_t(layerArea.Width()) * layerArea.Height() > kMaxPixels)
        return QStringLiteral("layer of %1 x %2 pixels too large").arg(layerArea.Width()).arg(layerArea.Height());
    if (profileBytes && profileBytes->size() > kMaxProfileBytes)
        return QStringLiteral("colour profile too large");
    return QString();
}

PixelOrganization HostImageDescription::pixelOrganization() const
{
    // Asks only for a depth and a layout code; it does not repeat the checks of problem().
    if (!isValid()) {
        PixelOrganization none(ColorModelSingleChannel, 0, false);
        none.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
        return none;
    }
    PixelOrganization org(static_cast<ColorModel>(layoutCode), colorChannels, hasAlpha);
    org.alphaMode = 1;
    org.alphaLast = 1;
    org.totalChannels = PixelOrganization::TotalChannelsOf(colorChannels, hasAlpha);
    // The organisation gets its own copy of the profile. A profile of no bytes counts as none and
    // gives sRGB.
    if (profileBytes && !profileBytes->empty())
        org.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(*profileBytes));
    else
        org.SetColorSpace(ColorManager::kSRGB);
    return org;
}
