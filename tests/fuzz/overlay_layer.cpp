// Overlay layer texts as edits and presets carry them ("TBLy", "TDLy",
// "TLLy"): the bytes are read into a layer, which must hold finite values
// and a capped zoom, and whose written form must read back to itself.
#include "FuzzSupport.h"
#include "SingleLayer.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    SingleLayer layer;
    layer.fromString(text);
    for (float value : {layer.opacity, layer.zoom, layer.loadOffsetX, layer.loadOffsetY, layer.angle,
                        layer.positionX, layer.positionY}) {
        if (!std::isfinite(value))
            std::abort();
    }
    if (layer.zoom > SingleLayer::maximumZoom)
        std::abort();
    SingleLayer::isSafeOverlayPath(layer.filePath);
    const QString written = layer.toString();
    SingleLayer again;
    again.fromString(written);
    if (!layer.filePath.contains(SingleLayer::separator) && again.toString() != written)
        std::abort();
    return 0;
}
