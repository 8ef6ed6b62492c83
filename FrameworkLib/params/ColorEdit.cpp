/*
 * Stores a colour edit as JSON, reads it back and tells whether it has any effect. Each side, from
 * and to, is written as three curves of four points. Reading merges into the present state: a key
 * that is absent leaves its member alone, so reset has to come first when old values must not
 * survive.
 */
#include "ColorEdit.h"

#include <QJsonDocument>

namespace {
// These strings are the keys of the stored JSON; changing one makes existing texts lose that value
// on reading.
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kHueReversed = QStringLiteral("hueMappingReversed");
const QString kSatReversed = QStringLiteral("satMappingReversed");
const QString kLumReversed = QStringLiteral("lumMappingReversed");
const QString kCompositingMode = QStringLiteral("compositingMode");

// The order is shared: curveObject indexes it, and readCurve passes the points to setPoints in the
// same sequence.
const char *const kPointKeys[] = {"min", "low", "high", "max"};

QJsonObject curveObject(const TrapazoidPoints &curve)
{
    QJsonObject object;
    object.insert(QLatin1String(kPointKeys[0]), double(curve.min()));
    object.insert(QLatin1String(kPointKeys[1]), double(curve.low()));
    object.insert(QLatin1String(kPointKeys[2]), double(curve.high()));
    object.insert(QLatin1String(kPointKeys[3]), double(curve.max()));
    return object;
}

// A curve changes only when all four points are present and numbers.
void readCurve(const QJsonObject &curves, const QString &key, TrapazoidPoints &curve)
{
    // A missing key yields an undefined value, which is no object, so the curve stays as it is.
    const QJsonValue value = curves.value(key);
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    // Points are gathered here first, so a bad third point cannot leave a curve half changed.
    float points[4];
    int found = 0;
    for (const char *pointKey : kPointKeys) {
        const QJsonValue point = object.value(QLatin1String(pointKey));
        if (!point.isDouble())
            return;
        points[found++] = float(point.toDouble());
    }
    // The curve's own setter: a hue range may run through 0°, as the colour
    // editor's wheel draws it.
    curve.setPoints(points[0], points[1], points[2], points[3]);
}

QJsonObject curvesObject(const LCHpod &pod)
{
    QJsonObject object;
    object.insert(QStringLiteral("hue"), curveObject(pod.hue));
    object.insert(QStringLiteral("sat"), curveObject(pod.sat));
    object.insert(QStringLiteral("lum"), curveObject(pod.lum));
    return object;
}

void readCurves(const QJsonObject &object, const QString &key, LCHpod &pod)
{
    if (!object.contains(key))
        return;
    // A value that is not an object becomes an empty one, and then none of the three curves
    // changes.
    const QJsonObject curves = object.value(key).toObject();
    readCurve(curves, QStringLiteral("hue"), pod.hue);
    readCurve(curves, QStringLiteral("sat"), pod.sat);
    readCurve(curves, QStringLiteral("lum"), pod.lum);
}

void readFlag(const QJsonObject &object, const QString &key, bool &flag)
{
    // A key that is present but not a boolean, such as the number 1 or the string "true", sets the
    // flag to false.
    if (object.contains(key))
        flag = object.value(key).toBool();
}
} // namespace

ColorEdit::ColorEdit() = default;

ColorEdit::ColorEdit(const LCHpod &from, const LCHpod &to, bool hueMappingReversed,
                     bool satMappingReversed, bool lumMappingReversed, int compositingMode)
    : from(from)
    , to(to)
    , hueMappingReversed(hueMappingReversed)
    , satMappingReversed(satMappingReversed)
    , lumMappingReversed(lumMappingReversed)
    , compositingMode(compositingMode)
{
}

bool ColorEdit::operator==(const ColorEdit &other) const
{
    return from == other.from && to == other.to && hueMappingReversed == other.hueMappingReversed
        && satMappingReversed == other.satMappingReversed
        && lumMappingReversed == other.lumMappingReversed
        && compositingMode == other.compositingMode;
}

void ColorEdit::reset()
{
    *this = ColorEdit();
}

bool ColorEdit::anyReversed() const
{
    return hueMappingReversed || satMappingReversed || lumMappingReversed;
}

bool ColorEdit::isActive() const
{
    // Mapping a range onto itself changes nothing, however narrow the range, unless a direction is
    // reversed.
    if (from == to)
        return anyReversed();
    // When the sides differ, one restricting curve among the six is enough. compositingMode alone
    // never makes an edit active.
    if (from.hue.isRestricting() || from.sat.isRestricting() || from.lum.isRestricting()
        || to.hue.isRestricting() || to.sat.isRestricting() || to.lum.isRestricting())
        return true;
    return anyReversed();
}

void ColorEdit::writeJson(QJsonObject &object) const
{
    // Inserts into the caller's object, replacing these six keys and leaving its other keys in
    // place.
    object.insert(kFrom, curvesObject(from));
    object.insert(kTo, curvesObject(to));
    object.insert(kHueReversed, hueMappingReversed);
    object.insert(kSatReversed, satMappingReversed);
    object.insert(kLumReversed, lumMappingReversed);
    object.insert(kCompositingMode, compositingMode);
}

void ColorEdit::readJson(const QJsonObject &object)
{
    readCurves(object, kFrom, from);
    readCurves(object, kTo, to);
    readFlag(object, kHueReversed, hueMappingReversed);
    readFlag(object, kSatReversed, satMappingReversed);
    readFlag(object, kLumReversed, lumMappingReversed);
    if (object.contains(kCompositingMode)) {
        // Text or a fraction such as 0.5 reads as 0 and so sets mode 0, whereas a whole number
        // outside the range, such as 2, keeps the current mode.
        const int mode = object.value(kCompositingMode).toInt(0);
        if (mode == 0 || mode == 1)
            compositingMode = mode;
    }
}

QString ColorEdit::toJson() const
{
    QJsonObject object;
    writeJson(object);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ColorEdit::fromJson(const QString &text)
{
    // Text that does not parse, or whose top level is an array, gives an empty object, so the edit
    // stays unchanged and no error is reported.
    readJson(QJsonDocument::fromJson(text.toUtf8()).object());
}
