#pragma once

#include <QJsonObject>
#include <QString>

// A command file (".lumivaneCommand"): one JSON object whose "command" names
// what to do ("migrate", "importLensProfile", "importCameraProfile",
// "importSmartCollection"). Read whole, within a bound, so that a huge or
// endless file costs nothing; anything else is refused with a reason.
class CommandFile
{
public:
    enum Command { None, Migrate, ImportLensProfile, ImportCameraProfile, ImportSmartCollection };
    // The largest file read: profiles travel Base64-encoded inside it.
    static constexpr qint64 MostBytes = 8 * 1024 * 1024;

    static CommandFile read(const QString& path);
    static CommandFile parse(const QByteArray& bytes);

    Command command() const { return m_command; }
    const QJsonObject& object() const { return m_object; }
    // Why the file was refused; empty for a command to run.
    const QString& error() const { return m_error; }
    bool isValid() const { return m_command != None; }

private:
    Command m_command = None;
    QJsonObject m_object;
    QString m_error;
};
