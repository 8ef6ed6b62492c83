// The compressed raster form of the media cache: the bytes as they are, and
// sealed with their own length and checksum so that mutations reach the
// fields behind them.
#include "CompressedRasterForm.h"
#include "FuzzSupport.h"
#include "SealedRasterForm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    CompressedRasterForm::decode(bytes);
    const QByteArray sealed = sealRasterForm(bytes);
    if (sealed != bytes)
        CompressedRasterForm::decode(sealed);
    return 0;
}
