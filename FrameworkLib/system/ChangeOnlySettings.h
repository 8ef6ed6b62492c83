#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// A QSettings whose writes that would change nothing leave its file alone:
// each write of a QSettings file is a new file in its folder, and a quit has
// every panel, dock and manager store its state whether it changed or not.
// Inside a SettingsWriteBatch its writes wait for the batch's end, and its
// reads and key lists see them. They are not virtual: code that writes or
// reads through a plain QSettings& skips the batch.
class ChangeOnlySettings : public QSettings
{
public:
    // A settings file of its own, outside the application's stores.
    ChangeOnlySettings(const QString& fileName, Format format, QObject* parent = nullptr);

    // Stores `value` unless the store surely holds it already. A value read
    // back from a file is text, so a number or a switch matches its text form.
    void setValue(const QString& key, const QVariant& value);
    // Removes `key` and what lies under it, unless the store has neither.
    void remove(const QString& key);
    // What a SettingsWriteBatch holds for the key comes first.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    QStringList childKeys() const;
    QStringList childGroups() const;

protected:
    explicit ChangeOnlySettings(QObject* parent);

private:
    bool holds(const QString& key, const QVariant& value) const;
    bool lacks(const QString& key);
    // The keys under this object's group, held changes applied.
    QStringList keysAsHeld() const;
};
