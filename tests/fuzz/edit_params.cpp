// Edit parameter text forms (JSON and XML, as in sidecars, presets and the
// catalog): read, and when read, written and read back.
#include "FuzzSupport.h"
#include "MediaParams.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    MediaParams edit;
    if (MediaParams::fromBytes(bytes, edit, MediaParams::DetectText, false)) {
        MediaParams again;
        MediaParams::fromXmlString(edit.toXmlString(true, QString(), false), again, MediaParams::DetectText);
    }
    MediaParams xml;
    MediaParams::readXml(QString::fromUtf8(bytes), xml);
    return 0;
}
