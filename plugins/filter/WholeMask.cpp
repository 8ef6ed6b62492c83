#include "WholeMask.h"

#include <algorithm>
#include <cstring>

namespace hostplugin {

namespace {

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

bool isMaximum(const uint8_t* sample, int bytes)
{
    if (bytes == 1)
        return sample[0] == 255;
    if (bytes == 2)
    {
        uint16_t v = 0;
        std::memcpy(&v, sample, 2);
        return v >= 32768;
    }
    float v = 0;
    std::memcpy(&v, sample, 4);
    return v >= 1.0f;
}

} // namespace

int16_t WholeMask::capture(HostDocument& document, bool useLayerTransparency)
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
    if (!record->haveMask && useLayerTransparency && document.hasTransparency())
    {
        m_fromTransparency = true;
        const uint8_t* data = nullptr;
        int32_t rowBytes = 0;
        const int16_t result = document.requestOpacity(m_area, data, rowBytes);
        if (result != 0)
            return result;
        if (!take(data, rowBytes))
            return -1;
        if (m_bounds.width() <= 0)
        {
            // Nothing of the layer shows: the whole layer, as without a mask.
            m_fromTransparency = false;
            m_full = true;
            m_samples.clear();
        }
        return 0;
    }
    if (!record->haveMask)
    {
        // No selection: everything is selected, and no mask is needed.
        m_full = true;
        return 0;
    }
    const int16_t result = document.requestMask(m_area);
    if (result != 0)
        return result;
    const bool taken = take(static_cast<const uint8_t*>(record->maskData), record->maskRowBytes);
    document.clearRequests();
    return taken ? 0 : -1;
}

bool WholeMask::take(const uint8_t* data, int32_t rowBytes)
{
    if (!data || rowBytes < m_area.width() * m_bytes)
        return false;
    const std::size_t packed = std::size_t(m_area.width()) * std::size_t(m_bytes);
    m_samples.resize(packed * std::size_t(m_area.height()));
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
    // Only the selected part is kept; outside it nothing is selected. A
    // mask with nothing selected keeps its area, so that the call changes
    // nothing rather than everything.
    if (right > left && (left > 0 || top > 0 || right < m_area.width() || bottom < m_area.height()))
        trimTo(m_bounds);
    m_full = true;
    for (std::size_t i = 0; m_full && i < m_samples.size(); i += std::size_t(m_bytes))
        m_full = isMaximum(m_samples.data() + i, m_bytes);
    return true;
}

void WholeMask::trimTo(const WireRect& box)
{
    const std::size_t packed = std::size_t(box.width()) * std::size_t(m_bytes);
    const std::size_t rowBytes = std::size_t(m_area.width()) * std::size_t(m_bytes);
    const std::size_t skip = std::size_t(box.left - m_area.left) * std::size_t(m_bytes);
    std::vector<uint8_t> kept(packed * std::size_t(box.height()));
    for (int64_t y = 0; y < box.height(); ++y)
        std::memcpy(kept.data() + std::size_t(y) * packed,
                    m_samples.data() + std::size_t(y + box.top - m_area.top) * rowBytes + skip, packed);
    m_samples.swap(kept);
    m_area = box;
}

} // namespace hostplugin
