/*
 * Keeps one fringe colour directly in its JSON object, with the limits of the three known numbers
 * in kMembers. normalize repairs that object on construction and on every read, so the getters
 * find numbers there. The setters refuse values out of range instead of clamping them.
 */
#include "DefringeColorPreset.h"

#include <QJsonValue>

namespace {
struct Member
{
    const char *key;
    double lower;
    double upper;
    double fallback;
};
// The positions are fixed: setHue, setHueShift and setHueRange pass 0, 1 and 2 to setMember.
const Member kMembers[] = {{"hue", 0, 360, 0}, {"hueShift", -30, 30, 0}, {"hueRange", 0, 60, 10}};
} // namespace

DefringeColorPreset::DefringeColorPreset(QObject *parent) : Preset(parent)
{
    normalize();
}

void DefringeColorPreset::normalize()
{
    for (const Member &member : kMembers) {
        const QString key = QLatin1String(member.key);
        // A stored hueShift of 45 becomes 30, while the text "45" becomes the default 0.
        const QJsonValue value = m_data.value(key);
        if (!value.isDouble())
            m_data.insert(key, member.fallback);
        else
            m_data.insert(key, qBound(member.lower, value.toDouble(), member.upper));
    }
}

double DefringeColorPreset::hue() const
{
    return m_data.value(QStringLiteral("hue")).toDouble();
}

double DefringeColorPreset::hueShift() const
{
    return m_data.value(QStringLiteral("hueShift")).toDouble();
}

double DefringeColorPreset::hueRange() const
{
    return m_data.value(QStringLiteral("hueRange")).toDouble();
}

void DefringeColorPreset::setMember(int index, double value)
{
    const Member &member = kMembers[index];
    // The negated range test refuses NaN as well, since both comparisons fail for it.
    if (!(value >= member.lower && value <= member.upper))
        return;
    m_data.insert(QLatin1String(member.key), value);
    emit dataChanged();
}

void DefringeColorPreset::setHue(double hue)
{
    setMember(0, hue);
}

void DefringeColorPreset::setHueShift(double shift)
{
    setMember(1, shift);
}

void DefringeColorPreset::setHueRange(double range)
{
    setMember(2, range);
}

void DefringeColorPreset::readData(const QJsonObject &data)
{
    m_data = data;
    normalize();
}

void DefringeColorPreset::writeData(QJsonObject &data) const
{
    data = m_data;
}
