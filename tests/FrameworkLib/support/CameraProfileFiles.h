#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Camera profile files for the profile database and manager tests: XML
// ".cameraProfile" documents and DCP files written by the program's DCP
// writer.
namespace CameraProfileFiles {

using Identities = std::vector<std::pair<QString, QString>>;

QByteArray profileXml(const Identities& identities, const QString& uniqueCameraModel, const QString& profileName,
                      bool supported = true);
// A DCP of that unique camera model and profile name; colourScale varies
// its matrix, so that two files of one camera differ.
QByteArray dcpBytes(const QString& uniqueCameraModel, const QString& profileName, double colourScale = 1.0);

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The lines of a text file.
QStringList readLines(const QString& path);

} // namespace CameraProfileFiles
