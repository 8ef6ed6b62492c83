/*
 * Reads a bounded file and turns its JSON object into a known command or a reason for refusal.
 * Reading from disk ends in the parser for bytes, which can also be called directly. The command
 * and its object are set together on success; every refusal leaves the command at None, which
 * makes isValid() false.
 */
#include "CommandFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

CommandFile CommandFile::read(const QString& path)
{
    CommandFile refused;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refused.m_error = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        return refused;
    }
    // One byte beyond the bound tells a file that is too large.
    const QByteArray bytes = file.read(MostBytes + 1);
    // A file of exactly 8388608 bytes passes; with one more the read returns 8388609 and it is
    // refused.
    if (bytes.size() > MostBytes) {
        refused.m_error = QStringLiteral("it is larger than %1 bytes").arg(MostBytes);
        return refused;
    }
    return parse(bytes);
}

CommandFile CommandFile::parse(const QByteArray& bytes)
{
    CommandFile result;
    // Repeated for callers that bring their own bytes and did not come through read().
    if (bytes.size() > MostBytes) {
        result.m_error = QStringLiteral("it is larger than %1 bytes").arg(MostBytes);
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.m_error = QStringLiteral("it is no JSON (%1)").arg(parseError.errorString());
        return result;
    }
    // Valid JSON may also be an array at the top, which has no "command" to look up.
    if (!document.isObject()) {
        result.m_error = QStringLiteral("it holds no object");
        return result;
    }
    const QJsonObject object = document.object();
    const QString command = object.value(QStringLiteral("command")).toString();
    static const QList<QPair<QString, Command>> commands = {
        { QStringLiteral("migrate"), Migrate },
        { QStringLiteral("importLensProfile"), ImportLensProfile },
        { QStringLiteral("importCameraProfile"), ImportCameraProfile },
        { QStringLiteral("importSmartCollection"), ImportSmartCollection },
    };
    for (const auto& [name, value] : commands)
        if (command == name) {
            result.m_command = value;
            result.m_object = object;
            return result;
        }
    // A missing "command" and one that is not a string both read as empty here. The cut to 64
    // characters keeps a huge name out of the message.
    result.m_error = command.isEmpty() ? QStringLiteral("it names no command")
                                       : QStringLiteral("its command \"%1\" is unknown").arg(command.left(64));
    return result;
}
