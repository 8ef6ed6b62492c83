/*
 * Answers the application's requests while the host waits: it copies layer and mask pixels into
 * shared buffers, takes rendered tiles back, converts colours and passes progress on. The
 * constructor ties each request to a handler, and serve runs those handlers until one of them
 * records an outcome and stops the loop. Before that, FilterCall sends the environment, the image
 * and the parameters, and afterwards it reads the outcome from remoteResult. Pixel handlers check
 * a request both before and after opening its buffer, and a bad request gets a failure answer
 * before refuse ends serving. The two plug-in pairs share this flow but differ in message layouts
 * and in what some fields carry.
 */
#include "FilterSession.h"

#include "ColourServices.h"
#include "ImageColourRequest.h"
#include "LayerImages.h"
#include "DocumentQueries.h"
#include "FourCharCode.h"
#include "HostHandles.h"
#include "MessageText.h"
#include "OlderPairMessages.h"
#include "ParameterBytes.h"
#include "Utf16Text.h"
#include "PluginHostRules.h"
#include "PluginLog.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hostplugin {

namespace {

// Parameter texts larger than this are not believed.
constexpr int32_t MaxParameterBytes = 64 << 20;
// The application's input rate: every n-th pixel.
constexpr int32_t MaxInputRate = 64;

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero: -5 / 2
// is -2, but here -((5 + 1) / 2) gives -3. Layer edges can be negative, and the scaled area must
// still cover them.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Rounds up by flipping the sign twice: ceilDiv(101, 2) is -floorDiv(-101, 2), which is -(-51), so
// 51. As with floorDiv, b must be positive.
int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

// The number the application is given for the image's layout. A mode without a case of its own
// goes out as 0.
uint8_t layoutCodeOf(int32_t imageMode)
{
    switch (imageMode)
    {
    case lvModeCMYK:
        return 2;
    case lvModeLab:
        return 3;
    case lvModeGrayscale:
    case lvModeDuotone:
        // A duotone's one plane goes to the application as grey.
        return 4;
    default:
        return 0;
    }
}

// The document name for a 512-byte field: a name of more than 511 bytes
// (255 code units) is not sent at all, as a host's handle of that size is
// not copied.
std::u16string documentName(const LvFilterRecord* record)
{
    // Stays empty on the early returns below, and an empty name is how a missing or overlong one
    // is reported.
    std::u16string name;
    const HostHandles handles(record);
    LvHandle* unnm = nullptr;
    // The host's 'unnm' property: the name's code units in a new handle.
    if (handles.available() && record->getComplexProperty &&
        record->getComplexProperty(record->host, 0x3842494D, 0x756E6E6D, 0, &unnm) == 0 && unnm)
    {
        // The bytes are copied out first, because the handle is disposed of on the next line. Once
        // the host has given this handle, its answer is final: an empty or overlong name does not
        // fall back to the record's own field.
        const std::vector<uint8_t> bytes = handles.bytes(unnm);
        handles.dispose(unnm);
        if (bytes.size() > 2 * 255)
            return name;
        // Testing i + 1 keeps the read inside the bytes when their count is odd; a lone last byte
        // is dropped.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            // The low byte comes first. The bytes 41 00 in hexadecimal give the unit 0x0041, the
            // letter A.
            const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
            if (unit == 0)
                break;
            name.push_back(unit);
        }
        return name;
    }
    if (!record->documentName)
        return name;
    for (const uint16_t* c = record->documentName; *c; ++c)
    {
        // Tested before the push, so a name of exactly 255 units passes and only a 256th one
        // empties the result. With a closing zero, 255 units fill the 512 bytes.
        if (name.size() == 255)
            return std::u16string();
        name.push_back(char16_t(*c));
    }
    return name;
}

// Brings the differing pixel messages into the one form that openChecked takes, so that reading
// and writing go through the same checks.
PixelRequest requestOf(const WireRect& tile, int32_t rowBytes, int32_t bytesPerChannel, int32_t channels,
                       const char (&name)[32])
{
    return PixelRequest{tile, rowBytes, bytesPerChannel, channels, MessageText::readName(name)};
}

} // namespace

// The handlers capture this, and the session keeps only references to the document and the mask,
// so both must outlive it. FilterCall declares them before its session pointer, which means they
// are destroyed after it.
FilterSession::FilterSession(const PluginVariant& variant, const SessionLimits& limits, const std::string& channel,
                             HostDocument& document, const WholeMask& mask)
    : ServerProxy(variant, limits, channel), m_document(document), m_mask(mask)
{
    serveSelector(selReadScaledInputPixels, [this](msgBase* m) { onReadInput(m); });
    serveSelector(selReadScaledMaskPixels, [this](msgBase* m) { onReadMask(m); });
    serveSelector(selWriteOutputPixels, [this](msgBase* m) { onWriteOutput(m); });
    serveSelector(selProgressAndAbort, [this](msgBase* m) { onProgress(m); });
    serveSelector(selFinishedRenderingImage, [this](msgBase* m) { onFinished(m); });
    serveSelector(selOnOK, [this](msgBase*) {
        // Its dialog goes; the application stays for the render.
        send(msgHideUI(), selHideUI);
        // Outcome 0 is what FilterCall::start takes as the user's acceptance; the 1 of a cancel is
        // handed to the host as the call's result.
        onOutcome(0);
    });
    serveSelector(selOnCancel, [this](msgBase*) { onOutcome(1); });
    serveSelector(selPickColor, [this](msgBase* m) { onPickColor(m); });
    serveSelector(selConvertColor, [this](msgBase* m) { onConvertColor(m); });
    serveSelector(selConvertByteImageColorSpace, [this](msgBase* m) { onConvertImage(m); });
    serveSelector(selColorCorrect, [this](msgBase* m) { onColorCorrect(m); });
}

// The two pairs get different messages, and fromScript lands in different fields:
// playedBackInAction for the older pair, hasParameterBlock for the newer one.
void FilterSession::sendEnvironment(bool playedBack, bool fromScript, bool insideReplay)
{
    const LvFilterRecord* record = m_document.record();
    // A call from a recorded action, or on a smart layer, cannot put its
    // result on a new layer.
    const bool fromAction = m_document.propertyTest(uint32_t(fourCharCode("plip")));
    // The older pair's message is not given this value, so the property is asked for only on
    // behalf of the newer pair.
    const bool smartLayer = !variant().olderNumbering && m_document.propertyTest(uint32_t(fourCharCode("liss")));
    const bool newLayer = m_document.outputOnNewLayerAvailable(!variant().olderNumbering);
    if (variant().olderNumbering)
    {
        // The older pair's colour blocks are fixed: 0, 0, 0, 0 and 255 four
        // times; its application takes the host's colours from neither.
        OlderEnvironment environment;
        environment.outputOnNewLayerAvailable = newLayer ? 1 : 0;
        environment.maskFromLayerTransparency = m_mask.fromTransparency() ? 1 : 0;
        environment.playedBackInAction = fromScript ? 1 : 0;
        for (int c = 0; c < 4; ++c)
        {
            environment.backgroundColor[c] = 0;
            environment.foregroundColor[c] = 255;
        }
        send(environment, selSendEnvironment);
        return;
    }
    msgSendEnvironment environment;
    environment.outputOnNewLayerAvailable = newLayer ? 1 : 0;
    environment.maskFromLayerTransparency = m_mask.fromTransparency() ? 1 : 0;
    // Byte 13: every sample of the mask's area is full (no selection too).
    environment.wholeAreaSelected = m_mask.isFull() ? 1 : 0;
    environment.hasParameterBlock = fromScript ? 1 : 0;
    environment.inSmartLayer = smartLayer ? 1 : 0;
    // A replay for a new layer is never reported as played back, even though reattach passes
    // playedBack as true: true && !true gives 0.
    environment.playedBackInAction = (playedBack || fromAction) && !insideReplay ? 1 : 0;
    for (int c = 0; c < 3; ++c)
    {
        environment.backgroundColor[c] = record->backColor[c];
        environment.foregroundColor[c] = record->foreColor[c];
    }
    // The loop above copies three components; the fourth is set here so that it does not go out
    // unset.
    environment.backgroundColor[3] = environment.foregroundColor[3] = 255;
    // Capped before the cast, since a 16-bit field would wrap: 65536 would arrive as 0, while the
    // cap sends 65535.
    environment.hostVersion = uint16_t(std::min<int32_t>(m_document.hostVersion(), 0xFFFF));
    send(environment, selSendEnvironment);
}

// A template because the two pairs' image messages name these fields alike but are separate types.
// The caller adds what only one of them has, such as the profile's buffer.
template <class Image>
void FilterSession::describe(Image& image, const WireRect& layer, const WireRect& document) const
{
    const LvFilterRecord* record = m_document.record();
    image.bytesPerChannel = uint8_t(m_document.bytesPerChannel());
    image.hasMask = m_mask.present() ? 1 : 0;
    // A filled mask over part of an unselected layer is no selection.
    image.hasSelection = m_document.selectionExists() ? 1 : 0;
    MessageText::writeUtf16(image.documentName, sizeof image.documentName, documentName(record));
    image.layerArea = layer;
    image.documentArea = document;
    // The selection's box is the whole mask's rectangle, the area its
    // samples are served over.
    image.selectionBounds = m_mask.present() ? m_mask.area() : layer;
    // The layout comes from the image mode alone, while the plane count below comes from the
    // document.
    image.layoutCode = layoutCodeOf(record->imageMode);
    image.colorChannels = uint8_t(m_document.colourPlanes());
    image.hasAlpha = m_document.hasTransparency() ? 1 : 0;
}

// Also used when joining a waiting application again; then the same message goes out under another
// selector. The older pair has no such form, and its message carries no profile.
void FilterSession::sendImage(const WireRect& layer, const WireRect& document, bool reattach)
{
    if (variant().olderNumbering)
    {
        OlderOneImage image;
        describe(image, layer, document);
        send(image, selSendOneImage);
        return;
    }
    msgSendOneImage image;
    describe(image, layer, document);
    // A new announcement hands over a new buffer, named by the process id
    // alone, the old one going.
    // The profile comes in the host's handle, or its plain field from an
    // older host.
    const std::vector<uint8_t> profile = LayerImages(m_document, true).profile();
    // A missing profile, or one of 64 MB or more, creates no buffer.
    if (!profile.empty() && profile.size() < (64u << 20))
    {
        // Released before the next one is made. Assigning alone would build the new buffer while
        // the old one still existed, and both are named from the same process id.
        m_profile.reset();
        m_profile =
            std::make_unique<IPCMemoryBuffer>("", std::to_string(processId()), int64_t(profile.size()), true);
        // The buffer belongs to a member, so it outlives this function and is still there when the
        // application opens it by the name in the message.
        std::memcpy(m_profile->GetAddress(), profile.data(), profile.size());
    }
    if (m_profile)
        MessageText::writeName(image.profileBufferName, m_profile->currentName());
    send(image, reattach ? selReattachImage : selSendOneImage);
}

void FilterSession::sendApplyingInNewLayer(bool newLayer)
{
    // Only the main application's plug-in tells it; the enlargement pair
    // keeps a number for it but never sends it.
    if (variant().olderNumbering)
        return;
    msgApplyingInNewLayer message;
    message.newLayer = newLayer ? 1 : 0;
    send(message, selApplyingInNewLayer);
}

// Hands over the settings in a shared buffer. The older pair gets the whole map flattened; the
// newer one gets only the characters of its settings text, and other entries stay behind. An empty
// map sends nothing at all.
void FilterSession::setParameters(const ParameterMap& parameters)
{
    if (parameters.empty())
        return;
    std::vector<uint8_t> bytes;
    if (variant().olderNumbering)
        bytes = ParameterBytes::flatten(parameters);
    else if (parameters.contains(keys::SettingsText))
    {
        const auto* text = parameters.get<std::string>(keys::SettingsText);
        // The key is present but holds another type. Throwing here keeps the application from
        // starting on settings it was never given.
        if (!text)
            throw std::runtime_error("the settings text 'SsPS' is no text");
        bytes.assign(text->begin(), text->end());
    }
    // A local buffer is enough because call waits for the application's response, so the buffer is
    // destroyed only after that has come.
    IPCMemoryBuffer buffer("SetParams", std::to_string(processId()), int64_t(bytes.size()), true);
    if (!bytes.empty())
        std::memcpy(buffer.GetAddress(), bytes.data(), bytes.size());
    msgSetParameters request;
    MessageText::writeName(request.bufferName, buffer.currentName());
    call<msgSetParameters, msgSetParametersResponse>(request, selSetParameters, selSetParametersResponse);
}

// Takes two round trips: the first asks for the size, the second has the application fill a buffer
// of that size made here. A size of zero or less, one that is too large, or a refused second
// request gives an empty map, not an exception.
ParameterMap FilterSession::getParameters()
{
    ParameterMap parameters;
    const int32_t size =
        call<msgGetParametersSize, msgGetParametersSizeResponse>(msgGetParametersSize(), selGetParametersSize,
                                                                 selGetParametersSizeResponse)
            .value;
    if (size <= 0)
        return parameters;
    // Checked before the buffer is made, so that a wild number does not become an allocation.
    if (size > MaxParameterBytes)
    {
        PluginLog::line(variant().name, "the application's parameters are too large: " + std::to_string(size));
        return parameters;
    }
    IPCMemoryBuffer buffer("GetParams", std::to_string(processId()), size, true);
    msgGetParameters request;
    MessageText::writeName(request.bufferName, buffer.currentName());
    if (call<msgGetParameters, msgGetParametersResponse>(request, selGetParameters, selGetParametersResponse).value != 0)
        return parameters;
    const auto* bytes = static_cast<const uint8_t*>(buffer.GetAddress());
    if (variant().olderNumbering)
    {
        // Entries read before a broken one are kept and returned; the break is only logged.
        ParameterBytes::Result read = ParameterBytes::unflatten(bytes, std::size_t(size), true);
        if (!read.complete)
            PluginLog::line(variant().name, "the application's parameters end in a broken entry");
        return read.parameters;
    }
    std::string text(reinterpret_cast<const char*>(bytes), std::size_t(size));
    // The newer pair puts the new layer flag in front of its text. From "1abc" come NewLayer = 1
    // and the settings text "abc"; FilterCall::start then sees a count above 0 and asks for a new
    // layer. A text beginning with any other character is kept whole, and NewLayer stays unset.
    if (!text.empty() && (text[0] == '0' || text[0] == '1'))
    {
        parameters.set(keys::NewLayer, int32_t(text[0] - '0'));
        // The flag must go before the text is stored, or the next call would hand it back to the
        // application as part of the settings.
        text.erase(0, 1);
    }
    parameters.set(keys::SettingsText, text);
    return parameters;
}

// Asks the application for its new layer settings and turns them into entries for a recorded step.
// From the map passed in only 'Intn' is used; FilterCall::finish lays the remaining parameters
// over the result, so a key found in both keeps the parameter's value.
ParameterMap FilterSession::newLayerSettings(const ParameterMap& parameters)
{
    ParameterMap settings;
    std::string first, second, layerName;
    bool flags[3] = {};
    // Both layouts carry the two texts and the layer name alike.
    auto texts = [&](const auto& answer) {
        // The lambda is generic because the two answers are different types. The texts are copied
        // into strings here, as the answers live only inside the branches below.
        first = MessageText::readName(answer.primaryText);
        second = MessageText::readName(answer.secondaryText);
        layerName = Utf16Text::toUtf8(MessageText::readUtf16(answer.displayText, sizeof answer.displayText));
    };
    if (variant().olderNumbering)
    {
        // Same request and selectors as for the newer pair, but the answer is read in the older
        // layout; mixing the two would misread the fields.
        const auto answer = call<msgGetNewLayerParameters, OlderNewLayerParameters>(
            msgGetNewLayerParameters(), selGetNewLayerParameters, selGetNewLayerParametersResponse);
        texts(answer);
        // The older answer has only two flags, so the first entry is fixed to true.
        flags[0] = true;
        flags[1] = answer.firstFlag != 0;
        flags[2] = answer.secondFlag != 0;
    }
    else
    {
        const auto answer = call<msgGetNewLayerParameters, msgGetNewLayerParametersResponse>(
            msgGetNewLayerParameters(), selGetNewLayerParameters, selGetNewLayerParametersResponse);
        texts(answer);
        flags[0] = answer.filterModeNot2 != 0;
        flags[1] = answer.filterModeIs3 != 0;
        flags[2] = answer.filterModeIs4 != 0;
    }
    settings.set(fourCharCode("NLav"), std::string(variant().olderNumbering ? "4" : "6"));
    settings.set(fourCharCode("NLab"), flags[0]);
    settings.set(fourCharCode("NLdu"), flags[1]);
    settings.set(fourCharCode("NLde"), flags[2]);
    settings.set(fourCharCode("NLis"), DocumentQueries::layerWithoutSelection(m_document.record()));
    // Optional: without 'Intn' there is no 'NLlo' entry. When it is there with another type, the
    // call fails.
    if (parameters.contains(fourCharCode("Intn")))
    {
        const int32_t* intent = parameters.get<int32_t>(fourCharCode("Intn"));
        if (!intent)
            throw std::runtime_error("the application's 'Intn' is no number");
        settings.set(fourCharCode("NLlo"), *intent);
    }
    settings.set(fourCharCode("NLfn"), first);
    settings.set(fourCharCode("NLfi"), second);
    // Goes into the recorded step under the key that FilterCall::start takes out again before it
    // sends parameters to an application.
    settings.set(keys::ReplayLayerName, layerName);
    return settings;
}

// Only stored here; onProgress applies it to every share it passes to the host, so it has to be
// set before serving starts.
void FilterSession::setProgressRange(double start, double end)
{
    m_progressStart = start;
    m_progressEnd = end;
}

void FilterSession::serve(bool userAtWork)
{
    // The first function tells the loop whether the user has aborted, the second does the host's
    // own work in between. The loop does not set an outcome itself: FilterCall puts 1 in place
    // before a dialog and -1 before a render, and that value stands if serving ends without a
    // handler setting another.
    serveUntilDone([this] { return m_document.aborted(); },
                   [this, userAtWork] {
                       m_document.processEvents();
                       // A user who went back to the waiting host gets the
                       // dialog raised again.
                       if (userAtWork && m_document.noticeWindowActivated())
                           bringServerToFront();
                   },
                   userAtWork);
}

// Ends the serving after a request that cannot be met. The handlers send their answer before
// calling this, so the application is not left waiting for one.
void FilterSession::refuse(const std::string& why)
{
    // The first reason is kept and later ones are only logged. FilterCall::continueRender looks at
    // the refusal before the result, so a text here decides what the user is told.
    if (m_refusal.empty())
        m_refusal = why;
    PluginLog::line(variant().name, "refused the application's request: " + why);
    m_remoteResult = -1;
    stopServing();
}

// Maps the named buffer, or keeps the mapping already held when the name is unchanged. Tiles after
// the first can thus share one mapping; again forces a fresh one, because a new buffer may carry
// the same name.
void FilterSession::open(IPCMemoryBuffer& buffer, const std::string& name, bool again)
{
    if (again || !buffer.GetAddress() || buffer.currentName() != name)
    {
        // newBuffer takes no name, so it has to be set first.
        buffer.setCurrentName(name);
        buffer.newBuffer();
    }
}

std::string FilterSession::openChecked(IPCMemoryBuffer& buffer, const PixelRequest& request, const PixelOffer& offer,
                                       bool again)
{
    // The request's own fields first: a refused name is never opened.
    std::string why = PixelRequestRules::check(request, offer, -1);
    if (!why.empty())
        return why;
    try
    {
        open(buffer, request.bufferName, again);
    }
    catch (const std::exception& e)
    {
        return std::string("the shared buffer cannot be opened: ") + e.what();
    }
    // The buffer's real size is known only now, so the request is judged a second time against it.
    // Callers must not touch the memory unless the returned text is empty.
    return PixelRequestRules::check(request, offer, buffer.GetSize());
}

// Serves one tile of the layer at full size or reduced to every rate-th pixel. The tile is given
// in reduced coordinates, is turned into layer pixels for the host, fetched in bands and copied
// row by row into the shared buffer.
void FilterSession::onReadInput(msgBase* message)
{
    const auto r = messageAs<msgReadScaledInputPixels>(message);
    msgReadScaledInputPixelsResponse answer;
    answer.enSelector = variant().wire(selReadScaledInputPixelsResponse);
    // Failure is the starting value, so each early way out reports it; only a fully copied tile
    // changes it to 0.
    answer.value = -1;
    const int32_t rate = r.inputRate;
    const WireRect layer = m_document.layerArea();
    std::string why;
    // Must come before the area is worked out, since the rate is the divisor there and a rate of 0
    // would divide by zero.
    if (rate < 1 || rate > MaxInputRate)
        why = "the input rate is out of range";
    PixelOffer offer;
    if (why.empty())
    {
        // The layer in reduced coordinates, rounded outwards so that edge pixels stay reachable. A
        // layer from -5 to 101 at rate 2 offers -3 to 51.
        offer.area = WireRect::fromLTRB(int32_t(floorDiv(layer.left, rate)), int32_t(floorDiv(layer.top, rate)),
                                        int32_t(ceilDiv(layer.right, rate)), int32_t(ceilDiv(layer.bottom, rate)));
        offer.bytesPerChannel = m_document.bytesPerChannel();
        offer.channels = m_document.planes();
        offer.colourChannels = m_document.colourPlanes();
        // Only a 16-bit document can be asked for 8-bit samples; the copy loop below knows no
        // other conversion.
        offer.mayConvertTo8Bit = r.convertTo8Bit != 0 && offer.bytesPerChannel == 2;
        const PixelRequest request = requestOf(r.tile, r.rowBytes, r.bytesPerChannel, r.totalChannels, r.bufferName);
        why = openChecked(m_input, request, offer, r.firstTile != 0);
    }
    if (!why.empty())
    {
        sendResponse(answer);
        refuse(why);
        return;
    }
    const WireRect& t = r.tile;
    const int hostBytes = m_document.bytesPerChannel();
    // The samples the host can give across the tile: its edges in layer pixels, cut to the layer,
    // divided by the rate and rounded up. With a layer from 0 to 101, rate 2 and a tile from 0 to
    // 51, the right edge is min(101, 102) = 101, which gives 51 samples.
    const int64_t hostWidth = ceilDiv(int64_t(std::min(layer.right, int32_t(int64_t(t.right) * rate))) -
                                          std::max(layer.left, int32_t(int64_t(t.left) * rate)),
                                      rate);
    // The smaller of the two keeps a copied row inside both the host's row and the tile's.
    const int64_t width = std::min(t.width(), hostWidth);
    const int64_t samples = width * r.totalChannels;
    auto* out = static_cast<uint8_t*>(m_input.GetAddress());
    // Never more of the host at once than it allows.
    const int64_t bandRows = bandRowsFor(hostWidth * r.totalChannels * hostBytes);
    // Bands are counted in the tile's reduced rows, so y0 is also the row offset into the shared
    // buffer.
    for (int64_t y0 = 0; y0 < t.height(); y0 += bandRows)
    {
        const int64_t bandTop = t.top + y0;
        const int64_t bandBottom = std::min<int64_t>(t.bottom, bandTop + bandRows);
        // The band in layer pixels: at rate 2, reduced rows 10 to 20 ask for layer rows 20 to 40.
        // It is cut to the layer because rounding outwards can reach past the edge.
        const WireRect wanted = WireRect::fromLTRB(
            std::max(layer.left, int32_t(int64_t(t.left) * rate)), std::max(layer.top, int32_t(bandTop * rate)),
            std::min(layer.right, int32_t(int64_t(t.right) * rate)), std::min(layer.bottom, int32_t(bandBottom * rate)));
        HostPixels band;
        // The application hears the host's own code: it tells a user's
        // cancel from a failure by it.
        if (const int16_t result = m_document.requestLayer(wanted, double(rate), r.totalChannels, band); result != 0)
        {
            answer.value = result;
            // This is no refusal: serving goes on after the answer, and the application decides
            // how the render ends.
            m_document.clearRequests();
            sendResponse(answer);
            return;
        }
        // The last band may be shorter than its reduced rows suggest, as it was cut to the layer;
        // only rows the host really delivered are copied.
        const int64_t rows = std::min(bandBottom - bandTop, ceilDiv(wanted.height(), rate));
        for (int64_t y = 0; y < rows; ++y)
        {
            const auto* from = band.data + y * band.rowBytes;
            // The two sides step by their own row lengths, since either may pad its rows.
            uint8_t* to = out + (y0 + y) * r.rowBytes;
            if (r.bytesPerChannel == hostBytes)
                std::memcpy(to, from, std::size_t(samples * hostBytes));
            else
                for (int64_t s = 0; s < samples; ++s)
                {
                    uint16_t v = 0;
                    // Copied bytewise because the host's row need not be aligned for 16-bit reads.
                    std::memcpy(&v, from + 2 * s, 2);
                    // Full is 32768, and adding half of it rounds to the nearest: 16384 becomes
                    // (4177920 + 16384) / 32768 = 128. Values above full would exceed 255 and are
                    // capped before the cast.
                    to[s] = uint8_t(std::min<uint32_t>(255, (uint32_t(v) * 255 + 16384) / 32768));
                }
        }
    }
    m_document.clearRequests();
    answer.value = 0;
    sendResponse(answer);
}

// How many rows fit into the space the host allows. With 1000000 bytes and rows of 3000, that is
// 333.
int64_t FilterSession::bandRowsFor(int64_t rowBytes) const
{
    const int64_t space = m_document.record()->maxSpace;
    // With no limit given, or rows of no size, 2^30 rows stand for no splitting; this also avoids
    // dividing by zero.
    if (space <= 0 || rowBytes <= 0)
        return int64_t(1) << 30;
    // At least one row, even if that alone exceeds the space; a count of 0 would keep the callers'
    // loops from ever advancing.
    return std::max<int64_t>(1, space / rowBytes);
}

// Serves one tile of the mask, which is already held in memory, so there are no bands and no host
// requests here.
void FilterSession::onReadMask(msgBase* message)
{
    const auto r = messageAs<msgReadScaledMaskPixels>(message);
    msgReadScaledMaskPixelsResponse answer;
    answer.enSelector = variant().wire(selReadScaledMaskPixelsResponse);
    // With no mask, or none wanted, the answer goes back without the buffer being opened and
    // without maskPixelsWritten being set.
    if (r.skipMask != 0 || !m_mask.present())
    {
        sendResponse(answer);
        return;
    }
    PixelOffer offer;
    offer.area = m_mask.area();
    offer.bytesPerChannel = m_mask.bytesPerSample();
    offer.channels = offer.colourChannels = 1;
    // A 16-bit mask is served to an 8-bit buffer too, converted.
    offer.mayConvertTo8Bit = offer.bytesPerChannel == 2;
    // The mask holds only its selected part: a tile reaching past it gets
    // the overlap, the rest of its buffer left as the application has it.
    offer.overlapServed = true;
    const PixelRequest request = requestOf(r.tile, r.rowBytes, r.bytesPerChannel, r.totalChannels, r.bufferName);
    const std::string why = openChecked(m_maskBuffer, request, offer, r.firstTile != 0);
    if (!why.empty())
    {
        answer.result = -1;
        sendResponse(answer);
        refuse(why);
        return;
    }
    auto* out = static_cast<uint8_t*>(m_maskBuffer.GetAddress());
    const WireRect& t = r.tile;
    const WireRect& area = m_mask.area();
    // The part shared by the tile and the mask's area, in document coordinates. A tile from 0 to
    // 100 over an area from 40 to 200 gives 40 to 100.
    const int32_t left = std::max(t.left, area.left), right = std::min(t.right, area.right);
    const int32_t top = std::max(t.top, area.top), bottom = std::min(t.bottom, area.bottom);
    const int bytes = m_mask.bytesPerSample();
    // The second condition matters when tile and area lie side by side: right - left would be
    // negative, and as a copy size it would turn into a huge number.
    for (int64_t y = top; y < bottom && left < right; ++y)
    {
        // Two origins are in play: the source counts from the mask area's corner, the target from
        // the tile's. In the example above the copy starts at source column 0 and target column
        // 40.
        const uint8_t* from = m_mask.at(left - area.left, y - area.top);
        uint8_t* to = out + (y - t.top) * r.rowBytes + int64_t(left - t.left) * r.bytesPerChannel;
        if (r.bytesPerChannel == bytes)
        {
            std::memcpy(to, from, std::size_t(int64_t(right - left) * bytes));
            continue;
        }
        // 16 bits (full at 32768) to 8, rounded to the nearest.
        for (int64_t x = 0; x < right - left; ++x)
        {
            uint16_t v = 0;
            std::memcpy(&v, from + x * 2, 2);
            to[x] = uint8_t(std::min<uint32_t>(255, (uint32_t(v) * 255 + 16384) / 32768));
        }
    }
    // Set even if tile and area do not meet and nothing was copied; it says the request was
    // served, not how much was written.
    answer.maskPixelsWritten = 1;
    sendResponse(answer);
}

// Copies one rendered tile from the shared buffer into the host's output, band by band. The
// application may leave out the transparency plane, and pixels are then copied one at a time.
void FilterSession::onWriteOutput(msgBase* message)
{
    const auto w = messageAs<msgWriteOutputPixels>(message);
    msgWriteOutputPixelsResponse answer;
    answer.value = -1;
    PixelOffer offer;
    offer.area = m_document.layerArea();
    offer.bytesPerChannel = m_document.bytesPerChannel();
    offer.channels = m_document.outPlanes();
    // One fewer keeps the host's own transparency.
    offer.colourChannels = m_document.hasTransparency() ? offer.channels - 1 : offer.channels;
    const PixelRequest request = requestOf(w.tile, w.rowBytes, w.bytesPerChannel, w.totalChannels, w.bufferName);
    const std::string why = openChecked(m_output, request, offer, w.bufferCreatedAgain != 0);
    if (!why.empty())
    {
        send(answer, selWriteOutputPixelsResponse);
        refuse(why);
        return;
    }
    // The host puts its output buffer into this record with each request, so outData and
    // outRowBytes are read afresh for every band.
    const LvFilterRecord* record = m_document.record();
    const int bytes = offer.bytesPerChannel;
    const int64_t width = w.tile.width();
    const auto* in = static_cast<const uint8_t*>(m_output.GetAddress());
    // The step from pixel to pixel on each side. For an 8-bit document with four output planes and
    // an application sending three, the steps are 4 and 3 bytes.
    const int64_t hostPixel = int64_t(offer.channels) * bytes;
    const int64_t appPixel = int64_t(w.totalChannels) * bytes;
    const int64_t bandRows = bandRowsFor(width * hostPixel);
    for (int64_t y0 = 0; y0 < w.tile.height(); y0 += bandRows)
    {
        const int32_t bandTop = int32_t(w.tile.top + y0);
        const int32_t bandBottom = int32_t(std::min<int64_t>(w.tile.bottom, bandTop + bandRows));
        const int16_t result = m_document.requestOutput(
            WireRect::fromLTRB(w.tile.left, bandTop, w.tile.right, bandBottom), offer.channels);
        // Success alone is not enough: the host must also have given a buffer whose rows hold the
        // full width, or the copy would run past them.
        if (result != 0 || !record->outData || record->outRowBytes < width * hostPixel)
        {
            // A host that reports success without a usable buffer has no code to pass on, so -1 is
            // sent.
            answer.value = result != 0 ? result : -1;
            send(answer, selWriteOutputPixelsResponse);
            return;
        }
        for (int64_t y = 0; y < bandBottom - bandTop; ++y)
        {
            // The shared buffer holds the whole tile and counts from y0, while the host's buffer
            // holds just this band and starts at its first row.
            const uint8_t* from = in + (y0 + y) * w.rowBytes;
            auto* to = static_cast<uint8_t*>(record->outData) + y * record->outRowBytes;
            if (appPixel == hostPixel)
                std::memcpy(to, from, std::size_t(width * hostPixel));
            else
                for (int64_t x = 0; x < width; ++x)
                    std::memcpy(to + x * hostPixel, from + x * appPixel, std::size_t(appPixel));
        }
    }
    // No requests are cleared here, unlike in onReadInput; FilterCall::continueRender does that
    // once serving has ended.
    answer.value = 0;
    send(answer, selWriteOutputPixelsResponse);
}

void FilterSession::onProgress(msgBase* message)
{
    const auto p = messageAs<msgProgressAndAbort>(message);
    // A negative progress is a question, not a share: has the user aborted? Only a yes is
    // answered, by sending the same selector back; otherwise the application hears nothing.
    if (p.progress < 0)
    {
        if (m_document.aborted())
            send(msgProgressAndAbort(), selProgressAndAbort);
        return;
    }
    // A share of nothing is no progress to show.
    if (p.total <= 0)
        return;
    // The share is fitted into the range from setProgressRange, so a scripted call can fill just
    // its part of the host's bar.
    m_document.progress(PluginHostRules::hostProgress(p.progress, p.total, m_progressStart, m_progressEnd), 10000);
}

// The application's result is translated before it becomes the outcome. FilterCall::continueRender
// then lets 0, 1 and the memory error through and turns any other value into -1.
void FilterSession::onFinished(msgBase* message)
{
    const auto f = messageAs<msgFinishedRenderingImage>(message);
    onOutcome(PluginHostRules::hostResultForFinishedRendering(f.result));
}

// The ordinary end of serving. Unlike refuse, it leaves the refusal text empty, so no message
// about refused pixels follows.
void FilterSession::onOutcome(int32_t result)
{
    m_remoteResult = result;
    stopServing();
}

// The request doubles as its answer: a copy is changed and sent back. After a cancel, the colour
// and its space return as they were sent.
void FilterSession::onPickColor(msgBase* message)
{
    auto pick = messageAs<msgPickColor>(message);
    const ColourServices services(m_document.record(), m_document.colorSpaceSuite());
    int32_t space = 0;
    int16_t picked[4] = {};
    const int16_t start[4] = {pick.components[0], pick.components[1], pick.components[2], pick.components[3]};
    if (services.pick(ColourServices::servicesSpaceOf(pick.colorSpace), start, space, picked))
    {
        // The space is written back as well, because the picker reports the one its colour is in
        // and the components mean nothing without it.
        pick.colorSpace = uint8_t(ColourServices::colourModelOf(space));
        std::memcpy(pick.components, picked, sizeof picked);
        pick.cancelled = 0;
    }
    else
        pick.cancelled = 1;
    sendResponse(pick);
}

void FilterSession::onConvertColor(msgBase* message)
{
    auto colour = messageAs<msgConvertColor>(message);
    const ColourServices services(m_document.record(), m_document.colorSpaceSuite());
    // The main program names colour models; the enlargement pair the host's
    // spaces themselves.
    const bool models = !variant().olderNumbering;
    const int32_t source = models ? ColourServices::servicesSpaceOf(colour.sourceColorSpace) : colour.sourceColorSpace;
    const int32_t target = models ? ColourServices::servicesSpaceOf(colour.targetColorSpace) : colour.targetColorSpace;
    // Starts as the colour itself, so the buffer never holds unset values if the conversion does
    // not fill it.
    int16_t converted[4];
    std::memcpy(converted, colour.components, sizeof converted);
    const bool done = services.convert(source, colour.components, target, converted);
    std::memcpy(colour.components, converted, sizeof converted);
    if (!done)
        PluginLog::line(variant().name, "the host cannot convert the colour; it goes back as it came");
    // The colour is sent back either way; this field is how the application learns that the
    // conversion failed.
    colour.zero16 = done ? 0 : -1;
    sendResponse(colour);
}

// Converts a picture inside the application's shared buffer, checking the request before and after
// opening it, as openChecked does for tiles.
void FilterSession::onConvertImage(msgBase* message)
{
    const auto r = messageAs<msgConvertByteImageColorSpace>(message);
    msgConvertByteImageColorSpaceResponse answer;
    answer.enSelector = variant().wire(selConvertByteImageColorSpaceResponse);
    answer.value = -1;
    std::string why = ImageColourRequest::checkConversion(r, -1);
    // Local to this call, so the mapping goes when the handler returns and each request opens its
    // buffer anew.
    IPCMemoryBuffer buffer(false);
    if (why.empty())
    {
        try
        {
            open(buffer, MessageText::readName(r.bufferName), true);
            why = ImageColourRequest::checkConversion(r, buffer.GetSize());
        }
        catch (const std::exception& e)
        {
            why = std::string("the shared buffer cannot be opened: ") + e.what();
        }
    }
    if (!why.empty())
    {
        sendResponse(answer);
        refuse(why);
        return;
    }
    const ColourServices services(m_document.record(), m_document.colorSpaceSuite());
    // The one buffer serves as both source and result, so the application finds the converted
    // picture where it put the original.
    answer.value = ImageColourRequest::convert(services, r, static_cast<uint8_t*>(buffer.GetAddress()));
    // A failed conversion is logged and reported in the answer, but serving goes on; only a
    // malformed request ends it.
    if (answer.value == -1)
        PluginLog::line(variant().name, "the host cannot convert the picture's colours");
    sendResponse(answer);
}

// Prepares a picture for the display, for the older pair only. The request is read in that pair's
// layout, which is why the variant is tested first.
void FilterSession::onColorCorrect(msgBase* message)
{
    if (!variant().olderNumbering)
    {
        refuseColourService<msgSelectorAndValue<selColorCorrectResponse>>(selColorCorrectResponse);
        return;
    }
    msgSelectorAndValue<selColorCorrectResponse> answer;
    answer.enSelector = variant().wire(selColorCorrectResponse);
    // Success is the starting value here, unlike in the pixel handlers, because a picture left
    // uncorrected still counts as served.
    answer.value = 0;
    const ColourServices services(m_document.record(), m_document.colorSpaceSuite());
    // A host without display correction shows the picture as it is.
    if (!services.correctsDisplay())
    {
        sendResponse(answer);
        return;
    }
    const auto r = messageAs<OlderColorCorrect>(message);
    // Both sizes are unknown at this point, hence -1 twice; the check is repeated below once the
    // buffers are open.
    std::string why = ImageColourRequest::checkCorrection(r, -1, -1);
    if (why.empty())
    {
        try
        {
            // Both buffers are members and stay mapped between requests; the two flags let the
            // application renew either one on its own.
            open(m_correctionSource, MessageText::readName(r.sourceName), r.openSourceAgain != 0);
            if (!r.inPlace)
                open(m_correctionResult, MessageText::readName(r.resultName), r.openResultAgain != 0);
            // An in-place request has no result buffer, so its size stays -1 and the correction
            // below gets a null result pointer.
            why = ImageColourRequest::checkCorrection(r, m_correctionSource.GetSize(),
                                                      r.inPlace ? -1 : m_correctionResult.GetSize());
        }
        catch (const std::exception& e)
        {
            why = std::string("the shared buffer cannot be opened: ") + e.what();
        }
    }
    if (!why.empty())
    {
        answer.value = -1;
        sendResponse(answer);
        refuse(why);
        return;
    }
    // A correction that fails is only logged, and the answer keeps its 0.
    if (!ImageColourRequest::correct(services, r, static_cast<uint8_t*>(m_correctionSource.GetAddress()),
                                     r.inPlace ? nullptr : static_cast<uint8_t*>(m_correctionResult.GetAddress()),
                                     m_displayBitmap))
        PluginLog::line(variant().name, "the host did not correct the picture for the display");
    sendResponse(answer);
}

} // namespace hostplugin
