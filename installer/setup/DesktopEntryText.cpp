#include "DesktopEntryText.h"

#include <QList>

namespace {

QByteArray quotedForExec(const QByteArray& path)
{
    bool plain = true;
    for (char c : path)
        if (c == ' ' || c == '"' || c == '\'' || c == '\\' || c == '$' || c == '`' || c == '%' || c == '\t')
            plain = false;
    if (plain)
        return path;
    QByteArray quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

QByteArray desktopEntryForPrefix(const QByteArray& entry, const QString& binFolder)
{
    const QByteArray folder = binFolder.toUtf8() + '/';
    QList<QByteArray> lines = entry.split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("TryExec=")) {
            const QByteArray program = line.mid(8).trimmed();
            if (!program.contains('/'))
                line = "TryExec=" + folder + program;
        } else if (line.startsWith("Exec=")) {
            const QByteArray command = line.mid(5);
            const int space = command.indexOf(' ');
            const QByteArray program = space < 0 ? command : command.left(space);
            // A desktop entry's own escaping applies on top of Exec's quoting.
            if (!program.contains('/'))
                line = "Exec=" + quotedForExec(folder + program).replace("\\", "\\\\") +
                       (space < 0 ? QByteArray() : command.mid(space));
        }
    }
    return lines.join('\n');
}
