#pragma once

#include <QSettings>

// The application's own settings store, the one a default QSettings opens.
// Storing a value it holds already, or removing a key it lacks, leaves the
// file alone (see UnchangedSettings).
class NativeSettings : public QSettings
{
public:
    explicit NativeSettings(QObject* parent = nullptr);

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
};
