#include "NativeSettings.h"

#include "UnchangedSettings.h"

NativeSettings::NativeSettings(QObject* parent)
    : QSettings(parent)
{
}

void NativeSettings::setValue(const QString& key, const QVariant& value)
{
    if (!UnchangedSettings::holds(*this, key, value))
        QSettings::setValue(key, value);
}

void NativeSettings::remove(const QString& key)
{
    if (!UnchangedSettings::lacks(*this, key))
        QSettings::remove(key);
}
