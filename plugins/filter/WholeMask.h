#pragma once

#include "HostDocument.h"
#include "WireRect.h"

#include <cstdint>
#include <vector>

namespace hostplugin {

// The host's selection over the layer, taken once at the start of a call:
// one plane at the document's depth, trimmed to its selected part (outside
// it nothing is selected). Without a selection there is no mask and
// everything is selected (isFull).
class WholeMask
{
public:
    // Reads the mask when the host offers one; the host's result (0 when
    // there is none to read). With useLayerTransparency a layer without a
    // selection gives its transparency as the mask instead (a wholly
    // transparent layer: the whole layer).
    int16_t capture(HostDocument& document, bool useLayerTransparency = false);
    bool fromTransparency() const { return m_fromTransparency; }

    bool present() const { return !m_samples.empty(); }
    // Every sample of the area is fully selected; true without a mask.
    bool isFull() const { return m_full; }
    int bytesPerSample() const { return m_bytes; }
    const WireRect& area() const { return m_area; }
    // The box of the samples above zero (empty when none is): the area
    // itself unless nothing is selected.
    const WireRect& bounds() const { return m_bounds; }
    // Row y (from the area's top) at column x (from its left).
    const uint8_t* at(int64_t x, int64_t y) const
    {
        return m_samples.data() + (y * m_area.width() + x) * m_bytes;
    }

private:
    // Keeps rows of one plane at the area's size; false when the host's rows
    // are too short.
    bool take(const uint8_t* data, int32_t rowBytes);
    // Keeps only the samples inside box, a part of the area.
    void trimTo(const WireRect& box);

    std::vector<uint8_t> m_samples;
    WireRect m_area;
    WireRect m_bounds;
    int m_bytes = 1;
    bool m_full = false;
    bool m_fromTransparency = false;
};

} // namespace hostplugin
