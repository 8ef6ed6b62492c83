/*
 * Keeps three four-point curves, hue, sat and lum, and moves them between memory and preset JSON.
 * writeData turns each curve into an object with the four names in kPointNames, and readData takes
 * such objects back through readCurve. setConstraint replaces all three curves at once and signals
 * a change, while readData itself emits nothing.
 */
#include "ColorConstraintPreset.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVector>

namespace {
// The order must match the arguments of setPoints, because readCurve hands over the numbers by
// position.
const char *const kPointNames[] = {"min", "low", "high", "max"};

QJsonObject curveJson(const TrapazoidPoints &curve)
{
    return QJsonObject{{"min", double(curve.min())},
                       {"low", double(curve.low())},
                       {"high", double(curve.high())},
                       {"max", double(curve.max())}};
}

// The curve's points when all four are numbers; the curve keeps its
// defaults otherwise.
void readCurve(const QJsonObject &data, const char *key, TrapazoidPoints &curve)
{
    const QJsonValue member = data.value(QLatin1String(key));
    if (!member.isObject())
        return;
    const QJsonObject object = member.toObject();
    QVector<float> points;
    for (const char *name : kPointNames) {
        const QJsonValue value = object.value(QLatin1String(name));
        // A missing or non-numeric point adds nothing, so three good numbers out of four leave the
        // whole curve as it was.
        if (value.isDouble())
            points.append(float(value.toDouble()));
    }
    // The curve's own setter: a hue range through 0 stays wrapped, where
    // ordering the points would collapse it.
    if (points.size() == 4)
        curve.setPoints(points[0], points[1], points[2], points[3]);
}

bool samePoints(const TrapazoidPoints &a, const TrapazoidPoints &b)
{
    return a.min() == b.min() && a.low() == b.low() && a.high() == b.high() && a.max() == b.max();
}
} // namespace

ColorConstraintPreset::ColorConstraintPreset(QObject *parent) : Preset(parent) {}

void ColorConstraintPreset::setConstraint(const LCHpod &constraint)
{
    if (samePoints(constraint.hue, m_constraint.hue) && samePoints(constraint.sat, m_constraint.sat)
        && samePoints(constraint.lum, m_constraint.lum))
        return;
    m_constraint = constraint;
    emit dataChanged();
}

void ColorConstraintPreset::readData(const QJsonObject &data)
{
    // readCurve leaves a curve untouched when its data is missing or incomplete, so without these
    // resets the points held before the read would remain.
    m_constraint.hue.reset();
    m_constraint.sat.reset();
    m_constraint.lum.reset();
    readCurve(data, "hue", m_constraint.hue);
    readCurve(data, "sat", m_constraint.sat);
    readCurve(data, "lum", m_constraint.lum);
}

void ColorConstraintPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("hue"), curveJson(m_constraint.hue));
    data.insert(QStringLiteral("sat"), curveJson(m_constraint.sat));
    data.insert(QStringLiteral("lum"), curveJson(m_constraint.lum));
}
