/*
 * Stores a mask brush's four settings and converts them to and from JSON. The text methods wrap
 * readData() and writeData(), so both forms share the same keys and the same fallback rules.
 */
#include "BrushPreset.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {
// Keep these equal to the member initialisers in the class, so that a new preset and one read from
// empty data agree.
constexpr double kDefaultWidth = 15;
constexpr int kDefaultFeather = 100;
constexpr int kDefaultFlow = 10;

// A whole number member, else the fallback.
int wholeNumber(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The round trip through int rejects fractions: 42.0 gives 42, but 42.5 gives the fallback.
    return number == double(int(number)) ? int(number) : fallback;
}
} // namespace

BrushPreset::BrushPreset(QObject *parent) : Preset(parent) {}

void BrushPreset::copySettingsFrom(const BrushPreset &other)
{
    m_width = other.m_width;
    m_feather = other.m_feather;
    m_flow = other.m_flow;
    m_erase = other.m_erase;
}

QString BrushPreset::toJsonText() const
{
    QJsonObject data;
    writeData(data);
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

void BrushPreset::fromJsonText(const QString &text)
{
    // Text that does not parse yields an empty object, so each member falls back.
    readData(QJsonDocument::fromJson(text.toUtf8()).object());
}

void BrushPreset::readData(const QJsonObject &data)
{
    const QJsonValue width = data.value(QStringLiteral("width"));
    m_width = width.isDouble() ? width.toDouble() : kDefaultWidth;
    m_feather = wholeNumber(data.value(QStringLiteral("feather")), kDefaultFeather);
    m_flow = wholeNumber(data.value(QStringLiteral("flow")), kDefaultFlow);
    const QJsonValue erase = data.value(QStringLiteral("erase"));
    m_erase = erase.isBool() && erase.toBool();
    // An out-of-range value is replaced, not clamped: a width of 120 becomes 15, not 100.
    if (!(m_width >= 0 && m_width <= 100))
        m_width = kDefaultWidth;
    if (m_feather < 0 || m_feather > 100)
        m_feather = kDefaultFeather;
    if (m_flow < 0 || m_flow > 100)
        m_flow = kDefaultFlow;
}

void BrushPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("width"), m_width);
    data.insert(QStringLiteral("feather"), m_feather);
    data.insert(QStringLiteral("flow"), m_flow);
    data.insert(QStringLiteral("erase"), m_erase);
}
