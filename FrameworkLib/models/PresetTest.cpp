/*
 * Keeps two values that announce real changes through dataChanged when set, while loading from
 * JSON fills them silently.
 */
#include "PresetTest.h"

#include <QJsonValue>

PresetTest::PresetTest(QObject *parent) : Preset(parent) {}

void PresetTest::setSomeBool(bool value)
{
    if (value == m_someBool)
        return;
    m_someBool = value;
    emit dataChanged();
}

void PresetTest::setSomeInt(int value)
{
    if (value == m_someInt)
        return;
    m_someInt = value;
    emit dataChanged();
}

// A missing key leaves the present value alone, but a key of the wrong type resets it: {"someInt":
// "7"} gives 0, while {} on a new preset leaves -1.
void PresetTest::readData(const QJsonObject &data)
{
    if (data.contains(QStringLiteral("someBool")))
        m_someBool = data.value(QStringLiteral("someBool")).toBool();
    if (data.contains(QStringLiteral("someInt")))
        m_someInt = data.value(QStringLiteral("someInt")).toInt();
}

void PresetTest::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("someBool"), m_someBool);
    data.insert(QStringLiteral("someInt"), m_someInt);
}
