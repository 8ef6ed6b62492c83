/*
 * Wraps the host's filter record: checks that it can be served, then turns requests for layer,
 * output and mask pixels into record fields followed by a call of advanceState. Each such request
 * starts from clearRequests(), so that a rectangle left by an earlier one is not asked for again.
 * The answers point into the host's memory; the copying readers take the rows out before they
 * return. Channels are read through a port procedure instead, and hosts that offer suites are
 * asked through those. acceptable() has to pass first, as later methods use the record's basic
 * procedures untested.
 */
#include "HostDocument.h"

#include "HostBuffers.h"
#include "HostHandles.h"
#include "HostResult.h"
#include "RecordRects.h"
#include "RenderAbortException.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace hostplugin {

namespace {

LvRect32 toHost(const WireRect& r)
{
    return LvRect32{r.left, r.top, r.right, r.bottom};
}

WireRect fromHost(const LvRect32& r)
{
    return WireRect::fromLTRB(r.left, r.top, r.right, r.bottom);
}

// Limits a rectangle before any arithmetic is done with it: edges within 2^30 of zero, width and
// height from 1 to 300000.
bool validArea(const LvRect32& r)
{
    constexpr int64_t MaxExtent = 300000;
    // Far from the ends of 32 bits, so that scaled and banded rectangles
    // stay representable.
    constexpr int32_t MaxCoordinate = 1 << 30;
    for (int32_t c : {r.left, r.top, r.right, r.bottom})
        if (c < -MaxCoordinate || c > MaxCoordinate)
            return false;
    // Widened before subtracting: edges at -2^30 and 2^30 lie 2^31 apart, one more than int32_t
    // holds.
    const int64_t width = int64_t(r.right) - r.left;
    const int64_t height = int64_t(r.bottom) - r.top;
    return width > 0 && height > 0 && width <= MaxExtent && height <= MaxExtent;
}

} // namespace

// Null, version and size are tested before the fields further on are read. The first test that
// fails sets why; on success why is left as it was.
bool HostDocument::acceptable(const LvFilterRecord* record, std::string& why)
{
    // A host built before the record gained its step recording ends its
    // record there; the plug-ins then record no step.
    if (!record || record->abiVersion != LV_HOST_ABI_VERSION ||
        record->recordSize < offsetof(LvFilterRecord, recordDescriptor) || record->recordSize > sizeof(LvFilterRecord))
        why = "the host's filter record is of another version";
    else if (!record->advanceState || !record->abortProc)
        why = "the host offers no pixel requests";
    else if (!record->progressProc)
        why = "the host offers no progress procedure";
    // A record with handles keeps the parameters in its handle and offers
    // the handle and buffer procedures; an older one its block procedures.
    else if (record->recordSize >= offsetof(LvFilterRecord, parameterHandle) + sizeof(void*)
                 ? !HostHandles(record).available() || !HostBuffers(record).available()
                 : !record->parameters.load || !record->parameters.store)
        why = "the host keeps no parameters for the filter";
    // A record from before the colour machinery has none to offer; a newer
    // one must offer the colour services and the display procedure.
    else if (record->recordSize >= offsetof(LvFilterRecord, displayPixels) + sizeof(void*) &&
             (!record->colorServices || !record->displayPixels))
        why = "the host offers no colour services or no display procedure";
    else
        return true;
    return false;
}

// Expects a record that acceptable() has passed, as null is not tested here. A layer with
// transparency needs two planes because the last one is its opacity. A raw outPlanes of 0 is let
// through as long as outPlanes() answers 1 to 5.
bool HostDocument::servable(const LvFilterRecord* record, std::string& why)
{
    if (record->depth != 8 && record->depth != 16 && record->depth != 32)
        why = "the document's depth is not 8, 16 or 32 bits";
    else if (const HostDocument view(const_cast<LvFilterRecord*>(record));
             view.planes() < 1 || view.planes() > 5 || (view.hasTransparency() && view.planes() < 2))
        why = "the layer's plane count is not one the plug-in serves";
    else if (record->outPlanes < 0 || record->outPlanes > 5 || view.outPlanes() < 1 || view.outPlanes() > 5)
        why = "the output's plane count is not one the plug-in serves";
    else if (!validArea(RecordRects::get(record, RecordRects::Which::Filter)) || !validArea(record->documentRect))
        why = "the layer or the document has no usable area";
    else
        return true;
    return false;
}

// 0 stands for unknown: the record ends before the field, or the value in it is not positive.
int32_t HostDocument::hostVersion() const
{
    if (m_record->recordSize < offsetof(LvFilterRecord, hostVersion) + sizeof(int32_t))
        return 0;
    return m_record->hostVersion > 0 ? m_record->hostVersion : 0;
}

// imageHRes is 16.16 fixed point, so 300 per inch arrives as 19660800. Anything below 0.01, zero
// and negative values included, is answered with 72.
double HostDocument::inputImageResolutionDPI() const
{
    double const perInch = m_record->imageHRes / 65536.0;
    return perInch < 0.01 ? 72.0 : perInch;
}

WireRect HostDocument::layerArea() const
{
    return fromHost(RecordRects::get(m_record, RecordRects::Which::Filter));
}

WireRect HostDocument::documentArea() const
{
    return fromHost(m_record->documentRect);
}

// Falls back to the document rectangle's size, moved to the origin, when the query gives an empty
// one: a document from (10, 20) to (110, 70) becomes (0, 0) to (100, 50).
WireRect HostDocument::wholeArea() const
{
    const WireRect whole = DocumentQueries::actualImageSize(m_record);
    if (whole.width() > 0 && whole.height() > 0)
        return whole;
    const WireRect document = documentArea();
    return WireRect::fromLTRB(0, 0, int32_t(document.width()), int32_t(document.height()));
}

// Turns result codes into exceptions: 1 is an abort, -108 is lack of memory, any other nonzero a
// failed render. The pixels returned are a view of the host's inData, not a copy, so a later
// request may change them.
HostPixels HostDocument::readLayer(const WireRect& rect, double scale)
{
    HostPixels pixels;
    const int16_t result = HostResult::mapped(requestLayer(rect, scale, planes(), pixels));
    if (result == 1)
        throw RenderAbortException();
    if (result == -108)
        throw std::bad_alloc();
    if (result != 0)
        throw RenderException();
    return pixels;
}

// rect counts full-size pixels, but the area answered counts sampled ones from the origin: 100 by
// 50 at scale 2 gives 50 by 25. out is written only on success. The host's result comes back
// unmapped, and the input rectangle stays in the record.
int16_t HostDocument::requestLayer(const WireRect& rect, double scale, int channels, HostPixels& out)
{
    clearRequests();
    const int32_t rate = rateFor(scale);
    RecordRects::set(m_record, RecordRects::Which::In, toHost(rect));
    m_record->inLoPlane = 0;
    // Plane ranges include both ends: four channels are planes 0 to 3.
    m_record->inHiPlane = channels - 1;
    m_record->inputRate = rate;
    const int16_t result = m_record->advanceState(m_record->host);
    if (result != 0)
        return result;
    HostPixels pixels;
    pixels.area = WireRect::fromLTRB(0, 0, int32_t(sampledLength(rect.width(), rate)),
                                     int32_t(sampledLength(rect.height(), rate)));
    pixels.planes = channels;
    pixels.bytesPerChannel = bytesPerChannel();
    // Rows shorter than the pixels asked for are no answer.
    if (!m_record->inData || m_record->inRowBytes < pixels.area.width() * channels * pixels.bytesPerChannel)
        return -1;
    pixels.data = static_cast<const uint8_t*>(m_record->inData);
    pixels.rowBytes = m_record->inRowBytes;
    out = pixels;
    return 0;
}

// Unlike requestMask(), this leaves its rectangle in the record and returns the host's result
// unmapped.
int16_t HostDocument::requestOutput(const WireRect& rect, int channels)
{
    clearRequests();
    RecordRects::set(m_record, RecordRects::Which::Out, toHost(rect));
    m_record->outLoPlane = 0;
    m_record->outHiPlane = channels - 1;
    return m_record->advanceState(m_record->host);
}

int16_t HostDocument::requestMask(const WireRect& rect)
{
    clearRequests();
    RecordRects::set(m_record, RecordRects::Which::Mask, toHost(rect));
    // 65536 is 1.0 in 16.16 fixed point, so the mask comes at full size.
    m_record->maskRate = 65536;
    const int16_t result = HostResult::mapped(m_record->advanceState(m_record->host));
    // The mask stays in maskData; the request goes, as every way out.
    clearRequests();
    return result;
}

// Empties the three rectangles and sets the input and mask rates back to 1.0. Plane numbers and
// data pointers are not touched, which is why requestOpacity() can still read inData after
// clearing.
void HostDocument::clearRequests()
{
    RecordRects::set(m_record, RecordRects::Which::In, LvRect32{0, 0, 0, 0});
    m_record->inputRate = 65536;
    RecordRects::set(m_record, RecordRects::Which::Out, LvRect32{0, 0, 0, 0});
    // Empty, at the filter's corner: a host that checks the mask request
    // against the filter rectangle finds it inside.
    const LvRect32 filter = RecordRects::get(m_record, RecordRects::Which::Filter);
    RecordRects::set(m_record, RecordRects::Which::Mask, LvRect32{filter.left, filter.top, filter.left, filter.top});
    m_record->maskRate = 65536;
}

// Prepares a request without making it: a one-pixel input rectangle on plane 0 is left in the
// record, where clearRequests() alone would leave nothing asked for.
void HostDocument::stillWorking()
{
    clearRequests();
    m_record->inLoPlane = m_record->inHiPlane = 0;
    RecordRects::set(m_record, RecordRects::Which::In, LvRect32{0, 0, 1, 1});
}

// Converts a scale to 16.16 fixed point, rounded to nearest: 2.5 gives 163840. Scales below 1
// become 1, so nothing is enlarged, and NaN or infinity count as 1. The upper limit of 30000 gives
// 1966080000, which still fits int32_t.
int32_t HostDocument::rateFor(double scale)
{
    // Far from the end of 32 bits: no document needs a coarser rate.
    const double s = std::isfinite(scale) ? std::clamp(scale, 1.0, 30000.0) : 1.0;
    return int32_t(std::floor(s * 65536.0 + 0.5));
}

// Divides rounding up, so that a partial last step still counts as a pixel: 101 at rate 131072
// (scale 2) gives 51. The rate must not be zero; rateFor() gives at least 65536 and readChannel()
// refuses less.
int64_t HostDocument::sampledLength(int64_t length, int32_t rate)
{
    return length <= 0 ? 0 : (length * 65536 + rate - 1) / rate;
}

// requestLayer() overwrites inputRate, so the former rate is put back whether the copy succeeded
// or not. The input rectangle and planes stay as the request set them.
int16_t HostDocument::readCurrentLayer(const WireRect& rect, double scale, std::vector<uint8_t>& pixels)
{
    const int32_t keptRate = m_record->inputRate;
    const int16_t result = copyCurrentLayer(rect, scale, pixels);
    m_record->inputRate = keptRate;
    return result;
}

int16_t HostDocument::copyCurrentLayer(const WireRect& rect, double scale, std::vector<uint8_t>& pixels)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return -1;
    HostPixels layer;
    const int16_t result = requestLayer(rect, scale, planes(), layer);
    if (result != 0)
        return HostResult::mapped(result);
    // The copy's rows are packed without the host's padding: 100 pixels of 4 planes at 16 bits
    // take 800 bytes, even where inRowBytes is larger. That is why rows are copied one at a time,
    // each side with its own stride.
    const int64_t height = layer.area.height();
    const int64_t rowBytes = layer.area.width() * planes() * bytesPerChannel();
    std::vector<uint8_t> copy;
    try
    {
        copy.resize(std::size_t(rowBytes * height));
    }
    catch (const std::bad_alloc&)
    {
        return -108;
    }
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(copy.data() + y * rowBytes, layer.data + y * layer.rowBytes, std::size_t(rowBytes));
    // Swapped in only after the last row, so a failure leaves the caller's pixels unchanged.
    pixels.swap(copy);
    return 0;
}

int16_t HostDocument::readEntireCurrentLayer(double scale, WireRect& area, std::vector<uint8_t>& pixels)
{
    // Written as a negated comparison so that NaN is refused too; rateFor() would quietly read it
    // at scale 1.
    if (!(scale >= 1.0) || !std::isfinite(scale))
        return -1;
    // The whole size shrunk by the scale's whole part (its edges rounded
    // inwards), asked for in the host's full pixels.
    const int64_t shrink = int64_t(std::min(scale, 30000.0));
    const WireRect whole = wholeArea();
    // With 1001 by 701 pixels and scale 2.5, shrink is 2 and this gives 500 by 350. The read then
    // covers 1000 by 700 full pixels, and as the rate keeps the whole 2.5, the resulting area is
    // 400 by 280.
    const int64_t width = whole.width() / shrink, height = whole.height() / shrink;
    // A scale beyond the image's width or height leaves no whole pixel to read.
    if (width <= 0 || height <= 0)
        return -1;
    // The same rate requestLayer() derives from scale, so area matches the rows placed in pixels.
    const int32_t rate = rateFor(scale);
    const WireRect read = WireRect::fromLTRB(0, 0, int32_t(width * shrink), int32_t(height * shrink));
    const int16_t result = readCurrentLayer(read, scale, pixels);
    if (result == 0)
        area = WireRect::fromLTRB(0, 0, int32_t(sampledLength(read.width(), rate)),
                                  int32_t(sampledLength(read.height(), rate)));
    return result;
}

// Hands out the host's own rows, not a copy; data and rowBytes are set only on success. It takes
// the last plane whatever it holds, so it is meant for layers with transparency.
int16_t HostDocument::requestOpacity(const WireRect& rect, const uint8_t*& data, int32_t& rowBytes)
{
    clearRequests();
    RecordRects::set(m_record, RecordRects::Which::In, toHost(rect));
    m_record->inLoPlane = m_record->inHiPlane = planes() - 1;
    m_record->inputRate = 65536;
    const int16_t result = m_record->advanceState(m_record->host);
    // Done before the result is looked at, so that a failed request is withdrawn as well.
    clearRequests();
    if (result != 0)
        return HostResult::mapped(result);
    // Only one plane was asked for, so a row needs just one sample per pixel.
    if (!m_record->inData || m_record->inRowBytes < rect.width() * bytesPerChannel())
        return -1;
    data = static_cast<const uint8_t*>(m_record->inData);
    rowBytes = m_record->inRowBytes;
    return 0;
}

// Where suites are offered, the suite alone decides and the record's readChannelPort is not a
// fallback. Either way the host must also list its composite channels.
bool HostDocument::channelPortsAvailable() const
{
    if (HostSuites::offered(m_record))
        return m_record->targetCompositeChannels && m_suites && m_suites->channelPorts() &&
               m_suites->channelPorts()->readPixels;
    return m_record->recordSize >= offsetof(LvFilterRecord, readChannelPort) + sizeof(void*) &&
           m_record->readChannelPort && m_record->targetCompositeChannels;
}

int32_t HostDocument::safeReadPixels(const ReadPixelsParameters& p) const
{
    if (m_record->recordSize < offsetof(LvFilterRecord, readChannelPort) + sizeof(void*) || !m_record->readChannelPort)
        return -1;
    return m_record->readChannelPort(m_record->host, p.port, &p.rect, p.rate, p.destination, p.rowBytes, p.written);
}

// The suite's counterpart of safeReadPixels(), with the same arguments; both answer -1 when the
// procedure is absent and otherwise return the host's result unmapped.
int32_t HostDocument::safeReadPixels2(const ReadPixelsParameters& p) const
{
    const LvChannelPortsSuite* suite = m_suites ? m_suites->channelPorts() : nullptr;
    if (!suite || !suite->readPixels)
        return -1;
    return suite->readPixels(m_record->host, p.port, &p.rect, p.rate, p.destination, p.rowBytes, p.written);
}

// The limit also ends the walk when the host's list is linked into a ring.
int HostDocument::countChannels(const LvChannelDesc* first)
{
    int n = 0;
    for (const LvChannelDesc* c = first; c && n < MaxChannels; c = c->next)
        ++n;
    return n;
}

// Does not go through advanceState, so the record's rectangles stay as they are. rect lies in the
// channel's coordinates and must fit its bounds, while written lies in those of the sampled
// buffer. pixels and written change only on success.
int16_t HostDocument::readChannel(const LvChannelDesc& channel, const WireRect& rect, int32_t rate,
                                  std::vector<uint8_t>& pixels, WireRect& written) const
{
    // Rates below 65536 would enlarge; refusing them also keeps the divisor in sampledLength()
    // positive.
    if (!channelPortsAvailable() || rate < 65536 || rect.width() <= 0 || rect.height() <= 0)
        return -1;
    if (channel.depth != 8 && channel.depth != 16 && channel.depth != 32)
        return -1;
    const LvRect32& b = channel.bounds;
    if (rect.left < b.left || rect.top < b.top || rect.right > b.right || rect.bottom > b.bottom)
        return -1;
    // At rate 131072 a rectangle of 101 by 40 needs 51 by 20 samples, and at 16 bits a row then
    // takes 102 bytes.
    const int64_t width = sampledLength(rect.width(), rate), height = sampledLength(rect.height(), rate);
    const int64_t rowBytes = width * (channel.depth / 8);
    std::vector<uint8_t> buffer;
    try
    {
        // Zeroed, so that samples outside the area the host reports as written have a defined
        // value.
        buffer.assign(std::size_t(rowBytes * height), 0);
    }
    catch (const std::bad_alloc&)
    {
        return -108;
    }
    LvRect32 filled{0, 0, 0, 0};
    ReadPixelsParameters p;
    p.port = channel.port;
    p.rect = toHost(rect);
    p.rate = rate;
    p.destination = buffer.data();
    p.rowBytes = int32_t(rowBytes);
    p.written = &filled;
    const int32_t result = HostSuites::offered(m_record) ? safeReadPixels2(p) : safeReadPixels(p);
    if (result != 0)
        return HostResult::mapped(result);
    // A host that claims more than the buffer it was given is not believed.
    if (filled.left < 0 || filled.top < 0 || filled.right > width || filled.bottom > height ||
        filled.left > filled.right || filled.top > filled.bottom)
        return -1;
    written = fromHost(filled);
    pixels.swap(buffer);
    return 0;
}

namespace {

// What a host's registry said the first time it was asked: the auto-layer
// plug-in is loaded, the host is the Elements edition. Asked once per host.
struct AutoLayerSupport
{
    const void* host = nullptr;
    // A flag of its own, because a null host would otherwise match the initial value and pass for
    // one already asked.
    bool asked = false;
    bool loaded = false;
    bool elements = false;
};

} // namespace

bool HostDocument::autoLayerReplay(bool lumivaneRules) const
{
    if (!HostSuites::offered(m_record))
        return m_record->newLayerReplay != 0;
    // Suites offered but not obtained mean no replay, unlike a failed lookup below.
    if (!m_suites)
        return false;
    const HostSuites::Lookup found =
        m_suites->registryLookup(lumivaneRules ? "Running from Lumivane X7 Autolayer" : "Running from BFAutolayer");
    // A lookup that failed counts as a replay just as a key that is present does.
    return found == HostSuites::Lookup::Failed || found == HostSuites::Lookup::Present;
}

// Two host properties can rule the new layer out first; after that the registry decides where
// suites are offered, and the record's flags elsewhere. lumivaneRules adds the second property and
// the exclusion of 16-bit documents in the Elements edition.
bool HostDocument::outputOnNewLayerAvailable(bool lumivaneRules) const
{
    if (propertyTest(0x706C6970)) // 'plip'
        return false;
    if (lumivaneRules && propertyTest(0x6C697373)) // 'liss'
        return false;
    if (HostSuites::offered(m_record))
    {
        // Static, so the answers outlive this object and serve later calls. The two rule sets look
        // up different identifiers and so need an entry each.
        static AutoLayerSupport lumivane, amplon;
        AutoLayerSupport& support = lumivaneRules ? lumivane : amplon;
        if (!support.asked || support.host != m_record->host)
        {
            // Marked as asked before the lookup, so missing suites are remembered as not loaded
            // and the same host is not asked again.
            support = AutoLayerSupport{m_record->host, true, false, false};
            if (m_suites && m_suites->registry() && m_suites->actionDescriptor())
            {
                support.loaded = m_suites->registryHas(lumivaneRules ? "13EA872F-9089-Lumivane X7-4cda-B2A0-C3E62A4EF52B"
                                                                     : "13EA872F-9089-4cda-B2A0-C3E62A4EF52B");
                if (support.loaded && lumivaneRules)
                    support.elements = m_suites->registryHas("1111a5ef-2c42-4cd0-80fa-c15fbb04551b");
            }
        }
        // The depth is tested outside the remembered answer, since it belongs to the current
        // record and not to the host.
        return support.loaded && !(support.elements && m_record->depth == 16);
    }
    if (!m_record->newLayerAvailable)
        return false;
    if (!lumivaneRules)
        return true;
    // A record that ends before hostIsElements counts as not being the Elements edition.
    const bool elements = m_record->recordSize >= offsetof(LvFilterRecord, hostIsElements) + sizeof(int32_t) &&
                          m_record->hostIsElements != 0;
    return !(elements && m_record->depth == 16);
}

void HostDocument::watchCursor(bool active) const
{
    if (m_record->recordSize < offsetof(LvFilterRecord, setSimpleProperty) + sizeof(void*) ||
        !m_record->setSimpleProperty)
        return;
    constexpr uint32_t Signature = 0x3842494D; // '8BIM'
    constexpr uint32_t Watch = 0x77746368;     // 'wtch'
    // The property's sense is inverted: an active watch writes 0, an inactive one 1.
    m_record->setSimpleProperty(m_record->host, Signature, Watch, 0, active ? 0 : 1);
}

// The notice is optional: without the procedure nothing happens and the caller is not told.
// hideNotice() behaves the same way.
void HostDocument::showNotice(const char* message) const
{
    if (m_record->recordSize >= offsetof(LvFilterRecord, showNotice) + sizeof(void*) && m_record->showNotice)
        m_record->showNotice(m_record->host, message);
}

void HostDocument::hideNotice() const
{
    if (m_record->recordSize >= offsetof(LvFilterRecord, hideNotice) + sizeof(void*) && m_record->hideNotice)
        m_record->hideNotice(m_record->host);
}

// The result can be null on both paths, so callers have to test it. The record's descriptorProcs
// are not tried when suites are offered.
const LvActionProcs* HostDocument::actionProcs() const
{
    if (HostSuites::offered(m_record))
        return m_suites ? m_suites->actionDescriptor() : nullptr;
    return m_record->descriptorProcs;
}

bool HostDocument::noticeWindowActivated() const
{
    return m_record->recordSize >= offsetof(LvFilterRecord, noticeWindowActivated) + sizeof(void*) &&
           m_record->noticeWindowActivated && m_record->noticeWindowActivated(m_record->host) != 0;
}

// Called without a test because acceptable() refuses a record that has no abortProc.
bool HostDocument::aborted() const
{
    return m_record->abortProc(m_record->host) != 0;
}

// True only when the host answers with 0 and a nonzero value. A missing procedure, a failed query
// and a property that is off all read as false.
bool HostDocument::propertyTest(uint32_t key) const
{
    if (m_record->recordSize < offsetof(LvFilterRecord, getSimpleProperty) + sizeof(void*) ||
        !m_record->getSimpleProperty)
        return false;
    intptr_t value = 0;
    constexpr uint32_t Signature = 0x3842494D; // '8BIM'
    return m_record->getSimpleProperty(m_record->host, Signature, key, 0, &value) == 0 && value != 0;
}

void HostDocument::progress(int32_t done, int32_t total) const
{
    if (m_record->progressProc)
        m_record->progressProc(m_record->host, done, total);
}

void HostDocument::processEvents() const
{
    // acceptable() does not ask for this procedure, so it has to be tested here.
    if (m_record->processEvents)
        m_record->processEvents(m_record->host);
}

} // namespace hostplugin
