/*
 * Lays out three message records byte for byte, each opening with its own selector number, and
 * fixes that layout at compile time. Numbers at the end of names such as constant9 and padding523
 * are byte offsets, and the padding is spelled out so that those bytes hold a known zero.
 */
#pragma once

// The two announcements whose layout differs in the enlargement pair's older
// numbering; every other record it shares with the newer pair.

#include "PluginMessages.h"
#include "WireRect.h"

#include <cstddef>
#include <cstdint>

namespace hostplugin {

struct OlderEnvironment
{
    int32_t enSelector = 2;
    uint8_t standalone = 0;
    uint8_t constants5[3] = {1, 1, 0};
    uint8_t outputOnNewLayerAvailable = 0;
    uint8_t constant9 = 0;
    uint8_t imagesMayBeRemoved = 0;
    uint8_t constant11 = 1;
    uint8_t maskFromLayerTransparency = 0;
    uint8_t playedBackInAction = 0;
    uint8_t constant14 = 1;
    uint8_t padding15 = 0;
    // Starts at offset 16: the 4-byte selector and twelve single bytes, padding15 included, come
    // before it.
    uint16_t backgroundColor[4] = {0, 0, 0, 255};
    uint16_t foregroundColor[4] = {0, 0, 0, 255};
};

struct OlderOneImage
{
    int32_t enSelector = 3;
    int32_t imageId = 1;
    uint8_t bytesPerChannel = 0;
    uint8_t hasMask = 0;
    uint8_t hasSelection = 0;
    // Starts at the odd offset 11 and ends at 523, so padding523 puts the first rectangle at 524;
    // three rectangles of 16 bytes then lead to layoutCode at 572.
    unsigned char documentName[512] = {};
    uint8_t padding523 = 0;
    WireRect layerArea;
    WireRect documentArea;
    WireRect selectionBounds;
    uint8_t layoutCode = 0;
    uint8_t colorChannels = 0;
    uint8_t hasAlpha = 0;
    uint8_t padding575 = 0;
};

// The answer to the new-layer question: two flags where the newer pair has
// three.
struct OlderNewLayerParameters
{
    int32_t enSelector = 28;
    char primaryText[32] = {};
    char secondaryText[32] = {};
    uint8_t firstFlag = 0;
    uint8_t secondFlag = 0;
    unsigned char displayText[130] = {};
};

// A change that moves a checked field or alters a record's size stops the build here instead of
// silently shifting what the receiver reads.
static_assert(sizeof(OlderNewLayerParameters) == 200 && offsetof(OlderNewLayerParameters, firstFlag) == 68 &&
                  offsetof(OlderNewLayerParameters, displayText) == 70,
              "older new-layer answer layout");
static_assert(sizeof(OlderEnvironment) == 32 && offsetof(OlderEnvironment, outputOnNewLayerAvailable) == 8 &&
                  offsetof(OlderEnvironment, backgroundColor) == 16 && offsetof(OlderEnvironment, foregroundColor) == 24,
              "older environment layout");
static_assert(sizeof(OlderOneImage) == 576 && offsetof(OlderOneImage, documentName) == 11 &&
                  offsetof(OlderOneImage, layerArea) == 524 && offsetof(OlderOneImage, colorChannels) == 573,
              "older image layout");

} // namespace hostplugin
