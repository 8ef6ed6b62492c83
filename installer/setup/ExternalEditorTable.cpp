#include "ExternalEditorTable.h"

#include <QFileInfo>

ExternalEditorTable::ExternalEditorTable(const QString& canvoraProgram, const QString& amplonProgram)
    : ExternalEditorTable(QString(), QString(), canvoraProgram, amplonProgram)
{
}

ExternalEditorTable::ExternalEditorTable(const QString& hostAppPath, const QString& hostName,
                                         const QString& canvoraProgram, const QString& amplonProgram)
{
    // The host takes PSD (9), the siblings TIFF (4).
    if (!hostAppPath.isEmpty())
        add(hostAppPath + QLatin1Char('/') + QFileInfo(hostAppPath).fileName() + QStringLiteral(".app"), hostName,
            "9");
    if (!canvoraProgram.isEmpty())
        add(canvoraProgram, QStringLiteral("Canvora 4"), "4");
    if (!amplonProgram.isEmpty())
        add(amplonProgram, QStringLiteral("Amplon 3"), "4");
}

void ExternalEditorTable::add(const QString& path, const QString& name, const char* format)
{
    // The table has no quoting: the reader splits each line at every comma.
    for (const QString& field : {path, name}) {
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('\n'))
            || field.contains(QLatin1Char('\r'))) {
            leftOut_ << name;
            return;
        }
    }
    text_ += row(path, name, format);
}

QByteArray ExternalEditorTable::row(const QString& path, const QString& name, const char* format)
{
    // The format, 16 bits (2), ProPhoto RGB (1003), quality 100, the original
    // compression, no extra arguments.
    return path.toUtf8() + ',' + name.toUtf8() + ',' + format + ",2,1003,100,ORIGINAL, \n";
}
