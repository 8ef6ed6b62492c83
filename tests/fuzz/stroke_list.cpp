// Layer mask texts as edits, sidecars and presets carry them ("BRst"): the
// bytes are read as a stroke list and written back; from the second writing
// on the strokes' text must stay the same (the first may still drop strokes
// without points, and with them an inverted list's last element). The list is then
// compared, hashed, bounded, turned and diffed against itself.
#include "FuzzSupport.h"
#include "StrokeList.h"

#include <QTransform>

#include <cstdlib>

namespace {

// The text without the colour constraints, whose own text form is another
// reader's (the hue points of a constraint near a full turn do not settle).
QString strokesText(StrokeList list)
{
    list.colorConstraints().reset();
    return list.toString();
}

}  // namespace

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
    StrokeList again;
    again.fromString(list.toString());
    StrokeList third;
    third.fromString(again.toString());
    if (strokesText(third) != strokesText(again) || third.isInverted() != again.isInverted())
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
