#pragma once

#include <QJsonObject>
#include <QJsonValue>

// Reading the value fields of the output-file presets: a present member is
// taken by itself (a whole number, a boolean, a text or a number; anything
// else reads as 0, false or empty); an absent one keeps the field.
namespace OutputFileFields {

inline void readInt(const QJsonObject &data, const char *key, int &field)
{
    if (!data.contains(QLatin1String(key)))
        return;
    const QJsonValue value = data.value(QLatin1String(key));
    const double number = value.toDouble();
    field = value.isDouble() && number == double(qint64(number)) && number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
}

inline void readBool(const QJsonObject &data, const char *key, bool &field)
{
    if (data.contains(QLatin1String(key)))
        field = data.value(QLatin1String(key)).toBool(false);
}

inline void readText(const QJsonObject &data, const char *key, QString &field)
{
    if (data.contains(QLatin1String(key)))
        field = data.value(QLatin1String(key)).toString();
}

template <typename Number> void readNumber(const QJsonObject &data, const char *key, Number &field)
{
    if (data.contains(QLatin1String(key)))
        field = Number(data.value(QLatin1String(key)).toDouble(0));
}

} // namespace OutputFileFields
