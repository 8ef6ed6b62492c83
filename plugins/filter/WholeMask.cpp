#include "WholeMask.h"

#include <cstring>

namespace hostplugin {

namespace {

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
    for (int64_t y = 0; y < m_area.height(); ++y)
    {
        const auto* row = static_cast<const uint8_t*>(record->maskData) + y * record->maskRowBytes;
        std::memcpy(m_samples.data() + std::size_t(y) * rowBytes, row, rowBytes);
        for (std::size_t x = 0; full && x < rowBytes; x += std::size_t(m_bytes))
            full = isMaximum(row + x, m_bytes);
    }
    document.clearRequests();
    if (full)
    {
        m_full = true;
        m_samples.clear();
    }
    return 0;
}

} // namespace hostplugin
