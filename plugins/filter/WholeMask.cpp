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

int16_t WholeMask::capture(HostDocument& document)
{
    m_samples.clear();
    m_full = false;
    const LvFilterRecord* record = document.record();
    if (!record->haveMask)
        return 0;
    m_area = document.layerArea();
    m_bytes = document.bytesPerChannel();
    const int16_t result = document.requestMask(m_area);
    if (result != 0)
        return result;
    if (!record->maskData || record->maskRowBytes < m_area.width() * m_bytes)
        return -1;
    const std::size_t rowBytes = std::size_t(m_area.width()) * std::size_t(m_bytes);
    m_samples.resize(rowBytes * std::size_t(m_area.height()));
    bool full = true;
    int64_t left = m_area.width(), right = 0, top = m_area.height(), bottom = 0;
    for (int64_t y = 0; y < m_area.height(); ++y)
    {
        const auto* row = static_cast<const uint8_t*>(record->maskData) + y * record->maskRowBytes;
        std::memcpy(m_samples.data() + std::size_t(y) * rowBytes, row, rowBytes);
        for (int64_t x = 0; x < m_area.width(); ++x)
        {
            const uint8_t* sample = row + x * m_bytes;
            full = full && isMaximum(sample, m_bytes);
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
    document.clearRequests();
    if (full)
    {
        m_full = true;
        m_samples.clear();
    }
    return 0;
}

} // namespace hostplugin
