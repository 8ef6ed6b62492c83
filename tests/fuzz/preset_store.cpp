// Preset store documents ("<family>.presets", JSON written by any version or
// by hand, also imported from files the user picks): read as a factory store,
// as a user store and as an import by a partial-preset family, then written
// back and read again.
#include "EditParameterTable.h"
#include "FuzzSupport.h"
#include "LensPresetManager.h"
#include "Preset.h"
#include "SharpeningPresetManager.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QApplication>();
    registerEditParameters();
    // A manager's menu actions make the first font.
    FuzzSupport::withoutLeakChecks([] { LensPresetManager first; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    LensPresetManager lens;
    lens.deserialize(bytes, bytes);
    const QByteArray written = lens.serialize();
    LensPresetManager again;
    again.deserialize(written, QByteArray());
    SharpeningPresetManager sharpening;
    sharpening.importPresets(bytes);
    sharpening.exportPresets(sharpening.presets());
    for (Preset* preset : sharpening.presets())
        preset->toJson();
    return 0;
}
