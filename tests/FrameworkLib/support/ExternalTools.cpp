#include "ExternalTools.h"

#include <QProcess>
#include <QStandardPaths>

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
    return run(QStringLiteral("exiftool"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} << assignments << path);
}

QString exiftoolWarnings(const QString& path)
{
    QByteArray output;
    if (!run(QStringLiteral("exiftool"),
             {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"), QStringLiteral("-s"),
              QStringLiteral("-G1"), path},
             &output))
        return QStringLiteral("exiftool did not run");
    // "Validate : OK" is the verdict line of a sound file; warnings come as
    // "[ExifTool] Warning : ..." lines.
    QStringList warnings;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("Warning")) && !line.contains(QLatin1String("Validate")))
            warnings << line.simplified();
    }
    return warnings.join('\n');
}

}  // namespace ExternalTools
