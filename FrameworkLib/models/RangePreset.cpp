/*
 * Stores four numeric points inside the JSON object they were loaded from, addressed by index.
 */
#include "RangePreset.h"

#include <QJsonValue>

namespace {
// The position is the index used by value() and setValue(), whose bounds checks must change along
// with the length of this list.
const char *const kPoints[] = {"featherFrom", "from", "to", "featherTo"};
} // namespace

RangePreset::RangePreset(QObject *parent) : Preset(parent)
{
    normalize();
}

// Gives every point a number: missing or non-numeric ones become 0, others stay.
void RangePreset::normalize()
{
    for (const char *point : kPoints) {
        const QString key = QLatin1String(point);
        if (!m_data.value(key).isDouble())
            m_data.insert(key, 0.0);
    }
}

double RangePreset::value(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    return m_data.value(QLatin1String(kPoints[index])).toDouble();
}

void RangePreset::setValue(int index, double value)
{
    if (index >= 0 && index <= 3)
        m_data.insert(QLatin1String(kPoints[index]), value);
}

void RangePreset::readData(const QJsonObject &data)
{
    m_data = data;
    normalize();
}

void RangePreset::writeData(QJsonObject &data) const
{
    data = m_data;
}
