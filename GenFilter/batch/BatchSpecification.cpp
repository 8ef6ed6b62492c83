/*
 * Splits the text of a batch request into its fields, derives the export settings from the format,
 * and builds output paths. A refused request comes back with its reason in the error field, so
 * isValid() has to be checked before the rest is used.
 */
#include "BatchSpecification.h"

#include <QFileInfo>
#include <QStringList>

BatchSpecification BatchSpecification::parse(const QString& bulkArgument)
{
    BatchSpecification spec;
    QString text = bulkArgument;
    text.remove(QStringLiteral("-bulk="), Qt::CaseSensitive);
    // Empty parts count as fields: "in-=--=-out-=-jpg" passes the check below with an empty preset
    // folder.
    const QStringList fields = text.split(QStringLiteral("-=-"), Qt::KeepEmptyParts);
    if (fields.size() != 4) {
        spec.error = QStringLiteral("-bulk= needs four fields joined by -=- (input, preset folder, output folder, "
                                    "format); %1 given")
                         .arg(fields.size());
        return spec;
    }
    spec.input = fields.at(0);
    spec.presetFolder = fields.at(1);
    spec.outputFolder = fields.at(2);
    spec.formatText = fields.at(3);

    // Case is ignored for the comparison alone; formatText keeps its spelling, so "JPG" selects
    // code 3 while the field stays "JPG".
    const QString format = spec.formatText.toLower();
    if (format == QLatin1String("jpg")) {
        spec.fileFormat = 3;
    } else if (format == QLatin1String("tif")) {
        spec.fileFormat = 4;
        spec.compression = QStringLiteral("ZIP");
    } else if (format == QLatin1String("psd")) {
        spec.fileFormat = 9;
        spec.bitDepthChoice = 2;
    } else {
        spec.error = QStringLiteral("-bulk= output format '%1' is not jpg, tif or psd").arg(spec.formatText);
    }
    return spec;
}

// "/out", "/in/x.y.jpg", "Cat__Name.r1o", "tif" and 7 give "/out/x.y - Cat__Name.r1o 7.tif". One
// arg() call fills every place, so a "%1" inside a file name stays as it is.
QString BatchSpecification::outputFileName(const QString& outputFolder, const QString& itemFilePath,
                                           const QString& presetFileName, const QString& formatText,
                                           int sequence)
{
    // The name keeps everything up to the last extension: cut at the first
    // dot, "2024.06.01-0042.NEF" and "2024.07.12-0007.NEF" would both come
    // out as "2024 - ...", and no output could be told to its source.
    return QStringLiteral("%1/%2 - %3 %5.%4")
        .arg(outputFolder, QFileInfo(itemFilePath).completeBaseName(), presetFileName, formatText,
             QString::number(sequence));
}
