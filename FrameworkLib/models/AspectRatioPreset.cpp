/*
 * Stores a crop ratio as two whole sides and moves it to and from the "aspectRatio" object of a
 * preset's JSON.
 */
#include "AspectRatioPreset.h"

#include <QJsonValue>

#include <cmath>

namespace {
// Cuts the fraction off, so 16.9 gives 16. A missing or non-numeric value gives -1, the unset
// mark; so does one beyond int's range, tested first because casting it would be undefined.
int sideOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return -1;
    const double number = std::trunc(value.toDouble());
    return number >= INT_MIN && number <= INT_MAX ? int(number) : -1;
}
} // namespace

AspectRatioPreset::AspectRatioPreset(QObject *parent) : Preset(parent) {}

void AspectRatioPreset::setAspectRatio(const QSize &ratio)
{
    if (ratio.width() == m_width && ratio.height() == m_height)
        return;
    m_width = ratio.width();
    m_height = ratio.height();
    emit dataChanged();
}

void AspectRatioPreset::readData(const QJsonObject &data)
{
    // Without this object both sides become -1.
    const QJsonObject ratio = data.value(QStringLiteral("aspectRatio")).toObject();
    m_width = sideOf(ratio.value(QStringLiteral("width")));
    m_height = sideOf(ratio.value(QStringLiteral("height")));
}

void AspectRatioPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("aspectRatio"),
                QJsonObject{{QStringLiteral("width"), m_width}, {QStringLiteral("height"), m_height}});
}
