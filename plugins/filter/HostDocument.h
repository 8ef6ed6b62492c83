#pragma once

#include "DocumentQueries.h"
#include "HostABI.h"
#include "HostPixels.h"
#include "HostSuites.h"
#include "WireRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostplugin {

// The host's filter record as the plug-in uses it: what the document is, and
// the pixel requests through the host's advanceState.
class HostDocument
{
public:
    explicit HostDocument(LvFilterRecord* record) : m_record(record) {}

    // A record of this interface with a document the plug-ins can serve:
    // 8, 16 or 32 bits, one to five planes, valid areas, the required
    // procedures (pixel requests, abort, progress, the parameter block and,
    // where the record has them, the colour services and the display).
    // why names the first fault.
    static bool acceptable(const LvFilterRecord* record, std::string& why);
    // Whether the plug-in can serve this document of an acceptable host:
    // its depth, plane counts and areas. why names the first fault.
    static bool servable(const LvFilterRecord* record, std::string& why);

    LvFilterRecord* record() const { return m_record; }
    // The record the host passed with its latest selector call.
    void setRecord(LvFilterRecord* record) { m_record = record; }
    // The suites held for the selector call being handled (NULL between
    // calls).
    void setSuites(const HostSuites* suites) { m_suites = suites; }
    const HostSuites* suites() const { return m_suites; }
    // The host's colour-space suite while held, else NULL.
    const LvColorSpaceSuite* colorSpaceSuite() const { return m_suites ? m_suites->colorSpace() : nullptr; }
    // The action descriptor procedures of this call: the held suite's for a
    // host that hands out suites (NULL while not held), else the record's.
    const LvActionProcs* actionProcs() const;
    int bytesPerChannel() const { return DocumentQueries::bytesPerChannel(m_record); }
    // The host's selection mask comes at 8 bits a sample, whatever the
    // document's depth.
    static constexpr int MaskBytesPerChannel = 1;
    // The input's planes: the layer's colour planes, its transparency and
    // the planes outside any layer where the host counts them by kind,
    // else planes.
    int planes() const { return DocumentQueries::inputChannels(m_record); }
    int colourPlanes() const { return planes() - (hasTransparency() ? 1 : 0); }
    int outPlanes() const { return DocumentQueries::outputChannels(m_record); }
    bool hasTransparency() const { return DocumentQueries::inOpacity(m_record); }
    // The layer has a mask (plain or inverted) among its planes.
    bool hasLayerMask() const { return DocumentQueries::hasLayerMask(m_record); }
    // The user selected a part of the document (filter cases 2, 5 and 7).
    bool selectionExists() const { return DocumentQueries::selectionExists(m_record); }
    WireRect layerArea() const;
    WireRect documentArea() const;
    // (0, 0) to the document's whole size: a floating selection's own when
    // the filter works on one, else the image's (the document area's for a
    // record without sizes).
    WireRect wholeArea() const;
    // The host's major version; 0 when it does not say or its record ends
    // before the field.
    int32_t hostVersion() const;
    // The document's horizontal resolution in pixels per inch; 72 when the
    // host gives none (a record's 0 or a value no document has).
    double inputImageResolutionDPI() const;

    // Every input plane of the current layer over rect at scale, as the
    // host holds them (no copy; the request stays until the next one).
    // Throws RenderAbortException when the host was cancelled,
    // std::bad_alloc when it ran out of memory and RenderException for any
    // other refusal or rows too short for the pixels.
    HostPixels readLayer(const WireRect& rect, double scale);
    // Planes 0 .. channels - 1 of rect at scale into pixels, as readLayer;
    // the host's own result (-1 for rows too short), pixels set only on 0.
    int16_t requestLayer(const WireRect& rect, double scale, int channels, HostPixels& pixels);
    int16_t requestOutput(const WireRect& rect, int channels);
    // The host's selection mask over rect (MaskBytesPerChannel a sample in
    // maskData). The host's result mapped; no request is left on any way
    // out.
    int16_t requestMask(const WireRect& rect);
    // Leaves no request, so that the host goes on to its next selector.
    void clearRequests();
    // Leaves a request for one pixel, so that the host calls continue.
    void stillWorking();

    // The 16.16 rate that reads at scale (a scale below 1 reads every pixel).
    static int32_t rateFor(double scale);
    // Pixels along a side of length at rate: the host's buffer holds every
    // rate-th one.
    static int64_t sampledLength(int64_t length, int32_t rate);
    // A copy of every plane of the current layer over rect read at scale:
    // interleaved samples of the document's depth, sampledLength(rect's
    // width) pixels a row. The host's result, mapped (HostResult); pixels
    // untouched unless 0. The request stays; the rate is put back.
    int16_t readCurrentLayer(const WireRect& rect, double scale, std::vector<uint8_t>& pixels);
    // As readCurrentLayer, leaving the whole request, its rate included.
    int16_t copyCurrentLayer(const WireRect& rect, double scale, std::vector<uint8_t>& pixels);
    // The whole document read at scale (at least 1): its size shrunk by the
    // scale's whole part, edges rounded inwards; area is the rectangle the
    // pixels cover, in pixels of that scale.
    int16_t readEntireCurrentLayer(double scale, WireRect& area, std::vector<uint8_t>& pixels);
    // The layer's last plane (its transparency, when it has one) over rect:
    // data and rowBytes point into the host until the next request. The
    // host's result, mapped; no request is left on any way out.
    int16_t requestOpacity(const WireRect& rect, const uint8_t*& data, int32_t& rowBytes);

    // The host's channel ports: the record lists the target layer's colour
    // channels and has the port reading (the channel-ports suite held, for
    // a host that hands out suites).
    bool channelPortsAvailable() const;
    // The host has the channel-ports suite at all (asked afresh).
    bool channelPortsSuiteAvailable() const { return HostSuites::channelPortsSuiteAvailable(m_record); }
    // One read of a channel port: rect at rate into destination, rows of
    // rowBytes; the host reports what it filled in written.
    struct ReadPixelsParameters
    {
        intptr_t port = 0;
        LvRect32 rect{};
        int32_t rate = 65536;
        void* destination = nullptr;
        int32_t rowBytes = 0;
        LvRect32* written = nullptr;
    };
    // Through the record's port reading; -1 when the record has none.
    int32_t safeReadPixels(const ReadPixelsParameters& p) const;
    // Through the held channel-ports suite; -1 when it is not held.
    int32_t safeReadPixels2(const ReadPixelsParameters& p) const;
    // The length of a channel list (a list longer than any document's
    // channels counts as that long).
    static int countChannels(const LvChannelDesc* first);
    static constexpr int MaxChannels = 64;
    // rect of channel (inside its area) at rate into pixels, one sample of
    // the channel's depth a pixel, rows packed; written is the part the
    // host filled (inside what was asked). The host's result, mapped.
    int16_t readChannel(const LvChannelDesc& channel, const WireRect& rect, int32_t rate, std::vector<uint8_t>& pixels,
                        WireRect& written) const;

    // Whether the result may go to a new layer: the host offers it, the
    // call is no action's step and, for the Lumivane X7 plug-in
    // (lumivaneRules), the layer is no smart layer and the host no Elements
    // edition at 16 bits.
    // A host that hands out suites answers through its descriptor
    // registry: the auto-layer plug-in's key (once per host), and the
    // Elements edition's.
    bool outputOnNewLayerAvailable(bool lumivaneRules) const;
    // The host's auto-layer support plays this call: its registry key is
    // there (or the lookup fails), or, for a host without suites, its
    // newLayerReplay.
    bool autoLayerReplay(bool lumivaneRules) const;
    // The host's busy cursor on or off (nothing when the host cannot).
    void watchCursor(bool active) const;
    // The host's notice that the user works in another window, up or down
    // (nothing when the host cannot show one).
    void showNotice(const char* message) const;
    void hideNotice() const;
    // The user went back to the host's window with the notice since the
    // last ask (false when the host cannot tell).
    bool noticeWindowActivated() const;

    bool aborted() const;
    // The host's yes to a simple property ('plip', 'liss'); false when it
    // does not say.
    bool propertyTest(uint32_t key) const;
    void progress(int32_t done, int32_t total) const;
    void processEvents() const;

private:
    LvFilterRecord* m_record;
    const HostSuites* m_suites = nullptr;
};

} // namespace hostplugin
