/*
 * Starts command line programs, waits for them and turns exit code and output into a result a test
 * can compare. Most calls go through run, which treats a non-zero exit code as failure; the image
 * comparison starts its own process because it reads exit code and error output differently.
 */
#include "ExternalTools.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ExternalTools
{
bool present(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    // False also when the program could not be started. After kill, the second wait lets the
    // process end before QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool exiftoolWrite(const QString& path, const QStringList& assignments)
{
    // Without -overwrite_original, exiftool would leave a backup copy beside the file.
    return run(QStringLiteral("exiftool"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} << assignments << path);
}

QString exiftoolWarnings(const QString& path)
{
    QByteArray output;
    // A failed run returns a text and not an empty string, which would read as a file without
    // warnings.
    if (!run(QStringLiteral("exiftool"),
             {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"), QStringLiteral("-s"),
              QStringLiteral("-G1"), path},
             &output))
        return QStringLiteral("exiftool did not run");
    // "Validate : OK" is the verdict line of a sound file; warnings come as
    // "[ExifTool] Warning : ..." lines.
    QStringList warnings;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        // The verdict line can itself count warnings, so lines with "Validate" are left out.
        if (line.contains(QLatin1String("Warning")) && !line.contains(QLatin1String("Validate")))
            warnings << line.simplified();
    }
    return warnings.join('\n');
}

namespace
{
// A layered document's first image is its composite.
QString asRead(const QString& path)
{
    return path.endsWith(QLatin1String(".psd"), Qt::CaseInsensitive) ? path + QStringLiteral("[0]") : path;
}
}  // namespace

QString pixelsDiffering(const QString& first, const QString& second)
{
    QProcess process;
    process.start(QStringLiteral("compare"),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), asRead(first), asRead(second), QStringLiteral("null:")});
    // compare exits with 1 when the images differ, which is a valid answer here; just higher codes
    // mean failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return QString();
    // The count goes to the error output.
    return QString::fromUtf8(process.readAllStandardError()).trimmed();
}

QString rawSamplesDiffering(const QString& first, const QString& second)
{
    // unprocessed_raw writes its TIFF beside what it reads.
    QTemporaryDir dir;
    QStringList decoded;
    for (const QString& file : {first, second}) {
        // Numbering the copies 0 and 1 keeps them apart even when both files have the same name.
        const QString copy = dir.filePath(QString::number(decoded.size()) + QLatin1Char('.') + QFileInfo(file).suffix());
        if (!QFile::copy(file, copy) ||
            !run(QStringLiteral("unprocessed_raw"), {QStringLiteral("-q"), QStringLiteral("-T"), copy}))
            return QString();
        decoded << copy + QStringLiteral(".tiff");
    }
    return pixelsDiffering(decoded.at(0), decoded.at(1));
}

}  // namespace ExternalTools
