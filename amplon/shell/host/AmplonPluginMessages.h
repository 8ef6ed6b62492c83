/*
 * Defines the binary records passed between the program and the plug-in, each beginning with a
 * 32-bit selector that tells the receiver how to read the rest. Most records preset their
 * selector, so a default-constructed one is already labelled. Packing is set to one byte and the
 * gaps are spelled out as pad fields, so the layout depends on the declarations alone. The
 * assertions at the end stop the build when a checked size or offset moves. Field order, width and
 * padding must therefore stay as they are.
 */
#pragma once

// The records Amplon 3 and its host plug-in exchange: selectors 0 .. 33,
// little-endian, rectangles as left, right, top, bottom, each record at
// most one channel slot. Offsets are fixed by the plug-in.

#include <cstddef>
#include <cstdint>

#include "PluginMessages.h"
#include "WireRect.h"

namespace amplon::plugin {

// The values travel in the records, so each is written out and must not be renumbered; 21, 25 and
// 29 are not assigned here, and an automatic count would shift everything after them.
enum Selector : int32_t
{
    Ping = 0,
    PingResponse = 1,
    SendEnvironment = 2,
    SendOneImage = 3,
    OnOK = 4,
    OnCancel = 5,
    ShowUI = 6,
    HideUI = 7,
    BringToFront = 8,
    SetParameters = 9,
    SetParametersResponse = 10,
    GetParameters = 11,
    GetParametersResponse = 12,
    GetParametersSize = 13,
    GetParametersSizeResponse = 14,
    ReadScaledInputPixels = 15,
    ReadScaledInputPixelsResponse = 16,
    ReadScaledMaskPixels = 17,
    ReadScaledMaskPixelsResponse = 18,
    WriteOutputPixels = 19,
    WriteOutputPixelsResponse = 20,
    RenderAll = 22,
    FinishedRenderingImage = 23,
    Quit = 24,
    Detaching = 26,
    GetNewLayerParameters = 27,
    GetNewLayerParametersResponse = 28,
    ConvertColor = 30,
    ColorCorrect = 31,
    ColorCorrectResponse = 32,
    ProgressAndAbort = 33,
};

// A host error that means the user cancelled in the host.
constexpr int32_t kHostCancelled = -128;
// A host error that means the host ran out of memory: it may serve later.
constexpr int32_t kHostMemoryFull = -108;

#pragma pack(push, 1)

// Four bytes in all. The static constant takes no room in the record; it lets code learn the
// selector from the type without an object.
template <int32_t S>
struct SelectorOnly
{
    static constexpr int32_t Selector = S;
    int32_t selector = S;
};

// Eight bytes: a selector and one number. Each selector makes a type of its own, so the answers
// named further down cannot be mixed up although their layout is the same.
template <int32_t S>
struct SelectorAndValue
{
    static constexpr int32_t Selector = S;
    int32_t selector = S;
    int32_t value = 0;
};

struct Environment
{
    int32_t selector = SendEnvironment;
    uint8_t standalone = 0;
    // Some reserved bytes here default to 1, not 0. They are sent with the rest, so clearing the
    // record to zero instead of constructing it would change the message.
    uint8_t reserved5[3] = {1, 1, 0};
    uint8_t outputOnNewLayerAvailable = 0;
    uint8_t reserved9 = 0;
    uint8_t imagesMayBeRemoved = 0;
    uint8_t reserved11 = 1;
    uint8_t maskFromLayerTransparency = 0;
    uint8_t playedBackInAction = 0;
    uint8_t reserved14 = 1;
    uint8_t pad15 = 0;
    uint16_t background[4] = {0, 0, 0, 0};
    uint16_t foreground[4] = {0, 0, 0, 0};
};

// The name starts at 4 + 4 + 3 = 11 and ends at 523, so one pad byte brings the first rectangle to
// 524. Three rectangles of 16 bytes lead to 572, and four single bytes complete 576.
struct OneImage
{
    int32_t selector = SendOneImage;
    int32_t imageId = 1;
    uint8_t bytesPerChannel = 1;
    uint8_t hasMask = 0;
    uint8_t hasSelection = 0;
    uint8_t documentName[512] = {};
    uint8_t pad523 = 0;
    WireRect layerArea;
    WireRect documentArea;
    WireRect selectionBounds;
    uint8_t colorModel = 0;
    uint8_t channels = 3;
    uint8_t alpha = 0;
    uint8_t pad575 = 0;
};

// Has no selector of its own: the default 0 is also the value of Ping, so whoever fills the record
// must set it.
struct BufferName
{
    int32_t selector = 0;
    char name[32] = {};
};

// The two pad bytes at 26 bring rowBytes to 28. The three single bytes after channels put
// bufferName at the odd offset 43, and the last pad byte rounds the record up to 76.
struct ReadInput
{
    static constexpr int32_t Selector = ReadScaledInputPixels;
    int32_t selector = ReadScaledInputPixels;
    WireRect area;
    int32_t inputRate = 1;
    uint8_t convertTo8 = 0;
    uint8_t newBuffer = 0;
    uint8_t pad26[2] = {};
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t channels = 0;
    uint8_t colorModel = 0;
    uint8_t reserved41 = 0;
    uint8_t alpha = 0;
    char bufferName[32] = {};
    uint8_t pad75 = 0;
};

// As long as ReadInput but laid out differently: there is no rate, so rowBytes lies at 24, and
// bufferName at 44. One cannot be read as the other.
struct ReadMask
{
    static constexpr int32_t Selector = ReadScaledMaskPixels;
    int32_t selector = ReadScaledMaskPixels;
    WireRect area;
    uint8_t reserved20 = 0;
    uint8_t reserved21 = 0;
    uint8_t newBuffer = 0;
    uint8_t pad23 = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t channels = 1;
    uint8_t pad36[8] = {};
    char bufferName[32] = {};
};

// Carries a flag besides the result, so the plain selector-and-value record does not suffice; the
// padding fills it up to 12 bytes.
struct ReadMaskResponse
{
    static constexpr int32_t Selector = ReadScaledMaskPixelsResponse;
    int32_t selector = ReadScaledMaskPixelsResponse;
    int32_t result = 0;
    uint8_t maskPresent = 0;
    uint8_t pad9[3] = {};
};

struct WriteOutput
{
    int32_t selector = WriteOutputPixels;
    WireRect area;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t channels = 0;
    // Four bytes wide here, where ReadInput has a single byte for the field of the same name.
    int32_t colorModel = 0;
    int32_t colorChannels = 0;
    uint8_t alpha = 0;
    char bufferName[32] = {};
    // Follows the buffer name at 41 + 32 = 73, while both read records have it before the name.
    uint8_t newBuffer = 0;
    uint8_t pad74[2] = {};
};

struct FinishedRendering
{
    int32_t selector = FinishedRenderingImage;
    int32_t imageId = 0;
    int32_t result = 0;
};

struct Progress
{
    int32_t selector = ProgressAndAbort;
    int32_t progress = 0;
    int32_t total = 1000;
    // Sent as part of the record: without it the size would be 12, not the 16 checked below.
    int32_t pad12 = 0;
};

struct NewLayerParameters
{
    static constexpr int32_t Selector = GetNewLayerParametersResponse;
    int32_t selector = GetNewLayerParametersResponse;
    char filterName[32] = {};
    char filterTitle[32] = {};
    uint8_t outputModeIs3 = 0;
    uint8_t outputModeIs4 = 0;
    // 64 units of 16 bits from offset 70, 128 bytes in all, ending at 198; two pad bytes make 200.
    uint16_t description[64] = {};
    uint8_t pad198[2] = {};
};

// The pad byte at 5 puts the four 16-bit values on the even offset 6, and the two at 14 put result
// on 16.
struct Colour
{
    static constexpr int32_t Selector = ConvertColor;
    int32_t selector = ConvertColor;
    uint8_t sourceSpace = 0;
    uint8_t pad5 = 0;
    uint16_t colour[4] = {};
    uint8_t pad14[2] = {};
    // 0 in an answer when the colour was converted.
    int32_t result = 0;
    uint8_t targetSpace = 0;
    uint8_t pad21[3] = {};
};

#pragma pack(pop)

// Display correction of 8-bit pixels by the host: the pixels go in
// "CCOutBuffer" (packed rows), the corrected ones come back there (in
// place) or in "CCInBuffer"; the layout is the channel library's.
using ColourCorrection = ::msgColorCorrect;
using ColourCorrectionAnswer = SelectorAndValue<ColorCorrectResponse>;
using SetParametersAnswer = SelectorAndValue<SetParametersResponse>;
using GetParametersAnswer = SelectorAndValue<GetParametersResponse>;
using GetParametersSizeAnswer = SelectorAndValue<GetParametersSizeResponse>;
using ReadInputResponse = SelectorAndValue<ReadScaledInputPixelsResponse>;

// These checks do not cover every field: exchanging two neighbours of equal width whose offsets
// are not listed, such as imageId and result in FinishedRendering, still compiles but changes the
// message.
static_assert(sizeof(Environment) == 32, "environment layout");
static_assert(offsetof(Environment, outputOnNewLayerAvailable) == 8 && offsetof(Environment, background) == 16 &&
                  offsetof(Environment, foreground) == 24,
              "environment offsets");
static_assert(sizeof(OneImage) == 576, "image layout");
static_assert(offsetof(OneImage, documentName) == 11 && offsetof(OneImage, layerArea) == 524 &&
                  offsetof(OneImage, documentArea) == 540 && offsetof(OneImage, selectionBounds) == 556 &&
                  offsetof(OneImage, colorModel) == 572,
              "image offsets");
static_assert(sizeof(BufferName) == 36, "buffer-name layout");
static_assert(sizeof(ReadInput) == 76 && offsetof(ReadInput, rowBytes) == 28 && offsetof(ReadInput, bufferName) == 43,
              "input read layout");
static_assert(sizeof(ReadMask) == 76 && offsetof(ReadMask, rowBytes) == 24 && offsetof(ReadMask, bufferName) == 44,
              "mask read layout");
static_assert(sizeof(ReadMaskResponse) == 12, "mask answer layout");
static_assert(sizeof(WriteOutput) == 76 && offsetof(WriteOutput, bufferName) == 41 && offsetof(WriteOutput, newBuffer) == 73,
              "write layout");
static_assert(sizeof(FinishedRendering) == 12 && sizeof(Progress) == 16, "small records");
static_assert(sizeof(NewLayerParameters) == 200 && offsetof(NewLayerParameters, description) == 70,
              "new-layer layout");
static_assert(sizeof(Colour) == 24 && offsetof(Colour, colour) == 6 && offsetof(Colour, result) == 16 &&
                  offsetof(Colour, targetSpace) == 20,
              "colour layout");

} // namespace amplon::plugin
