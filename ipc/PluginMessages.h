#pragma once

// The messages between a host filter plug-in and its application. Both peers
// exchange these records as raw bytes (machine order, little-endian, 4-byte
// alignment for 32-bit fields), so every size and offset is fixed and
// checked below. Each record starts with its int32 selector; an answer's
// selector is its request's + 1 (the colour requests answer with their own).
//
// Records are read out of a received slot with messageAs<T>(), which copies,
// and texts are read with MessageText, which never reads past a field.

#include "WireRect.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Selectors in the main program's numbering.
enum MessageSelector : int32_t
{
    selPing = 0,
    selPingResponse = 1,
    selSendEnvironment = 2,
    selSendOneImage = 3,
    selReattachImage = 4,
    selOnOK = 5,
    selOnCancel = 6,
    selShowUI = 7,
    selHideUI = 8,
    selBringToFront = 9,
    selSetParameters = 10,
    selSetParametersResponse = 11,
    selGetParameters = 12,
    selGetParametersResponse = 13,
    selGetParametersSize = 14,
    selGetParametersSizeResponse = 15,
    selReadScaledInputPixels = 16,
    selReadScaledInputPixelsResponse = 17,
    selReadScaledMaskPixels = 18,
    selReadScaledMaskPixelsResponse = 19,
    selWriteOutputPixels = 20,
    selWriteOutputPixelsResponse = 21,
    selApplyingInNewLayer = 22,
    selRenderAll = 23,
    selFinishedRenderingImage = 24,
    selQuit = 25,
    // 26 is not used: quit has no answer.
    selDetaching = 27,
    selGetNewLayerParameters = 28,
    selGetNewLayerParametersResponse = 29,
    selPickColor = 30,
    selConvertColor = 31,
    selConvertByteImageColorSpace = 32,
    selConvertByteImageColorSpaceResponse = 33,
    selColorCorrect = 34,
    selColorCorrectResponse = 35,
    selProgressAndAbort = 36,
};

// Slot size of every channel queue; no record is longer than 608 bytes, and
// the slot's last eight bytes carry a call's number (CallNumber).
constexpr std::size_t MessageSlotSize = 768;

struct msgBase
{
    int32_t enSelector;
};

// Records that carry only their selector.
template <int32_t S>
struct msgSelectorOnly
{
    static constexpr int32_t Selector = S;
    int32_t enSelector = S;
};
using msgPing = msgSelectorOnly<selPing>;
using msgPingResponse = msgSelectorOnly<selPingResponse>;
using msgOnOK = msgSelectorOnly<selOnOK>;
using msgOnCancel = msgSelectorOnly<selOnCancel>;
using msgShowUI = msgSelectorOnly<selShowUI>;
using msgHideUI = msgSelectorOnly<selHideUI>;
using msgBringToFront = msgSelectorOnly<selBringToFront>;
using msgGetParametersSize = msgSelectorOnly<selGetParametersSize>;
using msgRenderAll = msgSelectorOnly<selRenderAll>;
using msgQuit = msgSelectorOnly<selQuit>;
using msgGetNewLayerParameters = msgSelectorOnly<selGetNewLayerParameters>;

// Records of the selector and one int32 (a result, a size or seconds).
template <int32_t S>
struct msgSelectorAndValue
{
    static constexpr int32_t Selector = S;
    int32_t enSelector = S;
    int32_t value = 0;
};
// value: 0 = success, else the host's error code.
using msgSetParametersResponse = msgSelectorAndValue<selSetParametersResponse>;
using msgGetParametersResponse = msgSelectorAndValue<selGetParametersResponse>;
using msgReadScaledInputPixelsResponse = msgSelectorAndValue<selReadScaledInputPixelsResponse>;
using msgWriteOutputPixelsResponse = msgSelectorAndValue<selWriteOutputPixelsResponse>;
using msgConvertByteImageColorSpaceResponse = msgSelectorAndValue<selConvertByteImageColorSpaceResponse>;
// value: size in bytes of the parameter text.
using msgGetParametersSizeResponse = msgSelectorAndValue<selGetParametersSizeResponse>;
// value: seconds the application waits for the plug-in to come back.
using msgDetaching = msgSelectorAndValue<selDetaching>;

// Parameter exchange through a named buffer.
template <int32_t S>
struct msgParameterBuffer
{
    static constexpr int32_t Selector = S;
    int32_t enSelector = S;
    char bufferName[32] = {};
};
using msgSetParameters = msgParameterBuffer<selSetParameters>;
using msgGetParameters = msgParameterBuffer<selGetParameters>;

struct msgSendEnvironment
{
    static constexpr int32_t Selector = selSendEnvironment;
    int32_t enSelector = Selector;
    uint8_t constant4 = 0;
    uint8_t constant5 = 1;
    uint8_t constant6 = 1;
    uint8_t constant7 = 0;
    uint8_t outputOnNewLayerAvailable = 0;
    uint8_t constant9 = 0;
    uint8_t constant10 = 0;
    uint8_t constant11 = 1;
    uint8_t maskFromLayerTransparency = 0;
    uint8_t wholeAreaSelected = 0;
    uint8_t hasParameterBlock = 0;
    uint8_t inSmartLayer = 0;
    uint8_t playedBackInAction = 0;
    uint8_t constant17 = 1;
    // red, green, blue (0..255) and 255
    uint16_t backgroundColor[4] = {0, 0, 0, 255};
    uint16_t foregroundColor[4] = {0, 0, 0, 255};
    // The host application's major version, 0 when it does not say, in the
    // record's last two bytes, which carry nothing else.
    uint16_t hostVersion = 0;
};

// Selector 3 for a new image, 4 when a later filter call re-attaches.
struct msgSendOneImage
{
    static constexpr int32_t Selector = selSendOneImage;
    int32_t enSelector = Selector;
    int32_t imageId = 1;
    uint8_t bytesPerChannel = 0;
    uint8_t hasMask = 0;
    uint8_t hasSelection = 0;
    // zero-terminated UTF-16 code units (machine order), at an odd offset
    unsigned char documentName[512] = {};
    uint8_t padding523 = 0;
    WireRect layerArea;
    WireRect documentArea;
    WireRect selectionBounds;
    uint8_t layoutCode = 0;
    uint8_t colorChannels = 0;
    uint8_t hasAlpha = 0;
    char profileBufferName[33] = {};
};

struct msgReadScaledInputPixels
{
    static constexpr int32_t Selector = selReadScaledInputPixels;
    int32_t enSelector = Selector;
    WireRect tile;
    int32_t inputRate = 1;
    uint8_t convertTo8Bit = 0;
    uint8_t firstTile = 0;
    uint8_t padding26[2] = {};
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t totalChannels = 0;
    uint8_t layoutCode = 0;
    uint8_t colorChannels = 0;
    uint8_t hasAlpha = 0;
    char bufferName[32] = {};
    uint8_t padding75 = 0;
};

struct msgReadScaledMaskPixels
{
    static constexpr int32_t Selector = selReadScaledMaskPixels;
    int32_t enSelector = Selector;
    WireRect tile;
    // No mask wanted: the answer says there is none.
    uint8_t skipMask = 0;
    uint8_t zero21 = 0;
    uint8_t firstTile = 0;
    uint8_t padding23 = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t totalChannels = 1;
    uint8_t unused36[8] = {};
    char bufferName[32] = {};
};

struct msgReadScaledMaskPixelsResponse
{
    static constexpr int32_t Selector = selReadScaledMaskPixelsResponse;
    int32_t enSelector = Selector;
    int32_t result = 0;
    uint8_t maskPixelsWritten = 0;
    uint8_t padding9[3] = {};
};

struct msgWriteOutputPixels
{
    static constexpr int32_t Selector = selWriteOutputPixels;
    int32_t enSelector = Selector;
    WireRect tile;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t totalChannels = 0;
    int32_t layoutCode = 0;
    int32_t colorChannels = 0;
    uint8_t hasAlpha = 0;
    char bufferName[32] = {};
    uint8_t bufferCreatedAgain = 0;
    uint8_t padding74[2] = {};
};

struct msgApplyingInNewLayer
{
    static constexpr int32_t Selector = selApplyingInNewLayer;
    int32_t enSelector = Selector;
    uint8_t newLayer = 0;
    uint8_t padding5[3] = {};
};

struct msgFinishedRenderingImage
{
    static constexpr int32_t Selector = selFinishedRenderingImage;
    int32_t enSelector = Selector;
    int32_t imageId = 0;
    int32_t result = 0;
};

// From the application: progress = fraction x 1000, total = 1000; a negative
// progress only asks the plug-in to check for an abort. From the plug-in:
// the host's user aborted (fields not read).
struct msgProgressAndAbort
{
    static constexpr int32_t Selector = selProgressAndAbort;
    int32_t enSelector = Selector;
    int32_t progress = 0;
    int32_t total = 1000;
    int32_t unused = 0;
};

struct msgGetNewLayerParametersResponse
{
    static constexpr int32_t Selector = selGetNewLayerParametersResponse;
    int32_t enSelector = Selector;
    char primaryText[32] = {};   // UTF-8
    char secondaryText[32] = {}; // UTF-8
    uint8_t filterModeNot2 = 0;
    uint8_t filterModeIs3 = 0;
    uint8_t filterModeIs4 = 0;
    // at most 64 UTF-16 code units (machine order), the rest zero
    unsigned char displayText[130] = {};
    uint8_t padding201[3] = {};
};

// Request and answer share the layout.
struct msgPickColor
{
    static constexpr int32_t Selector = selPickColor;
    int32_t enSelector = Selector;
    uint8_t colorSpace = 0;
    uint8_t padding5 = 0;
    int16_t components[4] = {};
    uint8_t padding14[2] = {};
    int32_t cancelled = 0;
};

struct msgConvertColor
{
    static constexpr int32_t Selector = selConvertColor;
    int32_t enSelector = Selector;
    uint8_t sourceColorSpace = 0;
    uint8_t padding5 = 0;
    int16_t components[4] = {};
    uint8_t padding14[2] = {};
    int32_t zero16 = 0;
    uint8_t targetColorSpace = 0;
    uint8_t padding21[3] = {};
};

// The host's display colour correction of 8-bit pixels, a request of the
// enlargement pair only (its selector 31, answered by 32 with a 32-bit 0):
// the pixels in the first shared buffer (rows of rowBytes), corrected in
// place as R, G, B or into the second as B, G, R, A a pixel.
struct msgColorCorrect
{
    int32_t enSelector = 31;
    WireRect rect;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 1;
    int32_t totalChannels = 0;
    int32_t pixelBytes = 0;
    uint8_t colourModel = 0;
    uint8_t colourChannels = 0;
    uint8_t alpha = 0;
    char sourceName[32] = {};
    uint8_t openSourceAgain = 0;
    uint8_t openResultAgain = 0;
    uint8_t inPlace = 0;
    char resultName[32] = {};
    uint8_t padding106[2] = {};
};

// Copies a record out of a received slot (no aliasing of the slot bytes).
template <class T>
T messageAs(const msgBase* message)
{
    static_assert(std::is_trivially_copyable<T>::value, "messages are plain records");
    static_assert(sizeof(T) <= MessageSlotSize, "messages fit a slot");
    T record;
    std::memcpy(static_cast<void*>(&record), message, sizeof(T));
    return record;
}

template <class T>
const msgBase* asMessageBase(const T& record)
{
    return reinterpret_cast<const msgBase*>(&record);
}

// Selector of a message in the enlargement pair's older numbering, or -1 when
// that numbering has no such message.
int32_t olderSelectorNumber(int32_t selector);

// The result of an answer from a peer that does not serve its request.
constexpr int32_t NotSupportedResult = -1;

// The answer's selector to a request: its own + 1, the colour requests their
// own; -1 for a one-way message or an answer, which is owed nothing. A
// number past the table is taken as a newer request, answered by the rule.
// The first is in the main numbering, the second in the older one.
int32_t answerSelectorOf(int32_t request);
int32_t olderAnswerSelectorOf(int32_t request);

#define LV_MSG_LAYOUT(T, size) \
    static_assert(sizeof(T) == (size), #T " size"); \
    static_assert(std::is_standard_layout<T>::value && std::is_trivially_copyable<T>::value, #T " plain")
#define LV_MSG_OFFSET(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "::" #field " offset")

LV_MSG_LAYOUT(msgBase, 4);
LV_MSG_LAYOUT(msgPing, 4);
LV_MSG_LAYOUT(msgPingResponse, 4);
LV_MSG_LAYOUT(msgSetParametersResponse, 8);
LV_MSG_OFFSET(msgSetParametersResponse, value, 4);
LV_MSG_LAYOUT(msgDetaching, 8);
LV_MSG_LAYOUT(msgSetParameters, 36);
LV_MSG_OFFSET(msgSetParameters, bufferName, 4);

LV_MSG_LAYOUT(msgSendEnvironment, 36);
LV_MSG_OFFSET(msgSendEnvironment, outputOnNewLayerAvailable, 8);
LV_MSG_OFFSET(msgSendEnvironment, maskFromLayerTransparency, 12);
LV_MSG_OFFSET(msgSendEnvironment, wholeAreaSelected, 13);
LV_MSG_OFFSET(msgSendEnvironment, hasParameterBlock, 14);
LV_MSG_OFFSET(msgSendEnvironment, inSmartLayer, 15);
LV_MSG_OFFSET(msgSendEnvironment, playedBackInAction, 16);
LV_MSG_OFFSET(msgSendEnvironment, constant17, 17);
LV_MSG_OFFSET(msgSendEnvironment, backgroundColor, 18);
LV_MSG_OFFSET(msgSendEnvironment, foregroundColor, 26);
LV_MSG_OFFSET(msgSendEnvironment, hostVersion, 34);

LV_MSG_LAYOUT(msgSendOneImage, 608);
LV_MSG_OFFSET(msgSendOneImage, imageId, 4);
LV_MSG_OFFSET(msgSendOneImage, bytesPerChannel, 8);
LV_MSG_OFFSET(msgSendOneImage, hasMask, 9);
LV_MSG_OFFSET(msgSendOneImage, hasSelection, 10);
LV_MSG_OFFSET(msgSendOneImage, documentName, 11);
LV_MSG_OFFSET(msgSendOneImage, layerArea, 524);
LV_MSG_OFFSET(msgSendOneImage, documentArea, 540);
LV_MSG_OFFSET(msgSendOneImage, selectionBounds, 556);
LV_MSG_OFFSET(msgSendOneImage, layoutCode, 572);
LV_MSG_OFFSET(msgSendOneImage, colorChannels, 573);
LV_MSG_OFFSET(msgSendOneImage, hasAlpha, 574);
LV_MSG_OFFSET(msgSendOneImage, profileBufferName, 575);

LV_MSG_LAYOUT(msgReadScaledInputPixels, 76);
LV_MSG_OFFSET(msgReadScaledInputPixels, tile, 4);
LV_MSG_OFFSET(msgReadScaledInputPixels, inputRate, 20);
LV_MSG_OFFSET(msgReadScaledInputPixels, convertTo8Bit, 24);
LV_MSG_OFFSET(msgReadScaledInputPixels, firstTile, 25);
LV_MSG_OFFSET(msgReadScaledInputPixels, rowBytes, 28);
LV_MSG_OFFSET(msgReadScaledInputPixels, bytesPerChannel, 32);
LV_MSG_OFFSET(msgReadScaledInputPixels, totalChannels, 36);
LV_MSG_OFFSET(msgReadScaledInputPixels, layoutCode, 40);
LV_MSG_OFFSET(msgReadScaledInputPixels, colorChannels, 41);
LV_MSG_OFFSET(msgReadScaledInputPixels, hasAlpha, 42);
LV_MSG_OFFSET(msgReadScaledInputPixels, bufferName, 43);
LV_MSG_OFFSET(msgReadScaledInputPixels, padding75, 75);

LV_MSG_LAYOUT(msgReadScaledMaskPixels, 76);
LV_MSG_OFFSET(msgReadScaledMaskPixels, tile, 4);
LV_MSG_OFFSET(msgReadScaledMaskPixels, firstTile, 22);
LV_MSG_OFFSET(msgReadScaledMaskPixels, rowBytes, 24);
LV_MSG_OFFSET(msgReadScaledMaskPixels, bytesPerChannel, 28);
LV_MSG_OFFSET(msgReadScaledMaskPixels, totalChannels, 32);
LV_MSG_OFFSET(msgReadScaledMaskPixels, unused36, 36);
LV_MSG_OFFSET(msgReadScaledMaskPixels, bufferName, 44);

LV_MSG_LAYOUT(msgReadScaledMaskPixelsResponse, 12);
LV_MSG_OFFSET(msgReadScaledMaskPixelsResponse, result, 4);
LV_MSG_OFFSET(msgReadScaledMaskPixelsResponse, maskPixelsWritten, 8);

LV_MSG_LAYOUT(msgWriteOutputPixels, 76);
LV_MSG_OFFSET(msgWriteOutputPixels, tile, 4);
LV_MSG_OFFSET(msgWriteOutputPixels, rowBytes, 20);
LV_MSG_OFFSET(msgWriteOutputPixels, bytesPerChannel, 24);
LV_MSG_OFFSET(msgWriteOutputPixels, totalChannels, 28);
LV_MSG_OFFSET(msgWriteOutputPixels, layoutCode, 32);
LV_MSG_OFFSET(msgWriteOutputPixels, colorChannels, 36);
LV_MSG_OFFSET(msgWriteOutputPixels, hasAlpha, 40);
LV_MSG_OFFSET(msgWriteOutputPixels, bufferName, 41);
LV_MSG_OFFSET(msgWriteOutputPixels, bufferCreatedAgain, 73);

LV_MSG_LAYOUT(msgWriteOutputPixelsResponse, 8);
LV_MSG_LAYOUT(msgApplyingInNewLayer, 8);
LV_MSG_OFFSET(msgApplyingInNewLayer, newLayer, 4);
LV_MSG_LAYOUT(msgFinishedRenderingImage, 12);
LV_MSG_OFFSET(msgFinishedRenderingImage, imageId, 4);
LV_MSG_OFFSET(msgFinishedRenderingImage, result, 8);
LV_MSG_LAYOUT(msgProgressAndAbort, 16);
LV_MSG_OFFSET(msgProgressAndAbort, progress, 4);
LV_MSG_OFFSET(msgProgressAndAbort, total, 8);
LV_MSG_OFFSET(msgProgressAndAbort, unused, 12);
LV_MSG_LAYOUT(msgGetParametersSizeResponse, 8);

LV_MSG_LAYOUT(msgGetNewLayerParametersResponse, 204);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, primaryText, 4);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, secondaryText, 36);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, filterModeNot2, 68);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, filterModeIs3, 69);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, filterModeIs4, 70);
LV_MSG_OFFSET(msgGetNewLayerParametersResponse, displayText, 71);

LV_MSG_LAYOUT(msgPickColor, 20);
LV_MSG_OFFSET(msgPickColor, colorSpace, 4);
LV_MSG_OFFSET(msgPickColor, components, 6);
LV_MSG_OFFSET(msgPickColor, cancelled, 16);
LV_MSG_LAYOUT(msgConvertColor, 24);
LV_MSG_OFFSET(msgConvertColor, sourceColorSpace, 4);
LV_MSG_OFFSET(msgConvertColor, components, 6);
LV_MSG_OFFSET(msgConvertColor, zero16, 16);
LV_MSG_OFFSET(msgConvertColor, targetColorSpace, 20);

LV_MSG_LAYOUT(msgColorCorrect, 108);
LV_MSG_OFFSET(msgColorCorrect, totalChannels, 28);
LV_MSG_OFFSET(msgColorCorrect, colourModel, 36);
LV_MSG_OFFSET(msgColorCorrect, sourceName, 39);
LV_MSG_OFFSET(msgColorCorrect, openSourceAgain, 71);
LV_MSG_OFFSET(msgColorCorrect, inPlace, 73);
LV_MSG_OFFSET(msgColorCorrect, resultName, 74);

#undef LV_MSG_LAYOUT
#undef LV_MSG_OFFSET
