// The index rows of the lens database file (what its searches score of each
// stored lens and camera): any bytes are read as both kinds; a row that
// reads must write out again as a row that reads.
#include "FuzzSupport.h"
#include "LensIndexRow.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    XML::Lens lens;
    if (LensIndexRow::readLens(bytes, lens).isEmpty()) {
        XML::Lens again;
        if (!LensIndexRow::readLens(LensIndexRow::ofLens(lens), again).isEmpty() || again.mounts != lens.mounts)
            abort();
    }
    XML::Camera camera;
    if (LensIndexRow::readCamera(bytes, camera).isEmpty()) {
        XML::Camera again;
        if (!LensIndexRow::readCamera(LensIndexRow::ofCamera(camera), again).isEmpty() || again.model != camera.model)
            abort();
    }
    return 0;
}
