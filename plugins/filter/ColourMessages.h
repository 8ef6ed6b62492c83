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

// The enlargement pair's display correction (its older numbering).
using OlderColorCorrect = ::msgColorCorrect;

static_assert(sizeof(msgConvertByteImageColorSpace) == 76 && offsetof(msgConvertByteImageColorSpace, rowBytes) == 20 &&
                  offsetof(msgConvertByteImageColorSpace, sourceModel) == 36 &&
                  offsetof(msgConvertByteImageColorSpace, targetAlpha) == 41 &&
                  offsetof(msgConvertByteImageColorSpace, bufferName) == 42,
              "image conversion layout");

} // namespace hostplugin
