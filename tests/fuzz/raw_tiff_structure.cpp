// The TIFF structure of a raw file, walked before the raw library opens it.
#include "FuzzSupport.h"
#include "RawTiffStructureCheck.h"

#include <QBuffer>
#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    RawTiffStructureCheck::check(file);
    return 0;
}
