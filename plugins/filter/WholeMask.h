#pragma once

#include "HostDocument.h"
#include "WireRect.h"

#include <cstdint>
#include <vector>

namespace hostplugin {

// The host's selection over the layer, taken once at the start of a call:
// one plane over the filter rectangle, kept at the document's depth. When that
// rectangle is the whole document the mask is trimmed to its selected part
// (outside it nothing is selected). Without a selection everything is
// selected (isFull): there is no mask over the whole document, and a mask
// filled with the full value over a filter rectangle that is only part of it.
class WholeMask
{
public:
    // How the two filter plug-ins differ when nothing is selected.
    enum class Rules
    {
        // No mask only where the filter covers the whole document.
        Lumivane,
        // The enlargement pair: never a mask without a selection, but always
        // the filled rectangle for a wholly transparent layer.
        Enlargement,
    };

    // Reads the mask when the host offers one; the host's result (0 when
    // there is none to read), -1 for rows too short, -108 when the memory
    // for the mask runs out (no mask then). With useLayerTransparency a
    // layer without a selection gives its transparency as the mask instead
    // (a wholly transparent layer: as without a selection).
    int16_t capture(HostDocument& document, bool useLayerTransparency = false, Rules rules = Rules::Lumivane);
    bool fromTransparency() const { return m_fromTransparency; }

    bool present() const { return !m_samples.empty(); }
    // Every sample of the area is fully selected; true without a mask.
    bool isFull() const { return m_full; }
    int bytesPerSample() const { return m_bytes; }
    const WireRect& area() const { return m_area; }
    // The box of the samples above zero (empty when none is): the area
    // itself when the mask was trimmed or filled.
    const WireRect& bounds() const { return m_bounds; }
    // Row y (from the area's top) at column x (from its left).
    const uint8_t* at(int64_t x, int64_t y) const
    {
        return m_samples.data() + (y * m_area.width() + x) * m_bytes;
    }

private:
    int16_t captureTransparency(HostDocument& document, bool wholeDocument, Rules rules);
    int16_t captureSelection(HostDocument& document, bool wholeDocument);
    // Keeps rows of one plane at the area's size and finds their bounds;
    // false when the host's rows are too short.
    bool take(const uint8_t* data, int32_t rowBytes);
    // The same from rows of 8-bit samples, brought to the document's depth
    // (full 255 is 32768 at 16 bits, 1.0 as float).
    bool takeBytes(const uint8_t* data, int32_t rowBytes);
    // Keeps only the samples inside box, a part of the area.
    void trimTo(const WireRect& box);
    // Every sample of the area at the full value.
    void fill();
    bool everySampleFull() const;

    std::vector<uint8_t> m_samples;
    WireRect m_area;
    WireRect m_bounds;
    int m_bytes = 1;
    bool m_full = false;
    bool m_fromTransparency = false;
};

} // namespace hostplugin
