#pragma once

#include "HostABI.h"
#include "WireRect.h"

#include <cstdint>
#include <string>

namespace hostplugin {

// The host's filter record as the plug-in uses it: what the document is, and
// the pixel requests through the host's advanceState.
class HostDocument
{
public:
    explicit HostDocument(LvFilterRecord* record) : m_record(record) {}

    // A record of this interface with a document the plug-ins can serve:
    // 8, 16 or 32 bits, one to five planes, valid areas, the required
    // procedures. why names the first fault.
    static bool acceptable(const LvFilterRecord* record, std::string& why);

    LvFilterRecord* record() const { return m_record; }
    int bytesPerChannel() const { return m_record->depth / 8; }
    int planes() const { return m_record->planes; }
    int colourPlanes() const { return m_record->planes - (m_record->hasTransparency ? 1 : 0); }
    int outPlanes() const { return m_record->outPlanes > 0 ? m_record->outPlanes : m_record->planes; }
    bool hasTransparency() const { return m_record->hasTransparency != 0; }
    WireRect layerArea() const;
    WireRect documentArea() const;

    // Requests pixels of rect (a rate of n takes every n-th pixel), planes
    // 0 .. channels - 1; the host's result. The data are in the record
    // afterwards.
    int16_t requestInput(const WireRect& rect, int rate, int channels);
    int16_t requestOutput(const WireRect& rect, int channels);
    int16_t requestMask(const WireRect& rect);
    // Leaves no request, so that the host goes on to its next selector.
    void clearRequests();

    bool aborted() const;
    // The host's yes to a simple property ('plip', 'liss'); false when it
    // does not say.
    bool propertyTest(uint32_t key) const;
    void progress(int32_t done, int32_t total) const;
    void processEvents() const;

private:
    LvFilterRecord* m_record;
};

} // namespace hostplugin
