#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Programs of other makers that tests use to make or check files:
// ImageMagick's convert and exiftool.
namespace ExternalTools
{
// True when program can be found on the search path.
bool present(const QString& program);

// Runs program with arguments and waits up to a minute; true when it ends
// normally with exit code 0. Its standard output goes into output when given.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// Writes the tag assignments ("-Orientation#=5", "-ICC_Profile<=file") into
// the file at path in place.
bool exiftoolWrite(const QString& path, const QStringList& assignments);

// What `exiftool -validate -warning -a` says about the file: its warning
// lines, empty for a file it finds nothing wrong with.
QString exiftoolWarnings(const QString& path);

}  // namespace ExternalTools
