#include "ChangeOnlySettings.h"

ChangeOnlySettings::ChangeOnlySettings(QObject* parent)
    : QSettings(parent)
{
}

ChangeOnlySettings::ChangeOnlySettings(const QString& fileName, Format format, QObject* parent)
    : QSettings(fileName, format, parent)
{
}

void ChangeOnlySettings::setValue(const QString& key, const QVariant& value)
{
    if (!holds(key, value))
        QSettings::setValue(key, value);
}

void ChangeOnlySettings::remove(const QString& key)
{
    if (!lacks(key))
        QSettings::remove(key);
}

bool ChangeOnlySettings::holds(const QString& key, const QVariant& value) const
{
    const QVariant stored = QSettings::value(key);
    if (!stored.isValid()) {
        // The file keeps an empty list as no value at all.
        const bool list = value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList;
        return contains(key) && (!value.isValid() || (list && value.toList().isEmpty()));
    }
    if (!value.isValid())
        return false;
    if (stored.userType() == value.userType())
        return stored == value;
    if (stored.userType() != QMetaType::QString)
        return false;
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.toString() == value.toString();
    default:
        return false;
    }
}

bool ChangeOnlySettings::lacks(const QString& key)
{
    // An empty key removes the whole group.
    if (key.isEmpty() || contains(key))
        return false;
    beginGroup(key);
    const bool empty = allKeys().isEmpty();
    endGroup();
    return empty;
}
