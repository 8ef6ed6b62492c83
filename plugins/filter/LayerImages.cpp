/*
 * Turns the current layer's pixels, as HostDocument delivers them, into typed Image objects. A
 * read takes packed bytes from the document, settles the rectangle in sampled pixels and passes
 * both to imageOf, which checks them against an organisation built from the host's record before
 * copying. The reads that return a pointer give null on failure and leave the profile out; those
 * that return a code give the host's result, -1 or -108, and include the profile when the object
 * was made with it. Running out of memory is caught in the reads, so bad_alloc does not leave
 * them.
 */
#include "LayerImages.h"

#include "DocumentQueries.h"
#include "HostHandles.h"

#include <algorithm>

#include <cstring>
#include <new>

namespace hostplugin {

// Several modes share one model, so the result says nothing of the sample size; imageOf takes that
// from bytesPerChannel.
ColorModel LayerImages::colourModelOf(int32_t imageMode)
{
    switch (imageMode)
    {
    case 1:
    case 10:
    case 17:
        return ColorModelGray;
    case 4:
    case 13:
        return ColorModelCMYK;
    case 8:
    case 15:
        return ColorModelDuotone;
    case 9:
    case 12:
        return ColorModelLab;
    default:
        return ColorModelRGB;
    }
}

std::vector<uint8_t> LayerImages::profile() const
{
    const LvFilterRecord* record = m_document.record();
    const HostHandles handles(record);
    if (handles.available() && record->iccProfileHandle)
        return handles.bytes(record->iccProfileHandle);
    if (record->iccProfile && record->iccProfileSize > 0)
    {
        const auto* bytes = static_cast<const uint8_t*>(record->iccProfile);
        return std::vector<uint8_t>(bytes, bytes + record->iccProfileSize);
    }
    return {};
}

std::size_t LayerImages::profileSize() const
{
    const LvFilterRecord* record = m_document.record();
    const HostHandles handles(record);
    // Handle before plain field, the same order as in profile, so both speak of the same source. A
    // negative size counts as 0; cast directly, it would become a huge size_t.
    if (handles.available() && record->iccProfileHandle)
        return std::size_t(std::max<int32_t>(0, handles.size(record->iccProfileHandle)));
    return record->iccProfileSize;
}

PixelOrganization LayerImages::inputOrganization() const
{
    return organisation(m_withProfile);
}

PixelOrganization LayerImages::organisation(bool withProfile) const
{
    const LvFilterRecord* record = m_document.record();
    PixelOrganization org(colourModelOf(record->imageMode), DocumentQueries::colorChannels(record),
                          DocumentQueries::hasOpacity(record));
    // A declared profile marks the organisation as profiled even when its
    // bytes do not come.
    if (withProfile && profileSize() != 0)
    {
        const std::vector<uint8_t> bytes = profile();
        org.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(bytes.begin(), bytes.end()));
    }
    return org;
}

PixelOrganization LayerImages::inputOrganizationWithLayerMask() const
{
    const LvFilterRecord* record = m_document.record();
    return PixelOrganization(colourModelOf(record->imageMode), DocumentQueries::colorChannelsWithLayerMask(record),
                             DocumentQueries::hasOpacity(record));
}

// Null means a mismatch: T must have the host's sample size, org the host's plane count, and
// pixels enough bytes for the area. An area of 100 by 50 with four uint16_t channels has rows of
// 800 bytes and needs 40000.
template <class T>
std::unique_ptr<Image<T>> LayerImages::imageOf(const PixelOrganization& org, const WireRect& area,
                                               const std::vector<uint8_t>& pixels) const
{
    // The host's planes are what the rows hold.
    if (org.totalChannels != m_document.planes() || m_document.bytesPerChannel() != int(sizeof(T)))
        return nullptr;
    // The host's rectangle: a negative or huge one would wrap the sizes.
    constexpr int64_t kLargestSide = 1 << 20;
    if (area.width() <= 0 || area.height() <= 0 || area.width() > kLargestSide || area.height() > kLargestSide)
        return nullptr;
    auto image = std::make_unique<Image<T>>(org, IntRect(area.left, area.top, area.right, area.bottom));
    const std::size_t rowBytes = std::size_t(area.width()) * std::size_t(org.totalChannels) * sizeof(T);
    if (pixels.size() < rowBytes * std::size_t(area.height()))
        return nullptr;
    // Copies row by row because the image's rowStride need not equal the packed row length.
    for (int64_t y = 0; y < area.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(image->data) + y * image->rowStride, pixels.data() + std::size_t(y) * rowBytes,
                    rowBytes);
    return image;
}

namespace {

// The sampled rectangle of rect at rate, from rect's corner in pixels of
// that rate.
WireRect sampledArea(const WireRect& rect, int32_t rate)
{
    // The rate is fixed point with 65536 for full size: at 131072 a left of 100 becomes 50. The
    // 64-bit product keeps large coordinates from overflowing, and the division drops the fraction
    // toward zero, so -101 becomes -50. The rate must not be 0.
    const int32_t left = int32_t(int64_t(rect.left) * 65536 / rate);
    const int32_t top = int32_t(int64_t(rect.top) * 65536 / rate);
    // The far edges come from the sampled lengths, not from dividing right and bottom, so separate
    // rounding of two edges cannot change the width or height.
    return WireRect::fromLTRB(left, top, left + int32_t(HostDocument::sampledLength(rect.width(), rate)),
                              top + int32_t(HostDocument::sampledLength(rect.height(), rate)));
}

} // namespace

template <class T>
std::unique_ptr<Image<T>> LayerImages::read(const WireRect& rect, double scale)
{
    std::vector<uint8_t> pixels;
    try
    {
        if (m_document.copyCurrentLayer(rect, scale, pixels) != 0)
            return nullptr;
        // Built without the profile, whatever the constructor was told.
        return imageOf<T>(organisation(false), sampledArea(rect, HostDocument::rateFor(scale)), pixels);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

template <class T>
std::unique_ptr<Image<T>> LayerImages::readWhole()
{
    return read<T>(m_document.wholeArea(), 1.0);
}

template <class T>
int16_t LayerImages::read(const WireRect& rect, std::shared_ptr<Image<T>>& out, double scale)
{
    std::vector<uint8_t> pixels;
    try
    {
        const int16_t result = m_document.readCurrentLayer(rect, scale, pixels);
        if (result != 0)
            return result;
        std::unique_ptr<Image<T>> image = imageOf<T>(inputOrganization(), sampledArea(rect, HostDocument::rateFor(scale)), pixels);
        // The host succeeded, but its pixels do not fit the organisation, the area or T; out is
        // still untouched.
        if (!image)
            return -1;
        out = std::move(image);
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return -108;
    }
}

template <class T>
int16_t LayerImages::readEntire(std::shared_ptr<Image<T>>& out, double scale)
{
    // Filled in by the document together with the pixels; it goes to imageOf as it is, without
    // sampledArea.
    WireRect area;
    std::vector<uint8_t> pixels;
    try
    {
        const int16_t result = m_document.readEntireCurrentLayer(scale, area, pixels);
        if (result != 0)
            return result;
        std::unique_ptr<Image<T>> image = imageOf<T>(inputOrganization(), area, pixels);
        if (!image)
            return -1;
        out = std::move(image);
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return -108;
    }
}

// The template bodies live in this file, so other files can link only to the sample types listed
// here; a further type needs a line for each of the four methods.
template std::unique_ptr<Image<uint8_t>> LayerImages::read<uint8_t>(const WireRect&, double);
template std::unique_ptr<Image<uint16_t>> LayerImages::read<uint16_t>(const WireRect&, double);
template std::unique_ptr<Image<float>> LayerImages::read<float>(const WireRect&, double);
template std::unique_ptr<Image<uint8_t>> LayerImages::readWhole<uint8_t>();
template std::unique_ptr<Image<uint16_t>> LayerImages::readWhole<uint16_t>();
template std::unique_ptr<Image<float>> LayerImages::readWhole<float>();
template int16_t LayerImages::read<uint8_t>(const WireRect&, std::shared_ptr<Image<uint8_t>>&, double);
template int16_t LayerImages::read<uint16_t>(const WireRect&, std::shared_ptr<Image<uint16_t>>&, double);
template int16_t LayerImages::read<float>(const WireRect&, std::shared_ptr<Image<float>>&, double);
template int16_t LayerImages::readEntire<uint8_t>(std::shared_ptr<Image<uint8_t>>&, double);
template int16_t LayerImages::readEntire<uint16_t>(std::shared_ptr<Image<uint16_t>>&, double);
template int16_t LayerImages::readEntire<float>(std::shared_ptr<Image<float>>&, double);

} // namespace hostplugin
