// Layer mask texts as edits, sidecars and presets carry them ("BRst"): the
// bytes are read as a stroke list, written back and read again, which must
// give the same text; the list is then compared, hashed, bounded, turned and
// diffed against itself.
#include "FuzzSupport.h"
#include "StrokeList.h"

#include <QTransform>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    StrokeList list;
    list.fromString(text);
    const QString written = list.toString();
    StrokeList again;
    again.fromString(written);
    if (again.toString() != written)
        std::abort();
    StrokeList copy = list;
    if (!(copy == list) || copy.toByteArray() != list.toByteArray())
        std::abort();

    const IntRect area(0, 0, 640, 480);
    list.boundingRect(area);
    StrokeList delta;
    delta.createDeltaList(again, list);
    copy.changeOrientation(true, false, true, false);
    copy.transform(QTransform::fromScale(0.5, 2.0), QTransform(), 0.5, 2.0);
    copy.invert();
    copy.toString();
    return 0;
}
