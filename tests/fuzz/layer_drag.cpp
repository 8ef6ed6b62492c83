// A drag over the layers panel over bytes: whatever the JSON says, a layer
// drag comes back with all its members and a row and count that are whole
// numbers in range or -1, and what the panel writes reads back the same.
#include <QMimeData>

#include "FuzzSupport.h"
#include "LayerDragData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    QMimeData mime;
    mime.setData(LayerDragData::mimeType(), bytes);
    const LayerDragData drag = LayerDragData::read(&mime);
    if (drag.kind == LayerDragData::Layer) {
        if (drag.row < -1 || drag.row > 1000000 || drag.count < -1 || drag.count > 1000000)
            __builtin_trap();
        if (drag.row >= 0) {
            const LayerDragData again =
                LayerDragData::fromJson(LayerDragData::layerJson(drag.row, drag.overwrite, drag.isCropAndTransform));
            if (again.kind != LayerDragData::Layer || again.row != drag.row || again.count != 1 ||
                again.overwrite != drag.overwrite || again.isCropAndTransform != drag.isCropAndTransform)
                __builtin_trap();
        }
    } else if (drag.kind == LayerDragData::None && !drag.settingId.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
