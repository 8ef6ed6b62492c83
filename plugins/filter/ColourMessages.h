#pragma once

// The application's image colour requests, as the plug-ins read them: the
// main program's 8-bit conversion between colour models, and the
// enlargement pair's display colour correction (its older numbering).

#include "PluginMessages.h"
#include "WireRect.h"

#include <cstddef>
#include <cstdint>

namespace hostplugin {

struct msgConvertByteImageColorSpace
{
    static constexpr int32_t Selector = selConvertByteImageColorSpace;
    int32_t enSelector = Selector;
    WireRect rect;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 1;
    uint8_t unused28[8] = {};
    uint8_t sourceModel = 0;
    uint8_t sourceChannels = 0;
    uint8_t sourceAlpha = 0;
    uint8_t targetModel = 0;
    uint8_t targetChannels = 0;
    uint8_t targetAlpha = 0;
    char bufferName[32] = {};
    uint8_t padding74[2] = {};
};

struct OlderColorCorrect
{
    int32_t enSelector = 31;
    WireRect rect;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 1;
    int32_t totalChannels = 0;
    uint8_t unused32[4] = {};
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

static_assert(sizeof(msgConvertByteImageColorSpace) == 76 && offsetof(msgConvertByteImageColorSpace, rowBytes) == 20 &&
                  offsetof(msgConvertByteImageColorSpace, sourceModel) == 36 &&
                  offsetof(msgConvertByteImageColorSpace, targetAlpha) == 41 &&
                  offsetof(msgConvertByteImageColorSpace, bufferName) == 42,
              "image conversion layout");
static_assert(sizeof(OlderColorCorrect) == 108 && offsetof(OlderColorCorrect, totalChannels) == 28 &&
                  offsetof(OlderColorCorrect, colourModel) == 36 && offsetof(OlderColorCorrect, sourceName) == 39 &&
                  offsetof(OlderColorCorrect, openSourceAgain) == 71 && offsetof(OlderColorCorrect, inPlace) == 73 &&
                  offsetof(OlderColorCorrect, resultName) == 74,
              "colour correction layout");

} // namespace hostplugin
