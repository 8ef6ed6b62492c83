// The header directory of FUJIFILM RAF files, read for the size they show at.
#include "FuzzSupport.h"
#include "RawDisplaySize.h"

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
    for (const char* model : {"X-T3", "FinePix S5Pro", "FinePixS2Pro"}) {
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        RawDisplaySize::rafHeaderSize(file, QLatin1String(model));
    }
    return 0;
}
