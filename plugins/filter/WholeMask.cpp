/*
 * Builds a selection mask from the host's selection, the layer's transparency or a constant full
 * value. Each capture resets the state, fixes the area and sample size, and then picks one source;
 * the helpers all read that area and size, so these must be set first. Host rows go through take,
 * which packs them and finds the box of selected samples, after which the mask may be trimmed to
 * that box. The full flag is worked out last, over the samples that remain.
 */
#include "WholeMask.h"

#include "RecordRects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hostplugin {

namespace {

// Integer samples are zero when all their bytes are, whatever the byte order. Floats are compared
// by value, so negative ones count as unselected too.
bool isZero(const uint8_t* sample, int bytes)
{
    if (bytes == 4)
    {
        float v = 0;
        std::memcpy(&v, sample, 4);
        return !(v > 0.0f); // NaN counts as nothing selected
    }
    for (int i = 0; i < bytes; ++i)
        if (sample[i] != 0)
            return false;
    return true;
}

// The full value exactly (255, 32768 or 1.0; a NaN is not).
bool isMaximum(const uint8_t* sample, int bytes)
{
    if (bytes == 1)
        return sample[0] == 255;
    if (bytes == 2)
    {
        // memcpy reads the value without requiring the byte pointer to be aligned for it.
        uint16_t v = 0;
        std::memcpy(&v, sample, 2);
        return v == 32768;
    }
    float v = 0;
    std::memcpy(&v, sample, 4);
    return v == 1.0f;
}

bool sameRect(const WireRect& a, const WireRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

int16_t WholeMask::capture(HostDocument& document, bool useLayerTransparency, Rules rules)
{
    // No request left over from before reaches the host with this one.
    document.clearRequests();
    m_samples.clear();
    m_full = false;
    m_fromTransparency = false;
    m_bounds = WireRect();
    const LvFilterRecord* record = document.record();
    m_area = document.layerArea();
    m_bytes = document.bytesPerChannel();
    const bool wholeDocument = sameRect(m_area, document.documentArea());
    try
    {
        // A selection takes precedence: transparency is used only when the host offers no mask.
        if (!record->haveMask && useLayerTransparency && document.hasTransparency())
            return captureTransparency(document, wholeDocument, rules);
        if (record->haveMask)
            return captureSelection(document, wholeDocument);
        // No selection: everything is selected.
        m_full = true;
        // Under the Enlargement rules, or over the whole document, the samples stay empty, so
        // present() is false while isFull() is true.
        if (rules == Rules::Lumivane && !wholeDocument)
            fill();
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        // Swapping with an empty vector gives its memory back; clear() alone would keep the
        // capacity.
        std::vector<uint8_t>().swap(m_samples);
        m_bounds = WireRect();
        return -108;
    }
}

int16_t WholeMask::captureTransparency(HostDocument& document, bool wholeDocument, Rules rules)
{
    m_fromTransparency = true;
    const uint8_t* data = nullptr;
    int32_t rowBytes = 0;
    const int16_t result = document.requestOpacity(m_area, data, rowBytes);
    if (result != 0)
        return result;
    if (!take(data, rowBytes))
        return -1;
    // Empty bounds mean no sample was above zero. The zeros just taken are dropped, or overwritten
    // by fill when a mask is still wanted.
    if (m_bounds.isEmpty())
    {
        // Nothing of the layer shows: as without a selection.
        m_fromTransparency = false;
        m_full = true;
        m_samples.clear();
        if (rules == Rules::Enlargement || !wholeDocument)
            fill();
        return 0;
    }
    // Unlike a selection, transparency is trimmed even when the area is only part of the document.
    if (!sameRect(m_bounds, m_area))
        trimTo(m_bounds);
    // Tested after trimming, so an opaque 10 x 10 patch in a larger clear layer counts as full.
    m_full = everySampleFull();
    return 0;
}

int16_t WholeMask::captureSelection(HostDocument& document, bool wholeDocument)
{
    const int16_t result = document.requestMask(m_area);
    if (result != 0)
        return result;
    // The mask pointer and row size are the host's answers, so they are read after the request.
    const LvFilterRecord* record = document.record();
    const auto* data = static_cast<const uint8_t*>(record->maskData);
    // A host of the newer record gives the mask at 8 bits, whatever the
    // document's depth; an older one at the document's depth.
    const bool taken = RecordRects::hasExtendedFields(record) ? takeBytes(data, record->maskRowBytes)
                                                              : take(data, record->maskRowBytes);
    // The request is cleared once the rows are copied, and also when they were too short.
    document.clearRequests();
    if (!taken)
        return -1;
    // A selection over the whole document is trimmed to its selected part;
    // one over part of it keeps the filter rectangle, unselected border
    // included. A mask with nothing selected keeps its area, so that the
    // call changes nothing rather than everything.
    if (wholeDocument && !m_bounds.isEmpty() && !sameRect(m_bounds, m_area))
        trimTo(m_bounds);
    m_full = everySampleFull();
    return 0;
}

// Widens the samples into a temporary plane with tightly packed rows and hands it to take, so
// copying and bounds are handled in one place.
bool WholeMask::takeBytes(const uint8_t* data, int32_t rowBytes)
{
    if (!data || rowBytes < m_area.width() * HostDocument::MaskBytesPerChannel)
        return false;
    const std::size_t width = std::size_t(m_area.width());
    std::vector<uint8_t> deep(width * std::size_t(m_area.height()) * std::size_t(m_bytes));
    for (std::size_t y = 0; y < std::size_t(m_area.height()); ++y)
        for (std::size_t x = 0; x < width; ++x)
        {
            const uint32_t v = data[y * std::size_t(rowBytes) + x];
            uint8_t* to = deep.data() + (y * width + x) * std::size_t(m_bytes);
            if (m_bytes == 1)
                *to = uint8_t(v);
            else if (m_bytes == 2)
            {
                // Adding 128 before dividing rounds to nearly the nearest value. 255 gives 8355968
                // / 255 = 32768, exactly what isMaximum expects, and 128 gives 16448.
                const uint16_t s = uint16_t((v * 32768 + 128) / 255);
                std::memcpy(to, &s, 2);
            }
            else
            {
                const float f = float(v) / 255.0f;
                std::memcpy(to, &f, 4);
            }
        }
    return take(deep.data(), int32_t(width * std::size_t(m_bytes)));
}

bool WholeMask::take(const uint8_t* data, int32_t rowBytes)
{
    if (!data || rowBytes < m_area.width() * m_bytes)
        return false;
    const std::size_t packed = std::size_t(m_area.width()) * std::size_t(m_bytes);
    m_samples.resize(packed * std::size_t(m_area.height()));
    // The box starts inside out, so the first selected sample sets all four edges. A single one at
    // x 3, y 2 gives 3, 2, 4, 3; with none, right stays at 0 and the bounds become empty.
    int64_t left = m_area.width(), right = 0, top = m_area.height(), bottom = 0;
    for (int64_t y = 0; y < m_area.height(); ++y)
    {
        const uint8_t* row = data + y * rowBytes;
        std::memcpy(m_samples.data() + std::size_t(y) * packed, row, packed);
        for (int64_t x = 0; x < m_area.width(); ++x)
        {
            const uint8_t* sample = row + x * m_bytes;
            if (!isZero(sample, m_bytes))
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    m_bounds = right > left ? WireRect::fromLTRB(int32_t(m_area.left + left), int32_t(m_area.top + top),
                                                 int32_t(m_area.left + right), int32_t(m_area.top + bottom))
                            : WireRect();
    return true;
}

void WholeMask::fill()
{
    uint8_t full[4] = {255, 0, 0, 0};
    if (m_bytes == 2)
    {
        const uint16_t v = 32768;
        std::memcpy(full, &v, 2);
    }
    else if (m_bytes == 4)
    {
        const float v = 1.0f;
        std::memcpy(full, &v, 4);
    }
    // Uses the current area and sample size, replacing whatever samples were held.
    const std::size_t count = std::size_t(m_area.width()) * std::size_t(m_area.height());
    m_samples.resize(count * std::size_t(m_bytes));
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(m_samples.data() + i * std::size_t(m_bytes), full, std::size_t(m_bytes));
    m_bounds = m_area;
}

bool WholeMask::everySampleFull() const
{
    // Stops at the first sample short of full. With no samples it answers true, in line with
    // isFull() without a mask.
    for (std::size_t i = 0; i < m_samples.size(); i += std::size_t(m_bytes))
        if (!isMaximum(m_samples.data() + i, m_bytes))
            return false;
    return true;
}

void WholeMask::trimTo(const WireRect& box)
{
    const std::size_t packed = std::size_t(box.width()) * std::size_t(m_bytes);
    const std::size_t rowBytes = std::size_t(m_area.width()) * std::size_t(m_bytes);
    // Bytes to pass over in each old row: with the area's left at 10, the box's at 14 and 2 bytes
    // a sample, 8.
    const std::size_t skip = std::size_t(box.left - m_area.left) * std::size_t(m_bytes);
    std::vector<uint8_t> kept(packed * std::size_t(box.height()));
    for (int64_t y = 0; y < box.height(); ++y)
        std::memcpy(kept.data() + std::size_t(y) * packed,
                    m_samples.data() + std::size_t(y + box.top - m_area.top) * rowBytes + skip, packed);
    m_samples.swap(kept);
    // The area changes last, since the copy above needs the old origin and width. It must change
    // together with the samples, because at() computes its offsets from the area's width.
    m_area = box;
}

} // namespace hostplugin
