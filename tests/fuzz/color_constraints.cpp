// Colour-range constraint texts, as a layer's stroke list carries them, read
// into a set, written back and read again; each constraint's curves are then
// evaluated and mapped across their axes.
#include "ColorConstraintSet.h"
#include "FuzzSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!document.isArray())
        return 0;
    ColorConstraintSet set;
    if (!set.fromJsonArray(document.array()))
        return 0;
    const QString text = set.toString();
    ColorConstraintSet again;
    const QJsonDocument written = QJsonDocument::fromJson(text.toUtf8());
    if (!written.isArray() || (!set.isEmpty() && !again.fromJsonArray(written.array())))
        std::abort();
    if (again.ids() != set.ids())
        std::abort();
    for (int id : set.ids()) {
        const LCHpod c = set.constraint(id);
        for (float x : {-0.2f, 0.0f, 0.35f, 0.7f, 1.0f, 1.2f, 6.0f}) {
            c.lum.membership(0, x);
            c.sat.membership(1, x);
            c.hue.hueMembership(x);
            c.lum.mapValue(c.lum, true, x);
            const HuePoints n = HuePoints::normalized(c.hue);
            n.mapHue(n, false, x, c.hue.riseStart(), c.hue.riseStart());
        }
    }
    return 0;
}
