/*
 * Makes camera profile documents in memory, as XML text or as encoded DCP bytes, and moves bytes
 * to and from disk. The makers touch no files, so a test can alter the bytes before handing them
 * to writeFile.
 */
#include "CameraProfileFiles.h"

#include "DcpFile.h"
#include "DngCameraProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CameraProfileFiles {

// The strings go into the attributes unescaped, so they must not contain quotes, ampersands or
// angle brackets.
QByteArray profileXml(const Identities& identities, const QString& uniqueCameraModel, const QString& profileName,
                      bool supported)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<CameraProfile Supported=\"" +
                     QByteArray(supported ? "true" : "false") + "\">\n";
    for (const auto& identity : identities)
        xml += "<CameraIdentity Make=\"" + identity.first.toUtf8() + "\" Model=\"" + identity.second.toUtf8() +
               "\"/>\n";
    xml += "<DNGCameraProfile UniqueCameraModel=\"" + uniqueCameraModel.toUtf8() + "\" ProfileName=\"" +
           profileName.toUtf8() + "\"/>\n</CameraProfile>\n";
    return xml;
}

QByteArray dcpBytes(const QString& uniqueCameraModel, const QString& profileName, double colourScale)
{
    DngCameraProfile profile;
    profile.name = profileName.toStdString();
    profile.uniqueCameraModel = uniqueCameraModel.toStdString();
    profile.calibrationIlluminant1 = 21;
    // The scale changes just the first element: 2.0 turns 0.75 into 1.5 and leaves the other eight
    // alone.
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75 * colourScale, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
    const std::vector<uint8_t> bytes = DcpFile::encode(profile);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readLines(const QString& path)
{
    QString text = QString::fromUtf8(readFile(path));
    // Without this, "a\nb\n" would give a third, empty line. An empty file still gives one empty
    // line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace CameraProfileFiles
