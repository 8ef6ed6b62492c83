#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// Tells a store's writes that would change nothing: every write of a
// QSettings file is a new file in its folder, and a quit has each panel,
// dock and manager store its state whether it changed or not.
class UnchangedSettings
{
public:
    // True only when `store` surely holds `value` under `key` already. A value
    // read back from an INI or native file is text, so a number or a switch
    // matches its text form too.
    static bool holds(const QSettings& store, const QString& key, const QVariant& value);
    // True when `store` has neither the key nor anything under it.
    static bool lacks(QSettings& store, const QString& key);
};
