#include "ExternalEditorTable.h"

ExternalEditorTable::ExternalEditorTable(const QString& canvoraProgram, const QString& amplonProgram)
{
    if (!canvoraProgram.isEmpty())
        text_ += row(canvoraProgram, QStringLiteral("Canvora 4"));
    if (!amplonProgram.isEmpty())
        text_ += row(amplonProgram, QStringLiteral("Amplon 3"));
}

QByteArray ExternalEditorTable::row(const QString& path, const QString& name)
{
    // TIFF (4), 16 bits (2), ProPhoto RGB (1003), quality 100, the original
    // compression, no extra arguments.
    return path.toUtf8() + ',' + name.toUtf8() + ",4,2,1003,100,ORIGINAL, \n";
}
